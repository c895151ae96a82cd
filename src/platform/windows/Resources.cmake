# show_windows_resources(TARGET NAME DESCRIPTION): gives the Windows program TARGET the show's icon
# (SHOW_WINDOWS_ICON, drawn by `show-assets icon`), version information naming it NAME.exe with
# DESCRIPTION, and the application manifest that declares DPI awareness, compiled by windres into
# an object that TARGET links.
set(SHOW_WINDOWS_ICON "" CACHE FILEPATH "The show's icon file (.ico), from show-assets icon")

function(show_windows_resources target name description)
    if(NOT EXISTS "${SHOW_WINDOWS_ICON}")
        message(FATAL_ERROR "SHOW_WINDOWS_ICON must name the show's .ico (scripts/windows makes it)")
    endif()
    set(SHOW_RESOURCE_NAME ${name})
    set(SHOW_RESOURCE_DESCRIPTION ${description})
    set(SHOW_WINDOWS_VERSION
        ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources)
    set(SHOW_WINDOWS_MANIFEST ${dir}/program.manifest)
    configure_file(${PROJECT_SOURCE_DIR}/src/platform/windows/show.manifest
        ${SHOW_WINDOWS_MANIFEST} @ONLY)
    configure_file(${PROJECT_SOURCE_DIR}/src/platform/windows/show.rc.in ${dir}/program.rc @ONLY)
    add_custom_command(OUTPUT ${dir}/resources.o
        COMMAND ${CMAKE_RC_COMPILER} -O coff -i program.rc -o resources.o
        DEPENDS ${dir}/program.rc ${SHOW_WINDOWS_ICON} ${SHOW_WINDOWS_MANIFEST}
        WORKING_DIRECTORY ${dir})
    target_sources(${target} PRIVATE ${dir}/resources.o)
endfunction()
