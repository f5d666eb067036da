# What `cmake --install` puts where, and the Debian packages CPack builds from
# it. On a Linux desktop the programs come with a menu entry each, the icon in
# the hicolor theme and the AppStream description software centres show.
# Two components, one package each: `tintwick` (the editor and the drawing
# host, needing no office) and, where the bridge is built, `libreoffice` (the
# bridge and the extension it needs inside the office).
include(GNUInstallDirs)

set(TINTWICK_PACKAGING_DIR ${TINTWICK_SOURCE_DIR}/packaging)
set(TINTWICK_APP_ID org.tintwick.Tintwick)

install(TARGETS tintwick tintwick-drawhost RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tintwick)

if(UNIX AND NOT APPLE)
  install(FILES
    ${TINTWICK_PACKAGING_DIR}/${TINTWICK_APP_ID}.desktop
    ${TINTWICK_PACKAGING_DIR}/org.tintwick.DrawHost.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT tintwick)
  install(FILES ${TINTWICK_PACKAGING_DIR}/${TINTWICK_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT tintwick)
  install(FILES ${TINTWICK_PACKAGING_DIR}/${TINTWICK_APP_ID}.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT tintwick)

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
  install(FILES ${TINTWICK_ICON_PNG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/16x16/apps
          COMPONENT tintwick)
endif()

if(TINTWICK_HAVE_LIBREOFFICE)
  include(${CMAKE_CURRENT_LIST_DIR}/OfficePackage.cmake)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/DebianPackages.cmake)
