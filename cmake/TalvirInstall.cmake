# Installing and packaging.
#   bin/talvir                              the launcher: gives the program its working folder
#   libexec/talvir/talvir                   the program
#   share/talvir/                           the demo folder that seeds a user's first start
#   share/applications/talvir.desktop       the menu entry
#   share/icons/hicolor/scalable/apps/talvir.svg
# `cpack -G DEB` in the build folder makes talvir_VERSION_ARCH.deb.
include(GNUInstallDirs)

set(TALVIR_PROGRAM "${CMAKE_INSTALL_LIBEXECDIR}/talvir/talvir")
set(TALVIR_DATA_DIR "${CMAKE_INSTALL_DATADIR}/talvir")
# The launcher finds the rest of the installation from where it stands.
file(RELATIVE_PATH TALVIR_BIN_TO_PREFIX "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix")
configure_file(packaging/talvir.sh.in "${CMAKE_BINARY_DIR}/packaging/talvir" @ONLY)

install(TARGETS talvir RUNTIME DESTINATION "${CMAKE_INSTALL_LIBEXECDIR}/talvir")
install(PROGRAMS "${CMAKE_BINARY_DIR}/packaging/talvir" DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(DIRECTORY demo/ DESTINATION "${TALVIR_DATA_DIR}")
install(FILES packaging/talvir.desktop DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES app/icons/talvir.svg DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")

set(CPACK_PACKAGE_NAME talvir)
set(CPACK_PACKAGE_VENDOR "Тальвир")
set(CPACK_PACKAGE_CONTACT "Тальвир <talvir@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reader for text dictionaries (plain text and RTF, Windows-1251)")
set(CPACK_PACKAGE_DESCRIPTION "A small, fast desktop reader for text dictionaries with a Russian user interface. One window shows one dictionary at a time; every selection is copied to the clipboard at once.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
# The libraries the program links come from dpkg-shlibdeps (libqt6widgets6,
# libqt6gui6, libqt6core6, libqt6svg6, the C and C++ runtimes). What it loads at
# run time without linking is named here: the X11 and Wayland platform
# plugins, and fonts with Cyrillic letters for the substitutes of its fonts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6, fonts-dejavu-core | fonts-liberation")
# Qt's own dialogs (the font dialog, the file dialog) in Russian.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
# Keeps the last selection on the clipboard after the program closes.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "parcellite | clipit | xfce4-clipman")
include(CPack)
