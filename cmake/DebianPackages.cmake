# The Debian packages: `cpack -G DEB` in the build tree makes one package per
# component. Their dependencies are the Debian packages that hold the
# libraries the programs link, found by dpkg-shlibdeps; the toolkit's X11
# platform plugin ships in libqt6gui6.
set(TINTWICK_PACKAGE_MAINTAINER "Tintwick maintainers <maintainers@tintwick.invalid>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tintwick)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${TINTWICK_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL tintwick)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# Each package's description is its summary line and the text below it.
set(CPACK_DEBIAN_TINTWICK_PACKAGE_NAME tintwick)
# The drawing application is reached over the session bus; a sans family
# whose digits fit the boxes at a legible size keeps the window's font from
# being made smaller than the default family would need; on a Wayland
# session the toolkit's Wayland platform lets the window run without XWayland.
set(CPACK_DEBIAN_TINTWICK_PACKAGE_RECOMMENDS
    "default-dbus-session-bus | dbus-session-bus, fonts-urw-base35, qt6-wayland")
string(CONCAT CPACK_DEBIAN_TINTWICK_DESCRIPTION
  "always-on-top color editor for a drawing application's shapes\n"
  "Tintwick keeps one color in three views that follow each other: red, green\n"
  "and blue components, a six-digit hexadecimal text and a swatch. Get reads the\n"
  "fill or outline color of the shapes selected in a drawing application; Set\n"
  "writes the editor's color into them. The package also holds\n"
  "tintwick-drawhost, a stand-in drawing application that offers a document of\n"
  "shapes on the session bus.")

if(TINTWICK_HAVE_LIBREOFFICE)
  list(APPEND CPACK_COMPONENTS_ALL libreoffice)
  set(CPACK_DEBIAN_TINTWICK_PACKAGE_SUGGESTS tintwick-libreoffice)
  set(CPACK_DEBIAN_LIBREOFFICE_PACKAGE_NAME tintwick-libreoffice)
  # Either office program serves as the drawing application; the bridge is
  # of no use without the editor of the same build.
  set(CPACK_DEBIAN_LIBREOFFICE_PACKAGE_DEPENDS
      "libreoffice-draw | libreoffice-impress, tintwick (= ${CPACK_PACKAGE_VERSION})")
  string(CONCAT CPACK_DEBIAN_LIBREOFFICE_DESCRIPTION
    "Tintwick for LibreOffice Draw and Impress\n"
    "tintwick-libreoffice serves the shapes selected in LibreOffice Draw or\n"
    "Impress to Tintwick on the session bus, so that Get and Set read and write\n"
    "their fill and outline colors. The package also installs Tintwick's\n"
    "LibreOffice extension for every user: each Set becomes one step on the\n"
    "office's undo list.")
endif()
include(CPack)
