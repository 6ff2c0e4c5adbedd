# Installing and packaging.
#   bin/talvir                              the launcher: gives the program its working folder
#   libexec/talvir/talvir                   the program
#   share/talvir/                           the demo folder that fills a user's first start
#   share/applications/ID.desktop           the menu entry (ID: TALVIR_DESKTOP_ID)
#   share/metainfo/ID.metainfo.xml          the AppStream description
#   share/icons/hicolor/{scalable,NxN}/apps/ID.{svg,png}
#   share/man/man1/talvir.1.gz              the manual page
#   share/doc/talvir/{copyright,changelog.gz}
#   share/lintian/overrides/talvir
# `cpack -G DEB` in the build folder makes talvir_VERSION_ARCH.deb.
include(GNUInstallDirs)

# Who answers for the package: a packager who builds one sets their own name and
# address (-DTALVIR_MAINTAINER="Name <address>").
set(TALVIR_MAINTAINER "Talvir developers <talvir@example.org>" CACHE STRING
    "The package's maintainer, as Debian's Maintainer field gives it")

set(TALVIR_DATA_DIR "${CMAKE_INSTALL_DATADIR}/talvir")
set(TALVIR_DOC_DIR "${CMAKE_INSTALL_DATADIR}/doc/talvir")

# The files made from templates: each carries the one version, the one release
# date and the id.
include(cmake/TalvirReleaseDate.cmake)
set(TALVIR_PACKAGING "${CMAKE_BINARY_DIR}/packaging")
configure_file(packaging/org.example.talvir.desktop.in
               "${TALVIR_PACKAGING}/${TALVIR_DESKTOP_ID}.desktop" @ONLY)
configure_file(packaging/org.example.talvir.metainfo.xml.in
               "${TALVIR_PACKAGING}/${TALVIR_DESKTOP_ID}.metainfo.xml" @ONLY)
configure_file(packaging/talvir.1.in "${TALVIR_PACKAGING}/talvir.1" @ONLY)
configure_file(packaging/changelog.in "${TALVIR_PACKAGING}/changelog" @ONLY)
# Debian keeps manual pages and changelogs compressed, without a time stamp.
find_program(TALVIR_GZIP gzip)
if(TALVIR_GZIP)
    add_custom_command(OUTPUT "${TALVIR_PACKAGING}/talvir.1.gz" "${TALVIR_PACKAGING}/changelog.gz"
        COMMAND ${TALVIR_GZIP} -9nf -k "${TALVIR_PACKAGING}/talvir.1" "${TALVIR_PACKAGING}/changelog"
        DEPENDS "${TALVIR_PACKAGING}/talvir.1" "${TALVIR_PACKAGING}/changelog"
        COMMENT "Compressing the manual page and the changelog")
    add_custom_target(talvir_packaging_docs ALL
        DEPENDS "${TALVIR_PACKAGING}/talvir.1.gz" "${TALVIR_PACKAGING}/changelog.gz")
    set(TALVIR_MANUAL "${TALVIR_PACKAGING}/talvir.1.gz")
    set(TALVIR_CHANGELOG "${TALVIR_PACKAGING}/changelog.gz")
else()
    set(TALVIR_MANUAL "${TALVIR_PACKAGING}/talvir.1")
    set(TALVIR_CHANGELOG "${TALVIR_PACKAGING}/changelog")
endif()

# Qt's project setup gives installed programs a RUNPATH of $ORIGIN and
# $ORIGIN/../lib, for a Qt installed beside them; Debian's Qt is in the system's
# library path, and a package's binaries carry no RUNPATH.
set_target_properties(talvir PROPERTIES INSTALL_RPATH "")
if(TARGET talvir_launcher)
    set_target_properties(talvir_launcher PROPERTIES INSTALL_RPATH "")
endif()

install(TARGETS talvir RUNTIME DESTINATION "${CMAKE_INSTALL_LIBEXECDIR}/talvir")
if(TARGET talvir_launcher)
    install(TARGETS talvir_launcher RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
endif()
# A stripped install (cpack strips) also drops the compiler's version notes
# (.comment), as Debian's own packaging tools do: the C runtime's start-up
# files bring one into every binary whatever the compiler flags.
if(CMAKE_OBJCOPY)
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            foreach(binary \"${CMAKE_INSTALL_BINDIR}/talvir\" \"${CMAKE_INSTALL_LIBEXECDIR}/talvir/talvir\")
                set(path \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${binary}\")
                if(EXISTS \"\${path}\")
                    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment \"\${path}\"
                                    COMMAND_ERROR_IS_FATAL ANY)
                endif()
            endforeach()
        endif()")
endif()
install(DIRECTORY demo/ DESTINATION "${TALVIR_DATA_DIR}")
install(FILES "${TALVIR_PACKAGING}/${TALVIR_DESKTOP_ID}.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${TALVIR_PACKAGING}/${TALVIR_DESKTOP_ID}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES app/icons/talvir.svg DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
        RENAME "${TALVIR_DESKTOP_ID}.svg")
if(TARGET talvir_icons)
    install(DIRECTORY "${CMAKE_BINARY_DIR}/icons/hicolor" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons")
endif()
install(FILES "${TALVIR_MANUAL}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES packaging/copyright "${TALVIR_CHANGELOG}" DESTINATION "${TALVIR_DOC_DIR}")
install(FILES packaging/lintian-overrides DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides"
        RENAME talvir)

set(CPACK_PACKAGE_NAME talvir)
set(CPACK_PACKAGE_VENDOR "Тальвир")
set(CPACK_PACKAGE_CONTACT "${TALVIR_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TALVIR_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reader for plain-text and RTF dictionaries")
# One paragraph below the summary line, which CPack puts first (control files
# take lines of at most 80 characters; CPack indents each).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A small, fast desktop reader for dictionaries kept as plain text or RTF
files, with a Russian user interface. One window shows one dictionary at a
time; a list on the toolbar switches between the registered dictionaries,
and every selection is copied to the clipboard at once. Plain-text
dictionaries and the program's own files are Windows-1251 text.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the program links come from dpkg-shlibdeps (libqt6widgets6,
# libqt6gui6, which holds the X11 platform plugin, libqt6core6, libqt6svg6, the
# C and C++ runtimes). What it loads at run time without linking is named here:
# the SVG icon plugin (libqt6svg6), Qt's own Russian texts for its dialogs, and
# fonts with Cyrillic letters for the substitutes of its fonts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6svg6, qt6-translations-l10n, fonts-dejavu-core | fonts-liberation")
# The Wayland platform plugin, for a Wayland session without X11 compatibility.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
# Keeps the last selection on the clipboard after the program closes.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "parcellite | clipit | xfce4-clipman")
include(CPack)
