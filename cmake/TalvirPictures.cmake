# talvir_add_pictures(TARGET SVG...): compiles the pictures into TARGET, each
# reached as ":/icons/NAME.svg" whatever folder it lives in. The Windows Qt
# built here has no QtSvg: there the PNG renderings of the same names that
# scripts/build-windows draws stand in, under the SVG names, so the code asks
# for one name on every platform. Each is an icon file (NAME.ico in
# TALVIR_PNG_ICONS_DIR) of several sizes, so that a 16-pixel button is drawn
# at 16 pixels, not shrunk from a larger picture.
set(TALVIR_PNG_ICONS_DIR "" CACHE PATH "NAME.ico renderings of the pictures NAME.svg, for a Qt without QtSvg")

function(talvir_add_pictures target)
    set(files)
    foreach(svg IN LISTS ARGN)
        get_filename_component(name "${svg}" NAME_WE)
        set(file "${svg}")
        if(WIN32 AND NOT TARGET Qt6::Svg)
            set(file "${TALVIR_PNG_ICONS_DIR}/${name}.ico")
            if(NOT EXISTS "${file}")
                message(FATAL_ERROR "No QtSvg and no PNG rendering ${file} (set TALVIR_PNG_ICONS_DIR)")
            endif()
        endif()
        set_source_files_properties("${file}" PROPERTIES QT_RESOURCE_ALIAS "icons/${name}.svg")
        list(APPEND files "${file}")
    endforeach()
    qt_add_resources(${target} "${target}_pictures" PREFIX "/" FILES ${files})
endfunction()
