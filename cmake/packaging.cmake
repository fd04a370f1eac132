# The Debian package: `cpack -G DEB` in the build folder. It holds what
# `cmake --install` lays out (cmake/install.cmake), under /usr. Its
# dependencies are computed from the shared libraries the programs and the
# engine link (dpkg-shlibdeps), plus what is only found at run time: the
# General MIDI SoundFont the built-in synthesiser plays, and Qt's SVG plugins
# (image format and icon engine), which draw the SVG icons under share/icons.
# scripts/checkpackage.sh installs the package into a clean system and runs it.
set(KV_PACKAGE_MAINTAINER "Kelvane Software <packages@kelvane.invalid>"
  CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_PACKAGE_NAME kelvane-professional)
set(CPACK_PACKAGE_VENDOR "Kelvane Software")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "MIDI sequencer: record, edit, play and print MIDI songs")
# Lines of the long description, each under 80 characters.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Kelvane Professional records performances from MIDI keyboards into up to"
  "256 tracks, edits them as timed MIDI events in track, event, piano-roll,"
  "drum, controller and song windows, plays them through MIDI outputs or a"
  "built-in software synthesiser on an internal clock or locked to MIDI clock"
  "or MIDI time code, and loads and saves Standard MIDI Files."
  "kvtool, its command-line companion, inspects, converts and plays song files.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KV_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libkvplib.so is the package's own: dpkg-shlibdeps finds it there instead of
# asking which package provides it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/bin)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "timgm6mb-soundfont, libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)

include(CPack)
