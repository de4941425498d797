# The Debian package (`make package`): what `cmake --install` lays out under /usr, with the dependencies
# dpkg-shlibdeps finds for the shared libraries the programs actually link, plus what Qt loads at run time
# and no linker sees (the platform plugins that open a window on X11 or Wayland).
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "velmar")
set(CPACK_PACKAGE_VENDOR "Velmar developers")
set(CPACK_PACKAGE_CONTACT "Velmar developers <velmar@localhost>")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "vibration diagnostics of rotating machinery")
set(CPACK_PACKAGE_DESCRIPTION
    "Velmar keeps an archive of vibration measurements of rotating machinery (plant, stations, machines,\n"
    "measurements, measuring points and directions) and shows each channel as a signal, spectrum,\n"
    "envelope spectrum, harmonics or cepstrum in acceleration, velocity or displacement. The user\n"
    "interface is Russian. velmar-cli reads archives and measurement files from scripts.")
string(CONCAT CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_SECTION "science")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(VELMAR_GUI)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
  # Qt's own Russian texts (standard buttons, system menus) and the desktop's way of opening the manual.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils")
endif()
include(CPack)
