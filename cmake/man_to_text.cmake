# Writes a man page as plain text for Windows users: groff's UTF-8 rendering (some pages show the
# listing's squares and dots), without overstrike or underlining, with a byte-order mark so that
# every editor there reads it as UTF-8, and with CR LF line ends so that each shows its lines.
# Usage: cmake -DGROFF=groff -DPAGE=kv_show.1 -DTEXT=kv_show.txt -P man_to_text.cmake
execute_process(COMMAND ${GROFF} -man -Tutf8 -P-cbou ${PAGE}
                OUTPUT_VARIABLE text
                ERROR_VARIABLE errors
                RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT errors STREQUAL "")
  message(FATAL_ERROR "groff could not render ${PAGE}: ${errors}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
string(ASCII 239 187 191 byte_order_mark)
file(WRITE ${TEXT} "${byte_order_mark}${text}")
