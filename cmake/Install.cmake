# What `cmake --install` puts under the prefix, where GNUInstallDirs says, in two components:
#   show       the programs and the show-play launcher, the manual pages, the desktop entry and
#              its icon, the licence
#   show-data  the default pack in <datadir>/show
# A plain `cmake --install` installs both; the Debian package puts each in its own binary package
# (debian/rules: show, and the architecture-independent show-data). The tree runs from any prefix:
# show-play finds the pack from its own folder. The Windows archive is scripts/windows'.
include(GNUInstallDirs)

# The pack is made by the build (below). A build that makes it apart from the programs turns this
# off and builds the target show-default-pack itself: the package's arch-independent half does.
option(SHOW_DEFAULT_PACK_IN_ALL "Make the default pack in the default build" ON)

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

# The default pack and the icon, drawn by the show-assets just built. The pack's folder is made
# afresh so that nothing the generator no longer writes is installed.
set(pack ${CMAKE_CURRENT_BINARY_DIR}/default-pack)
add_custom_command(OUTPUT default-pack.stamp
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${pack}
    COMMAND show-assets generate ${pack} > default-pack.log
    COMMAND ${CMAKE_COMMAND} -E touch default-pack.stamp
    DEPENDS show-assets
    COMMENT "Making the default pack with show-assets")
add_custom_command(OUTPUT show.png
    COMMAND show-assets icon show.png
    DEPENDS show-assets
    COMMENT "Drawing the icon with show-assets")
add_custom_target(show-icon ALL DEPENDS show.png)
if(SHOW_DEFAULT_PACK_IN_ALL)
    add_custom_target(show-default-pack ALL DEPENDS default-pack.stamp)
else()
    add_custom_target(show-default-pack DEPENDS default-pack.stamp)
endif()
install(DIRECTORY ${pack}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/show COMPONENT show-data)

install(FILES ${unix}/show.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT show)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/show.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps COMPONENT show)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT show)
