# tavrik-board, the online board's service: the API, its two databases and its workers, which
# prove runs with the game's own simulation (linked, headless).
pkg_check_modules(BOARD_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
pkg_check_modules(BOARD_PQ REQUIRED IMPORTED_TARGET libpq)
pkg_check_modules(BOARD_ICU REQUIRED IMPORTED_TARGET icu-uc)
pkg_check_modules(BOARD_CRYPTO REQUIRED IMPORTED_TARGET libcrypto)
find_package(Threads REQUIRED)

file(GLOB BOARD_SOURCES CONFIGURE_DEPENDS src/board/*.cpp)
list(FILTER BOARD_SOURCES EXCLUDE REGEX ".*board_main\\.cpp$")
add_library(tavrik_board STATIC ${BOARD_SOURCES})
target_link_libraries(tavrik_board PUBLIC tavrik_app PkgConfig::BOARD_HTTPLIB PkgConfig::BOARD_PQ
  PkgConfig::BOARD_ICU PkgConfig::BOARD_CRYPTO PkgConfig::SQLITE3 Threads::Threads)

add_executable(tavrik-board src/board/board_main.cpp)
target_link_libraries(tavrik-board PRIVATE tavrik_board)
