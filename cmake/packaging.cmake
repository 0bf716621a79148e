# What is installed besides the programs, and the packages made of it: a Debian package on Linux,
# a .zip on Windows (cmake --build --preset X --target package). Every program that
# kelvo_add_program adds is installed, and so packaged; CPack installs them stripped.

# The man pages, with the version in their footer. The build writes each page of man/ into the
# build tree with "kelvo VERSION" as the source field of its .TH line, whatever the page itself
# says there, so that a new page needs nothing of its own.
file(GLOB kelvo_man_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/man/*.1)
set(kelvo_built_man_pages)
foreach(page ${kelvo_man_pages})
  get_filename_component(page_name ${page} NAME)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${page})
  file(READ ${page} text)
  set(title_line "^\\.TH +[^ \n]+ +[^ \n]+ +[^ \n]+ +\"[^\"\n]*\"")
  if(NOT text MATCHES "${title_line}")
    message(FATAL_ERROR "man/${page_name} does not begin with .TH NAME SECTION DATE \"SOURCE\"")
  endif()
  string(REGEX REPLACE "^(\\.TH +[^ \n]+ +[^ \n]+ +[^ \n]+) +\"[^\"\n]*\""
                       "\\1 \"kelvo ${PROJECT_VERSION}\"" text "${text}")
  set(built ${PROJECT_BINARY_DIR}/man/${page_name})
  # Written only when it changes, so that a new configure run installs nothing anew.
  set(old_text "")
  if(EXISTS ${built})
    file(READ ${built} old_text)
  endif()
  if(NOT old_text STREQUAL text)
    file(WRITE ${built} "${text}")
  endif()
  list(APPEND kelvo_built_man_pages ${built})
endforeach()

if(WIN32)
  # The .zip: the programs, the README and the licence in one folder.
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
else()
  install(FILES ${kelvo_built_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # Where a Debian system looks for a package's licence.
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR}
          RENAME copyright)
endif()

# The programs' names, one a line, for the package checks in CI.
get_property(kelvo_programs GLOBAL PROPERTY KELVO_PROGRAMS)
list(JOIN kelvo_programs "\n" kelvo_program_lines)
file(WRITE ${PROJECT_BINARY_DIR}/programs.txt "${kelvo_program_lines}\n")

set(CPACK_PACKAGE_NAME kelvo)
set(CPACK_PACKAGE_VENDOR "the kelvo authors")
set(CPACK_PACKAGE_CONTACT "the kelvo authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "command-line tools for nonogram puzzle files")
# The long description, in lines that fit the width of a terminal.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
       "Small programs for nonogram (paint-by-numbers) puzzle files, byte for byte"
       "compatible with the files and listings that users already keep: kv_show"
       "prints a puzzle file as a Shift-JIS listing, kv_make builds the puzzle file"
       "back from a listing, kv_solve tells whether a puzzle has one solution, several"
       "or none and writes the solutions as cell grids, and kv_widen widens a record"
       "file of 162-byte records into one of 222-byte records. kv_hint shows where a"
       "puzzle is hard or ambiguous, and which change of one cell makes it fair.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
else()
  set(CPACK_GENERATOR DEB)
  # kelvo_1.0.0_amd64.deb, with the machine's architecture.
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  # The dependencies, if any, are read from the programs themselves.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
