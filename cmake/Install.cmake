# What `cmake --install` puts under the prefix, where GNUInstallDirs says, in two components:
#   show       the programs and the show-play launcher, the manual pages, the desktop entry and
#              the AppStream metainfo, the licence
#   show-data  the default pack in <datadir>/show with a screenshot of it, and the icon
# A plain `cmake --install` installs both; the Debian package puts each in its own binary package
# (debian/rules: show, and the architecture-independent show-data). The tree runs from any prefix:
# show-play finds the pack from its own folder. The Windows archive is scripts/windows'.
#
# Nothing of the component show is made by running a program just built, so a cross build (for
# arm64 on amd64, say) installs it whole. show-data is drawn by the show-assets and show-capture
# just built, which only a native build can run: a cross build has no show-data component, and
# takes the package show-data (Architecture: all) from a native build.
include(GNUInstallDirs)

set(programs show show-assets show-preview)
if(TARGET show-capture)
    list(APPEND programs show-capture)
endif()
install(TARGETS ${programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT show)

set(unix ${PROJECT_SOURCE_DIR}/packaging/unix)
set(SHOW_PACK_DIR ${CMAKE_INSTALL_FULL_DATADIR}/show)
file(RELATIVE_PATH SHOW_PACK_FROM_BINDIR ${CMAKE_INSTALL_FULL_BINDIR} ${SHOW_PACK_DIR})
configure_file(${unix}/show-play.in show-play @ONLY)
install(PROGRAMS ${CMAKE_CURRENT_BINARY_DIR}/show-play DESTINATION ${CMAKE_INSTALL_BINDIR}
        COMPONENT show)

foreach(program ${programs} show-play)
    configure_file(${unix}/man/${program}.1 man/${program}.1 @ONLY)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/man/${program}.1
            DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT show)
endforeach()

# The desktop id is the AppStream id: the project's domain reversed (see the metainfo file).
set(SHOW_APP_ID invalid.show.show)
install(FILES ${unix}/${SHOW_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT show)
install(FILES ${unix}/${SHOW_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        COMPONENT show)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT show)

if(CMAKE_CROSSCOMPILING)
    message(STATUS "Cross build: no default pack, icon or screenshot (show-data comes from a "
                   "native build)")
    return()
endif()

# The pack is made by the build (below). A build that makes it apart from the programs turns this
# off and builds the target show-default-pack itself: the package's arch-independent half does.
option(SHOW_DEFAULT_PACK_IN_ALL "Make the default pack in the default build" ON)

# The default pack, drawn by the show-assets just built; its folder is made afresh so that nothing
# the generator no longer writes is installed. With show-capture, the pack's screenshot: the frame
# the show draws at 36 s, at 1280x720 (what software centres show, named in the metainfo file,
# and what the package's installed tests compare a capture with).
set(pack ${CMAKE_CURRENT_BINARY_DIR}/default-pack)
add_custom_command(OUTPUT default-pack.stamp
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${pack}
    COMMAND show-assets generate ${pack} > default-pack.log
    COMMAND ${CMAKE_COMMAND} -E touch default-pack.stamp
    DEPENDS show-assets
    COMMENT "Making the default pack with show-assets")
set(pack_outputs default-pack.stamp)
if(TARGET show-capture)
    add_custom_command(OUTPUT screenshot.png
        COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
            $<TARGET_FILE:show-capture> --at 36000 --size 1280x720
            --out ${CMAKE_CURRENT_BINARY_DIR}/screenshot.png
        WORKING_DIRECTORY ${pack}
        DEPENDS show-capture default-pack.stamp
        COMMENT "Capturing the default pack's screenshot with show-capture")
    list(APPEND pack_outputs screenshot.png)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/screenshot.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/show COMPONENT show-data)
endif()
add_custom_command(OUTPUT show.png
    COMMAND show-assets icon show.png
    DEPENDS show-assets
    COMMENT "Drawing the icon with show-assets")
list(APPEND pack_outputs show.png)
if(SHOW_DEFAULT_PACK_IN_ALL)
    add_custom_target(show-default-pack ALL DEPENDS ${pack_outputs})
else()
    add_custom_target(show-default-pack DEPENDS ${pack_outputs})
endif()
install(DIRECTORY ${pack}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/show COMPONENT show-data)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/show.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps COMPONENT show-data)
