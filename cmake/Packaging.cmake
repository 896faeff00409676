# Debian packages through CPack (`cpack -G DEB` in the build folder), one per
# install component: "cryptsum" (the game, its designer tools and assets) and
# "cryptsum-server" (the standalone server as a system service). The game runs
# its own embedded server for offline play, so players never need the second
# package, and a server host gets no window, sound or asset libraries and the
# desktop no system user. Library dependencies come from dpkg-shlibdeps.
# packaging/build-deb.sh configures, builds and packs with Debian's build flags.

set(CRYPTSUM_MAINTAINER "The Cryptsum developers <developers@cryptsum.example.org>"
    CACHE STRING "The packages' maintainer, as \"Name <address>\"")

# Per package: a Debian changelog (native package, so changelog.gz) and the
# copyright file, where Debian's policy puts them.
string(TIMESTAMP CRYPTSUM_RELEASE_DATE_RFC2822 "%a, %d %b %Y 00:00:00 +0000" UTC)
if(CRYPTSUM_RELEASE_DATE)
  # The release date, not the build's, so that the same sources give the same package.
  execute_process(COMMAND date -u -R -d "${CRYPTSUM_RELEASE_DATE}"
                  OUTPUT_VARIABLE CRYPTSUM_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_QUIET)
endif()
foreach(component game server)
  if(component STREQUAL "game")
    set(CRYPTSUM_DEB_PACKAGE cryptsum)
  else()
    set(CRYPTSUM_DEB_PACKAGE cryptsum-server)
  endif()
  set(doc ${PROJECT_BINARY_DIR}/packaging/doc/${CRYPTSUM_DEB_PACKAGE})
  configure_file(${CRYPTSUM_PACKAGING_DIR}/debian/changelog.in ${doc}/changelog @ONLY)
  if(CRYPTSUM_GZIP)
    execute_process(COMMAND ${CRYPTSUM_GZIP} -9nf ${doc}/changelog)
    set(changelog ${doc}/changelog.gz)
  else()
    set(changelog ${doc}/changelog)
  endif()
  install(FILES ${changelog} ${CRYPTSUM_PACKAGING_DIR}/debian/copyright
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CRYPTSUM_DEB_PACKAGE} COMPONENT ${component})
endforeach()

set(CPACK_PACKAGE_NAME cryptsum)
set(CPACK_PACKAGE_VENDOR "The Cryptsum developers")
set(CPACK_PACKAGE_CONTACT "${CRYPTSUM_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_HOMEPAGE_URL ${CRYPTSUM_HOMEPAGE})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL game server)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CRYPTSUM_MAINTAINER}")

set(CPACK_DEBIAN_GAME_PACKAGE_NAME cryptsum)
# Debian's section "games" means programs in /usr/games; ours are in bin, and
# an arithmetic trainer fits "education" as well.
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION education)
set(CPACK_COMPONENT_GAME_DESCRIPTION
    "arithmetic monster game
Monsters carrying arithmetic questions walk down a corridor; pick up to four
of them and type the answers before they reach you. Adventure levels, endless
Survival, online Events and Training, with profiles and leaderboards; the game
runs its own server inside for offline play.
.
This package also holds cryptsum-designer, the level designers' tools.")
# The fonts are found through fontconfig at run time, so shlibdeps cannot see them.
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "fonts-dejavu-core")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME cryptsum-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_COMPONENT_SERVER_DESCRIPTION
    "game server for Cryptsum
The standalone server of the arithmetic game Cryptsum: profiles, leaderboards
and online events over one SQLite file, with an admin command line. It runs as
the systemd service cryptsum-server under its own system user, with its data
in /var/lib/cryptsum and its settings in /etc/cryptsum/server.conf.")
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "adduser")
# The settings file is the administrator's: dpkg keeps their edits on upgrade.
file(WRITE ${PROJECT_BINARY_DIR}/packaging/server/conffiles "${CRYPTSUM_SETTINGS_DIR}/server.conf\n")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    ${CRYPTSUM_PACKAGING_DIR}/server/postinst ${CRYPTSUM_PACKAGING_DIR}/server/prerm
    ${CRYPTSUM_PACKAGING_DIR}/server/postrm ${PROJECT_BINARY_DIR}/packaging/server/conffiles)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
