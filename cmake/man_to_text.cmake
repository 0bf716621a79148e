# Writes a man page as plain text for Windows users: groff's ASCII rendering, without overstrike
# or underlining, and with CR LF line ends so that every editor there shows its lines.
# Usage: cmake -DGROFF=groff -DPAGE=kv_show.1 -DTEXT=kv_show.txt -P man_to_text.cmake
execute_process(COMMAND ${GROFF} -man -Tascii -P-cbou ${PAGE}
                OUTPUT_VARIABLE text
                ERROR_VARIABLE errors
                RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT errors STREQUAL "")
  message(FATAL_ERROR "groff could not render ${PAGE}: ${errors}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TEXT} "${text}")
