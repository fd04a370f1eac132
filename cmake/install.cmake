# Installation, in the usual Linux layout under the prefix:
#   bin/kvpro, bin/kvtool
#   lib/libkvplib.so, lib/libkvmidi.so
#   share/kelvane-professional/           the source tree's share/, whole
#   share/applications/<app id>.desktop
#   share/metainfo/<app id>.metainfo.xml
#   share/mime/packages/<app id>.xml      the clipboard file type (.kvc)
#   share/icons/hicolor/<size>/apps/<app id>.png and scalable/apps/<app id>.svg
#   share/man/man1/kvpro.1.gz, kvtool.1.gz
# The programs find their libraries and data from their own folder, so an
# installed tree works wherever it is put. Two routines know these folder
# names as well: ShareFolder (settings/programfolder.h) and OwnLibraryPaths
# (transport/midilibrary.h).
set(KV_INSTALL_BINDIR bin)
set(KV_INSTALL_LIBDIR lib)
set(KV_INSTALL_DATADIR share/kelvane-professional)
# The date of the release PROJECT_VERSION names, for the AppStream file.
set(KV_RELEASE_DATE 2026-12-13)
set(KV_DESKTOP_DIR ${PROJECT_SOURCE_DIR}/desktop)
set(KV_DESKTOP_OUT ${PROJECT_BINARY_DIR}/desktop)

# The programs reach libkvplib.so through $ORIGIN/../lib (CMAKE_INSTALL_RPATH;
# $ORIGIN in the build tree). It is written as DT_RPATH, not DT_RUNPATH: the
# loader reads LD_LIBRARY_PATH before a RUNPATH, so any other libkvplib.so on
# it would take the place of the program's own. The libraries themselves
# need nothing of the program's.
foreach(program kvpro kvtool)
  if(TARGET ${program})
    set_property(TARGET ${program} APPEND PROPERTY LINK_OPTIONS -Wl,--disable-new-dtags)
    install(TARGETS ${program} RUNTIME DESTINATION ${KV_INSTALL_BINDIR})
  endif()
endforeach()
set_target_properties(kvplib kvmidi PROPERTIES INSTALL_RPATH "")
install(TARGETS kvplib kvmidi LIBRARY DESTINATION ${KV_INSTALL_LIBDIR})

# Every folder of share/ (the default song, patch sets, icons, fonts, help),
# without the note on how to rebuild the default song.
install(DIRECTORY ${KV_SHARE_DIR}/ DESTINATION ${KV_INSTALL_DATADIR}
  REGEX "/share/README\\.md$" EXCLUDE)

if(NOT TARGET kvpro)
  return()
endif()
# The program tells the desktop which entry is its own.
target_compile_definitions(kvpro PRIVATE KV_APP_ID="${KV_APP_ID}")

# --- the desktop's files ------------------------------------------------------

configure_file(${KV_DESKTOP_DIR}/kvpro.desktop.in ${KV_DESKTOP_OUT}/${KV_APP_ID}.desktop @ONLY)
configure_file(${KV_DESKTOP_DIR}/kvpro.metainfo.xml.in ${KV_DESKTOP_OUT}/${KV_APP_ID}.metainfo.xml @ONLY)
install(FILES ${KV_DESKTOP_OUT}/${KV_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${KV_DESKTOP_OUT}/${KV_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${KV_DESKTOP_DIR}/kvpro-mime.xml DESTINATION share/mime/packages RENAME ${KV_APP_ID}.xml)

# The icon is drawn once, as SVG; the theme's fixed sizes are rendered from it.
find_program(KV_RSVG_CONVERT rsvg-convert)
if(NOT KV_RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert renders the program's icon: install librsvg2-bin (scripts/setup.sh)")
endif()
# The same picture the program shows as its window icon, from its share folder.
set(KV_ICON_SVG ${PROJECT_SOURCE_DIR}/share/icons/kelvane/kvpro.svg)
set(KV_DESKTOP_FILES)
foreach(size 16 22 24 32 48 64 128 256)
  set(png ${KV_DESKTOP_OUT}/icons/${size}x${size}/${KV_APP_ID}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${KV_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${KV_ICON_SVG}
    DEPENDS ${KV_ICON_SVG} VERBATIM)
  list(APPEND KV_DESKTOP_FILES ${png})
  install(FILES ${png} DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${KV_ICON_SVG} DESTINATION share/icons/hicolor/scalable/apps RENAME ${KV_APP_ID}.svg)

# Manual pages, compressed as Debian ships them (-n: no time stamp inside).
foreach(page kvpro kvtool)
  configure_file(${KV_DESKTOP_DIR}/${page}.1.in ${KV_DESKTOP_OUT}/${page}.1 @ONLY)
  add_custom_command(OUTPUT ${KV_DESKTOP_OUT}/${page}.1.gz
    COMMAND sh -c "gzip -9nc \"$0\" > \"$1\"" ${KV_DESKTOP_OUT}/${page}.1 ${KV_DESKTOP_OUT}/${page}.1.gz
    DEPENDS ${KV_DESKTOP_OUT}/${page}.1 VERBATIM)
  list(APPEND KV_DESKTOP_FILES ${KV_DESKTOP_OUT}/${page}.1.gz)
  install(FILES ${KV_DESKTOP_OUT}/${page}.1.gz DESTINATION share/man/man1)
endforeach()
add_custom_target(kv_desktop_files ALL DEPENDS ${KV_DESKTOP_FILES})

# --- tests of the installed tree ----------------------------------------------
# One installation into the build tree, then the installed programs run from
# it with a hostile LD_LIBRARY_PATH: a folder whose libkvplib.so and
# libkvmidi.so are impostors, so taking either instead of the program's own
# makes the run fail.
set(KV_TEST_PREFIX ${PROJECT_BINARY_DIR}/test-install)
# The impostor: the engine's entry gives no entry point, and none of the
# controls library's symbols is there.
set(KV_IMPOSTOR_DIR ${PROJECT_BINARY_DIR}/test-fixtures/impostor)
file(WRITE ${KV_IMPOSTOR_DIR}/impostor.cpp
  "#include <cstdint>\n"
  "extern \"C\" __attribute__((visibility(\"default\"))) void* KVMidiEntry(uint32_t) { return nullptr; }\n")
add_library(kv_install_impostor MODULE ${KV_IMPOSTOR_DIR}/impostor.cpp)
set_target_properties(kv_install_impostor PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${KV_IMPOSTOR_DIR})
set(KV_INSTALL_CHECK sh ${KV_DESKTOP_DIR}/tests/installcheck.sh)
set(KV_INSTALL_CHECK_ARGS ${KV_TEST_PREFIX} ${KV_APP_ID} $<TARGET_FILE:kv_install_impostor>
    ${PROJECT_SOURCE_DIR})

add_test(NAME install.tree
  COMMAND sh -c "rm -rf \"$1\" && \"$0\" --install \"$2\" --prefix \"$1\" >/dev/null"
          ${CMAKE_COMMAND} ${KV_TEST_PREFIX} ${PROJECT_BINARY_DIR})
set_tests_properties(install.tree PROPERTIES FIXTURES_SETUP kv_installed)
foreach(check layout own_libraries kvtool_info kvtool_engine desktop_open desktop_entry appstream mime
              man_pages man_commands)
  add_test(NAME install.${check} COMMAND ${KV_INSTALL_CHECK} ${check} ${KV_INSTALL_CHECK_ARGS})
  set_tests_properties(install.${check} PROPERTIES FIXTURES_REQUIRED kv_installed SKIP_RETURN_CODE 77)
endforeach()
