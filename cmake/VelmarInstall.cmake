# What `cmake --install` puts where. The programs go to bin (src/app), their data to share/velmar, which an
# installed program finds from its own directory (VELMAR_DATA_FROM_BIN) to seed a new base directory:
#   share/velmar/ini, strings, icons   the shipped settings, the string table, the window icons
#   share/velmar/help                  the user manual, opened in the desktop's browser
# and the desktop's own places: the desktop entry, the AppStream metainfo, the hicolor icons, the manual
# pages and the bash completion.

# The date of the version in project(); the metainfo and the manual pages carry it.
set(VELMAR_RELEASE_DATE "2026-12-13")
set(VELMAR_APP_ID "org.velmar.Velmar")
set(packaging "${CMAKE_SOURCE_DIR}/packaging")

install(DIRECTORY "${VELMAR_RESOURCE_DIR}/ini" "${VELMAR_RESOURCE_DIR}/strings" "${VELMAR_RESOURCE_DIR}/icons"
        DESTINATION "${VELMAR_INSTALL_DATADIR}")
install(DIRECTORY "${CMAKE_SOURCE_DIR}/docs/manual/" DESTINATION "${VELMAR_INSTALL_DATADIR}/help"
        PATTERN "*.sh" EXCLUDE)

# Manual pages: velmar's is written by hand, velmar-cli's command list comes from the built program's help.
find_program(VELMAR_GZIP gzip)
set(man_dir "${CMAKE_BINARY_DIR}/man")
set(man_script "${CMAKE_SOURCE_DIR}/cmake/VelmarManPage.cmake")
set(man_pages velmar-cli)
if(VELMAR_GUI)
  list(APPEND man_pages velmar)
endif()
set(man_outputs "")
foreach(page IN LISTS man_pages)
  set(out "${man_dir}/${page}.1")
  set(cli_arg "")
  set(cli_dep "")
  if(page STREQUAL "velmar-cli")
    set(cli_arg "-DCLI=$<TARGET_FILE:velmar-cli>")
    set(cli_dep velmar-cli)
  endif()
  set(installed "${out}")
  if(VELMAR_GZIP)
    set(installed "${out}.gz")
  endif()
  add_custom_command(
    OUTPUT "${installed}"
    COMMAND ${CMAKE_COMMAND} ${cli_arg} "-DIN=${packaging}/man/${page}.1.in" "-DOUT=${out}"
            "-DVERSION=${PROJECT_VERSION}" "-DDATE=${VELMAR_RELEASE_DATE}" "-DGZIP=${VELMAR_GZIP}"
            -P "${man_script}"
    DEPENDS "${packaging}/man/${page}.1.in" "${man_script}" ${cli_dep}
    COMMENT "Writing the manual page ${page}(1)"
    VERBATIM)
  list(APPEND man_outputs "${installed}")
endforeach()
add_custom_target(velmar_man_pages ALL DEPENDS ${man_outputs})
install(FILES ${man_outputs} DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")

install(FILES "${packaging}/completion/velmar-cli" DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions")

if(VELMAR_GUI)
  install(FILES "${packaging}/${VELMAR_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
  configure_file("${packaging}/${VELMAR_APP_ID}.metainfo.xml.in" "${CMAKE_BINARY_DIR}/${VELMAR_APP_ID}.metainfo.xml"
                 @ONLY)
  install(FILES "${CMAKE_BINARY_DIR}/${VELMAR_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
  install(FILES "${VELMAR_RESOURCE_DIR}/icons/logo.svg" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
          RENAME "${VELMAR_APP_ID}.svg")
  install(DIRECTORY "${packaging}/icons/hicolor" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons"
          FILES_MATCHING PATTERN "*.png")
endif()
