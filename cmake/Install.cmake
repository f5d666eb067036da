# What `cmake --install` puts where, and the Debian package CPack builds from
# it. On a Linux desktop the programs come with a menu entry each, the icon in
# the hicolor theme and the AppStream description software centres show.
include(GNUInstallDirs)

set(TINTWICK_PACKAGING_DIR ${TINTWICK_SOURCE_DIR}/packaging)
set(TINTWICK_APP_ID org.tintwick.Tintwick)

install(TARGETS tintwick tintwick-drawhost RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(UNIX AND NOT APPLE)
  install(FILES
    ${TINTWICK_PACKAGING_DIR}/${TINTWICK_APP_ID}.desktop
    ${TINTWICK_PACKAGING_DIR}/org.tintwick.DrawHost.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${TINTWICK_PACKAGING_DIR}/${TINTWICK_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${TINTWICK_PACKAGING_DIR}/${TINTWICK_APP_ID}.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

  # The 16 x 16 icon is the one the window draws for itself, written out by
  # a small build-time program rather than kept as a second copy.
  add_executable(tintwick-icon-png ${TINTWICK_PACKAGING_DIR}/IconPngWriter.cpp)
  target_link_libraries(tintwick-icon-png PRIVATE tintwick_window)
  set_target_properties(tintwick-icon-png PROPERTIES AUTOMOC OFF RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/packaging)
  set(TINTWICK_ICON_PNG ${PROJECT_BINARY_DIR}/packaging/${TINTWICK_APP_ID}.png)
  # The toolkit's own allocations that live until exit are no finding of
  # ours, nor its notice that the build has no runtime directory; the writer
  # reports its own failures.
  add_custom_command(OUTPUT ${TINTWICK_ICON_PNG}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 QT_LOGGING_RULES=default.warning=false
            $<TARGET_FILE:tintwick-icon-png> ${TINTWICK_ICON_PNG}
    DEPENDS tintwick-icon-png
    COMMENT "Writing the 16 x 16 icon"
    VERBATIM)
  add_custom_target(tintwick-icon ALL DEPENDS ${TINTWICK_ICON_PNG})
  install(FILES ${TINTWICK_ICON_PNG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/16x16/apps)
endif()

# The Debian package: `cpack -G DEB` in the build tree. Its dependencies are
# the Debian packages that hold the libraries the programs link, found by
# dpkg-shlibdeps; the toolkit's X11 platform plugin ships in libqt6gui6.
set(TINTWICK_PACKAGE_MAINTAINER "Tintwick maintainers <maintainers@tintwick.invalid>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tintwick)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "always-on-top color editor for a drawing application's shapes")
set(CPACK_PACKAGE_CONTACT ${TINTWICK_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The drawing application is reached over the session bus; a sans family
# whose digits fit the boxes at a legible size keeps the window's font from
# being made smaller than the default family would need.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "default-dbus-session-bus | dbus-session-bus, fonts-urw-base35")
# The package's long description, below the summary line.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Tintwick keeps one color in three views that follow each other: red, green\n"
  "and blue components, a six-digit hexadecimal text and a swatch. Get reads the\n"
  "fill or outline color of the shapes selected in a drawing application; Set\n"
  "writes the editor's color into them. The package also holds\n"
  "tintwick-drawhost, a stand-in drawing application that offers a document of\n"
  "shapes on the session bus.")
include(CPack)
