# What the `libreoffice` component installs: the bridge, and the office
# extension unpacked for every user of the machine. Debian's office reads the
# extensions that packages install from /usr/lib/libreoffice/share/extensions,
# one unpacked folder each, and registers them in each user's profile at the
# office's next start (libreoffice-common's trigger on that folder marks it
# changed). The folder holds whatever tintwick.oxt holds: the archive is
# unpacked as built, so that nothing in it needs naming twice; only its module
# is the package's build of it, which runs the programs under /usr alone.
# The bridge finds the UNO libraries by the run path its link gives it, the
# same in the build tree and installed: CMake's own build path (the SDK's
# folder of links to the same libraries) would have to be cut out of it at
# install, which fails beside the linker's entry.
set_target_properties(tintwick-libreoffice PROPERTIES BUILD_WITH_INSTALL_RPATH ON)
install(TARGETS tintwick-libreoffice RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT libreoffice)

set(TINTWICK_EXTENSION_TREE ${PROJECT_BINARY_DIR}/packaging/extension)
add_custom_command(
  OUTPUT ${TINTWICK_EXTENSION_TREE}.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${TINTWICK_EXTENSION_TREE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TINTWICK_EXTENSION_TREE}
  COMMAND ${CMAKE_COMMAND} -E chdir ${TINTWICK_EXTENSION_TREE} ${CMAKE_COMMAND} -E tar xf ${TINTWICK_OFFICE_EXTENSION}
  COMMAND ${CMAKE_COMMAND} -E copy ${TINTWICK_PACKAGED_OFFICE_MODULE} ${TINTWICK_EXTENSION_TREE}/
  COMMAND ${CMAKE_COMMAND} -E touch ${TINTWICK_EXTENSION_TREE}.stamp
  DEPENDS tintwick_oxt ${TINTWICK_OFFICE_EXTENSION} tintwick_office_extension_packaged
  COMMENT "Unpacking tintwick.oxt for the package"
  VERBATIM)
add_custom_target(tintwick-extension-tree ALL DEPENDS ${TINTWICK_EXTENSION_TREE}.stamp)

# The office only looks there under its own prefix (/usr), so a plain
# `cmake --install` to /usr/local or a home folder leaves the extension out;
# `--component libreoffice` or the package puts it in place.
install(DIRECTORY ${TINTWICK_EXTENSION_TREE}/
  DESTINATION lib/libreoffice/share/extensions/tintwick
  COMPONENT libreoffice EXCLUDE_FROM_ALL)
