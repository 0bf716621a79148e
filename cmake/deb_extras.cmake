# Run by CPack before it makes the Debian package, in its staging tree: what belongs in the
# package alone, never in a `cmake --install` tree: lintian's overrides for the package, and the
# programs without the sections that Debian's packaging strips too.
set(overrides
    ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share/lintian/overrides)
file(MAKE_DIRECTORY ${overrides})
file(COPY_FILE ${CPACK_KELVO_LINTIAN_OVERRIDES} ${overrides}/kelvo)
file(GLOB programs ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/bin/*)
foreach(program ${programs})
  execute_process(COMMAND ${CPACK_KELVO_STRIP} --remove-section=.comment --remove-section=.note
                          ${program}
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${CPACK_KELVO_STRIP} could not strip ${program}")
  endif()
endforeach()
