# Run by CPack before it makes the Debian package, in its staging tree: what belongs in the
# package alone, never in a `cmake --install` tree. lintian's overrides for the package.
set(overrides
    ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share/lintian/overrides)
file(MAKE_DIRECTORY ${overrides})
file(COPY_FILE ${CPACK_KELVO_LINTIAN_OVERRIDES} ${overrides}/kelvo)
