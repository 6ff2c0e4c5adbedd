# The Windows program (scripts/build-windows cross-builds it with MinGW-w64).
#   TALVIR_WINDOWS_ICON    the .ico of talvir.exe (drawn from app/icons/talvir.svg)
# The version resource carries the project's one version.
set(TALVIR_WINDOWS_ICON "" CACHE FILEPATH "The icon of talvir.exe (.ico)")

if(TALVIR_WINDOWS_ICON)
    set(TALVIR_RC_ICON "TALVIR_ICON ICON \"${TALVIR_WINDOWS_ICON}\"")
else()
    set(TALVIR_RC_ICON "")
endif()
configure_file(cmake/talvir.rc.in "${CMAKE_BINARY_DIR}/talvir.rc" @ONLY)
target_sources(talvir PRIVATE "${CMAKE_BINARY_DIR}/talvir.rc")
