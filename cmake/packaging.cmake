# What is installed besides the programs, and the packages made of it: a Debian package on Linux,
# a .zip on Windows (cmake --build --preset X --target package). Every program that
# kelvo_add_program adds is installed, and so packaged; CPack installs them stripped.

# Writes `text` into `file` only when it differs from what the file holds, so that a new configure
# run builds and installs nothing anew.
function(kelvo_write_if_changed file text)
  set(old_text "")
  if(EXISTS ${file})
    file(READ ${file} old_text)
  endif()
  if(NOT old_text STREQUAL text)
    file(WRITE ${file} "${text}")
  endif()
endfunction()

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
  kelvo_write_if_changed(${built} "${text}")
  list(APPEND kelvo_built_man_pages ${built})
endforeach()

# Who answers for the package. The project has no mail address of its own, so Debian's tools find
# no address in the default; a packager gives "Name <address>".
set(KELVO_MAINTAINER "the kelvo authors" CACHE STRING "The packages' maintainer: Name <address>")

# The changelog, newest release first, in the form that Debian's tools read; its newest entry must
# be this version. The build signs its entries with the maintainer's name.
file(READ ${PROJECT_SOURCE_DIR}/CHANGELOG changelog_text)
if(NOT changelog_text MATCHES "^kelvo \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "CHANGELOG does not begin with the entry of kelvo ${PROJECT_VERSION}")
endif()
string(REPLACE "\n -- the kelvo authors  " "\n -- ${KELVO_MAINTAINER}  " changelog_text
               "${changelog_text}")
set(kelvo_changelog ${PROJECT_BINARY_DIR}/changelog)
kelvo_write_if_changed(${kelvo_changelog} "${changelog_text}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG)

if(WIN32)
  # The .zip: the programs, its README, the licence and the changelog in one folder, the manual
  # pages as text in manuals/ (Windows has no man), the example files in examples/.
  find_program(KELVO_GROFF groff REQUIRED)
  set(kelvo_manual_texts)
  foreach(page ${kelvo_built_man_pages})
    get_filename_component(page_stem ${page} NAME_WE)
    set(text ${PROJECT_BINARY_DIR}/manuals/${page_stem}.txt)
    add_custom_command(OUTPUT ${text}
                       COMMAND ${CMAKE_COMMAND} -DGROFF=${KELVO_GROFF} -DPAGE=${page} -DTEXT=${text}
                               -P ${PROJECT_SOURCE_DIR}/cmake/man_to_text.cmake
                       DEPENDS ${page} ${PROJECT_SOURCE_DIR}/cmake/man_to_text.cmake
                       VERBATIM)
    list(APPEND kelvo_manual_texts ${text})
  endforeach()
  add_custom_target(kelvo_manuals ALL DEPENDS ${kelvo_manual_texts})
  install(FILES ${kelvo_manual_texts} DESTINATION manuals)
  # The README of the .zip is its own, for the command prompt and the folder's paths; its lines end
  # in CR LF so that Notepad shows them.
  file(READ ${PROJECT_SOURCE_DIR}/cmake/windows_readme.txt readme_text)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                                         ${PROJECT_SOURCE_DIR}/cmake/windows_readme.txt)
  string(CONFIGURE "${readme_text}" readme_text @ONLY)
  string(REPLACE "\n" "\r\n" readme_text "${readme_text}")
  kelvo_write_if_changed(${PROJECT_BINARY_DIR}/README.txt "${readme_text}")
  install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
  install(FILES ${kelvo_changelog} DESTINATION . RENAME CHANGELOG.txt)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION examples)
else()
  # Debian keeps man pages and changelogs compressed at gzip's best, with no name or time stamp in
  # them, so that the same page always makes the same bytes.
  find_program(KELVO_GZIP gzip REQUIRED)
  set(kelvo_compressed_pages)
  foreach(page ${kelvo_built_man_pages})
    add_custom_command(OUTPUT ${page}.gz COMMAND ${KELVO_GZIP} -9nc ${page} > ${page}.gz
                       DEPENDS ${page})
    list(APPEND kelvo_compressed_pages ${page}.gz)
  endforeach()
  add_custom_command(OUTPUT ${kelvo_changelog}.gz
                     COMMAND ${KELVO_GZIP} -9nc ${kelvo_changelog} > ${kelvo_changelog}.gz
                     DEPENDS ${kelvo_changelog})
  add_custom_target(kelvo_compressed_documents ALL
                    DEPENDS ${kelvo_compressed_pages} ${kelvo_changelog}.gz)
  install(FILES ${kelvo_compressed_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${kelvo_changelog}.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # Where a Debian system looks for a package's licence.
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR}
          RENAME copyright)
  # The example files, which the README's first commands use, beside the changelog.
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
endif()

# The programs' names, one a line, for the package checks in CI. Each program has its man page.
get_property(kelvo_programs GLOBAL PROPERTY KELVO_PROGRAMS)
foreach(program ${kelvo_programs})
  if(NOT EXISTS ${PROJECT_SOURCE_DIR}/man/${program}.1)
    message(FATAL_ERROR "${program} has no man page: man/${program}.1 is missing")
  endif()
endforeach()
list(JOIN kelvo_programs "\n" kelvo_program_lines)
file(WRITE ${PROJECT_BINARY_DIR}/programs.txt "${kelvo_program_lines}\n")

set(CPACK_PACKAGE_NAME kelvo)
set(CPACK_PACKAGE_VENDOR "the kelvo authors")
set(CPACK_PACKAGE_CONTACT "${KELVO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "command-line tools for nonogram puzzle files")
# The long description, in lines that fit the width of a terminal.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
       "Small programs for nonogram (paint-by-numbers) puzzle files, byte for byte"
       "compatible with the files and listings that users already keep: kv_convert"
       "makes a puzzle from a picture and converts puzzles to and from the .non format"
       "of the public collections, text, PBM and PNG pictures and a printable SVG"
       "sheet; kv_solve tells whether a puzzle has one solution, several or none and"
       "writes the solutions as cell grids; kv_hint shows where a puzzle is hard or"
       "ambiguous, and which change of one cell makes it fair; kv_show prints a puzzle"
       "file as a Shift-JIS listing, and kv_make builds the puzzle file back from a"
       "listing; kv_widen widens a record file of 162-byte records into one of"
       "222-byte records.")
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
  # What lintian would say of the package on purpose, and why (the file says it): added to the
  # package alone, since it means nothing in a tree that `cmake --install` makes.
  set(CPACK_KELVO_LINTIAN_OVERRIDES ${PROJECT_SOURCE_DIR}/cmake/lintian-overrides)
  # The strip that takes out, as Debian's own packaging does, the sections that a stripped program
  # still carries and nothing reads: the compilers' names (.comment) and the old notes (.note).
  set(CPACK_KELVO_STRIP ${CMAKE_STRIP})
  set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/deb_extras.cmake)
endif()
include(CPack)
