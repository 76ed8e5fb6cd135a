# Installing the game and packaging it as a .deb (`make package`).
include(GNUInstallDirs)

# Debian keeps games in /usr/games; other prefixes get PREFIX/games the same way.
set(TAVRIK_INSTALL_GAMESDIR "games" CACHE STRING "Where the game's binary goes, below the prefix")

# The icon, drawn by the game's own picture code at build time in every size the desktop asks.
add_executable(tavrik-icon src/tools/icon_main.cpp)
target_link_libraries(tavrik-icon PRIVATE tavrik_game)
set(TAVRIK_ICON_SIZES 16 24 32 48 64 128 256 512)
set(TAVRIK_ICON_DIR ${CMAKE_BINARY_DIR}/icons/hicolor)
set(TAVRIK_ICON_FILES)
foreach(size ${TAVRIK_ICON_SIZES})
  list(APPEND TAVRIK_ICON_FILES ${TAVRIK_ICON_DIR}/${size}x${size}/apps/tavrik.png)
endforeach()
add_custom_command(OUTPUT ${TAVRIK_ICON_FILES}
  COMMAND tavrik-icon ${TAVRIK_ICON_DIR} ${TAVRIK_ICON_SIZES}
  DEPENDS tavrik-icon
  COMMENT "Drawing the game's icon")

# Manual page and changelog, compressed as Debian wants them (no time stamp, so the same
# sources give the same package).
set(TAVRIK_MAN_GZ ${CMAKE_BINARY_DIR}/tavrik.6.gz)
set(TAVRIK_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/changelog.gz)
set(TAVRIK_BOARD_MAN_GZ ${CMAKE_BINARY_DIR}/tavrik-board.1.gz)
add_custom_command(OUTPUT ${TAVRIK_BOARD_MAN_GZ}
  COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/data/tavrik-board.1 > ${TAVRIK_BOARD_MAN_GZ}
  DEPENDS ${PROJECT_SOURCE_DIR}/data/tavrik-board.1)
add_custom_command(OUTPUT ${TAVRIK_MAN_GZ}
  COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/data/tavrik.6 > ${TAVRIK_MAN_GZ}
  DEPENDS ${PROJECT_SOURCE_DIR}/data/tavrik.6)
add_custom_command(OUTPUT ${TAVRIK_CHANGELOG_GZ}
  COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/data/changelog > ${TAVRIK_CHANGELOG_GZ}
  DEPENDS ${PROJECT_SOURCE_DIR}/data/changelog)
add_custom_target(tavrik-data ALL DEPENDS ${TAVRIK_ICON_FILES} ${TAVRIK_MAN_GZ} ${TAVRIK_CHANGELOG_GZ}
  ${TAVRIK_BOARD_MAN_GZ})

install(TARGETS tavrik RUNTIME DESTINATION ${TAVRIK_INSTALL_GAMESDIR})
# The board's service is not a game: it goes with the other programs.
install(TARGETS tavrik-board RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${TAVRIK_BOARD_MAN_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES data/tavrik.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/tavrik.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
  RENAME org.example.Tavrik.metainfo.xml)
install(DIRECTORY ${TAVRIK_ICON_DIR} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${TAVRIK_MAN_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES data/copyright ${TAVRIK_CHANGELOG_GZ} DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavrik)
set(CPACK_PACKAGE_VENDOR "The Tavrik developers")
set(CPACK_PACKAGE_CONTACT "Tavrik developers <tavrik@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "one-touch arcade game: swing a ball through an endless corridor")
set(CPACK_PACKAGE_DESCRIPTION "Your ball swings through an endless corridor of pillars on a hook:\n\
touch to fire the hook at the ceiling, hold to swing and pick up speed,\n\
let go to fly. Pass through the centre of a ring to smash it and build a\n\
chain; touch the ground and the run is over. Special points won at the\n\
rings buy ring designs in the shop.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the binary links are found by dpkg-shlibdeps, not listed by hand; libcurl
# and SDL_mixer are loaded when first needed instead, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4, libsdl2-mixer-2.0-0")
# Found at run time rather than linked: fonts, the GL driver and the desktop's URL opener.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core, fonts-wqy-microhei, libgl1-mesa-dri, xdg-utils")
include(CPack)
