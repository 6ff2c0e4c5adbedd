# Compiler and linker flags for a build that makes the Debian package.
# Debian's hardening flags (stack protector, _FORTIFY_SOURCE, read-only
# relocations bound at start), as dpkg-buildflags gives them for a package:
# turn this on in the build folder that makes the .deb.
option(TALVIR_PACKAGE_BUILDFLAGS "Build with Debian's hardening flags from dpkg-buildflags" OFF)
if(TALVIR_PACKAGE_BUILDFLAGS)
    find_program(TALVIR_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                    ${TALVIR_DPKG_BUILDFLAGS} --get ${kind}
            WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
            OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
        separate_arguments(flags UNIX_COMMAND "${flags}")
        # The optimisation and debug options come from the build type.
        list(FILTER flags EXCLUDE REGEX "^-(O[0-9s]?|g)$")
        if(kind STREQUAL "LDFLAGS")
            add_link_options(${flags})
        else()
            add_compile_options(${flags})
        endif()
    endforeach()
    # No compiler version note in our own objects (.comment): a package's
    # binaries carry no section that nothing reads. The C runtime's start-up
    # files bring theirs; a stripped install removes it (TalvirInstall.cmake).
    add_compile_options(-fno-ident)
endif()
