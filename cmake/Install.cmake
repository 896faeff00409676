# Install rules, by the GNU directory conventions, in two components that become
# the two Debian packages (cmake/Packaging.cmake):
#   game:   cryptsum, cryptsum-designer, the assets, the desktop entry, the icons,
#           the AppStream metainfo and their manual pages;
#   server: cryptsum-server, its manual page, its systemd unit and system user,
#           and its commented settings file.
# Every destination is relative to the prefix except the settings folder when
# the prefix is /usr (GNUInstallDirs then gives /etc), so
# `cmake --install build --prefix DIR` lays out a complete tree in any folder.

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CRYPTSUM_APP_ID org.cryptsum.Cryptsum)
set(CRYPTSUM_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(CRYPTSUM_ASSETS_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/cryptsum)
set(CRYPTSUM_SETTINGS_DIR ${CMAKE_INSTALL_FULL_SYSCONFDIR}/cryptsum)
# For the /usr prefix GNUInstallDirs puts the settings in /etc, an absolute
# destination; under any other prefix they stay inside it (PREFIX/etc).
if(IS_ABSOLUTE "${CMAKE_INSTALL_SYSCONFDIR}" OR CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(CRYPTSUM_SETTINGS_INSTALL_DIR ${CRYPTSUM_SETTINGS_DIR})
else()
  set(CRYPTSUM_SETTINGS_INSTALL_DIR ${CMAKE_INSTALL_SYSCONFDIR}/cryptsum)
endif()
set(CRYPTSUM_FULL_BINDIR ${CMAKE_INSTALL_FULL_BINDIR})

# The game looks for its assets relative to its own program file.
file(RELATIVE_PATH CRYPTSUM_RELATIVE_ASSETS_DIR ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/cryptsum)
target_compile_definitions(cryptsum_content PRIVATE
  CRYPTSUM_RELATIVE_ASSETS_DIR="${CRYPTSUM_RELATIVE_ASSETS_DIR}")

install(TARGETS cryptsum cryptsum_designer RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        COMPONENT game)
install(TARGETS cryptsum-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
# The scripts beside the sounds and music made them; the game needs only their output.
install(DIRECTORY ${CRYPTSUM_ASSETS_DIR}/ DESTINATION ${CRYPTSUM_ASSETS_INSTALL_DIR}
        COMPONENT game PATTERN "*.py" EXCLUDE PATTERN "*.sh" EXCLUDE)

# Desktop entry, metainfo and icons (the PNG sizes are rendered from our SVG).
install(FILES ${CRYPTSUM_PACKAGING_DIR}/${CRYPTSUM_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT game)
configure_file(${CRYPTSUM_PACKAGING_DIR}/${CRYPTSUM_APP_ID}.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/packaging/${CRYPTSUM_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/${CRYPTSUM_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT game)

add_executable(cryptsum_render_icon ${CRYPTSUM_PACKAGING_DIR}/icons/RenderIcon.cpp)
target_link_libraries(cryptsum_render_icon PRIVATE SDL2::SDL2 SDL2_image::SDL2_image)
set(CRYPTSUM_ICON_SVG ${CRYPTSUM_PACKAGING_DIR}/icons/cryptsum.svg)
set(icon_files "")
foreach(size 48 64 128 256)
  set(png ${PROJECT_BINARY_DIR}/packaging/icons/${size}/${CRYPTSUM_APP_ID}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging/icons/${size}
    COMMAND cryptsum_render_icon ${CRYPTSUM_ICON_SVG} ${size} ${png}
    DEPENDS cryptsum_render_icon ${CRYPTSUM_ICON_SVG}
    COMMENT "Rendering the ${size} px icon" VERBATIM)
  list(APPEND icon_files ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          COMPONENT game)
endforeach()
install(FILES ${CRYPTSUM_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${CRYPTSUM_APP_ID}.svg COMPONENT game)

# Manual pages, written from each program's --help (cmake/ManPage.cmake).
find_program(CRYPTSUM_GZIP gzip)
set(man_files "")
function(cryptsum_man_page target name section summary component)
  if(CRYPTSUM_GZIP)
    set(page ${PROJECT_BINARY_DIR}/man/${name}.${section}.gz)
  else()
    set(page ${PROJECT_BINARY_DIR}/man/${name}.${section})
  endif()
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> -DNAME=${name}
            -DSECTION=${section} -DSUMMARY=${summary} -DVERSION=${PROJECT_VERSION}
            -DOUTPUT=${page} -DGZIP=${CRYPTSUM_GZIP}
            -P ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
    DEPENDS ${target} ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
    COMMENT "Writing the manual page of ${name}" VERBATIM)
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})
  set(man_files ${man_files} ${page} PARENT_SCOPE)
endfunction()
cryptsum_man_page(cryptsum cryptsum 6 "arithmetic monster game" game)
cryptsum_man_page(cryptsum_designer cryptsum-designer 1 "level design tools for Cryptsum" game)
cryptsum_man_page(cryptsum-server cryptsum-server 1 "Cryptsum game server" server)
add_custom_target(cryptsum_install_files ALL DEPENDS ${icon_files} ${man_files})

# The server as a system service.
configure_file(${CRYPTSUM_PACKAGING_DIR}/server/cryptsum-server.service.in
               ${PROJECT_BINARY_DIR}/packaging/cryptsum-server.service @ONLY)
set(CRYPTSUM_SYSTEMD_UNIT ${PROJECT_BINARY_DIR}/packaging/cryptsum-server.service)
install(FILES ${CRYPTSUM_SYSTEMD_UNIT} DESTINATION lib/systemd/system COMPONENT server)
install(FILES ${CRYPTSUM_PACKAGING_DIR}/server/cryptsum-server.sysusers
        DESTINATION lib/sysusers.d RENAME cryptsum-server.conf COMPONENT server)
install(FILES ${CRYPTSUM_PACKAGING_DIR}/server/server.conf
        DESTINATION ${CRYPTSUM_SETTINGS_INSTALL_DIR} COMPONENT server)
