# What `cmake --install` puts under the prefix, where GNUInstallDirs says: the programs and the
# show-play launcher, the default pack in <datadir>/show, the manual pages, the desktop entry and
# its icon, the licence. The tree runs from any prefix: show-play finds the pack from its own
# folder. The Debian package is this tree (debian/rules); the Windows archive is scripts/windows'.
include(GNUInstallDirs)

# debian/rules passes the changelog's version: the package and the programs must agree.
if(SHOW_PACKAGE_VERSION AND NOT SHOW_PACKAGE_VERSION STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "debian/changelog's top entry is ${SHOW_PACKAGE_VERSION} but CMakeLists.txt "
                        "says ${PROJECT_VERSION}: give the new version an entry on top of "
                        "debian/changelog (see README)")
endif()

set(programs show show-assets show-preview)
if(TARGET show-capture)
    list(APPEND programs show-capture)
endif()
install(TARGETS ${programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(unix ${PROJECT_SOURCE_DIR}/packaging/unix)
set(SHOW_PACK_DIR ${CMAKE_INSTALL_FULL_DATADIR}/show)
file(RELATIVE_PATH SHOW_PACK_FROM_BINDIR ${CMAKE_INSTALL_FULL_BINDIR} ${SHOW_PACK_DIR})
configure_file(${unix}/show-play.in show-play @ONLY)
install(PROGRAMS ${CMAKE_CURRENT_BINARY_DIR}/show-play DESTINATION ${CMAKE_INSTALL_BINDIR})

foreach(program ${programs} show-play)
    configure_file(${unix}/man/${program}.1 man/${program}.1 @ONLY)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/man/${program}.1
            DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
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
add_custom_target(show-install-data ALL DEPENDS default-pack.stamp show.png)
install(DIRECTORY ${pack}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/show)

install(FILES ${unix}/show.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/show.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
