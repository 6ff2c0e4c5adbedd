# The Windows program (scripts/build-windows cross-builds it with MinGW-w64).
#   TALVIR_WINDOWS_ICON    the .ico of talvir.exe (drawn from app/icons/talvir.svg)
# The version resource carries the project's one version, and the copyright
# the year of its release; the manifest (cmake/talvir.exe.manifest.in) goes in
# as a resource too.
set(TALVIR_WINDOWS_ICON "" CACHE FILEPATH "The icon of talvir.exe (.ico)")

if(TALVIR_WINDOWS_ICON)
    set(TALVIR_RC_ICON "TALVIR_ICON ICON \"${TALVIR_WINDOWS_ICON}\"")
else()
    set(TALVIR_RC_ICON "")
endif()
include(cmake/TalvirReleaseDate.cmake)
set(TALVIR_MANIFEST "${CMAKE_BINARY_DIR}/talvir.exe.manifest")
configure_file(cmake/talvir.exe.manifest.in "${TALVIR_MANIFEST}" @ONLY)
configure_file(cmake/talvir.rc.in "${CMAKE_BINARY_DIR}/talvir.rc" @ONLY)
target_sources(talvir PRIVATE "${CMAKE_BINARY_DIR}/talvir.rc")
# windres reads the manifest in: the resources are compiled again when it changes.
set_source_files_properties("${CMAKE_BINARY_DIR}/talvir.rc" PROPERTIES OBJECT_DEPENDS "${TALVIR_MANIFEST}")
