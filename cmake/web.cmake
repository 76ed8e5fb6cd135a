# The browser build: the libraries come from scripts/install-web-deps, built with emscripten
# into build/web-deps/prefix and linked by path. The targets carry the names the desktop
# build gets from pkg-config and the packages' own CMake files, so the rest of the build
# is the same for both.
set(TAVRIK_WEB_DEPS "${PROJECT_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH
    "Where scripts/install-web-deps put the libraries built for the browser")
if(NOT EXISTS "${TAVRIK_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "No browser libraries in ${TAVRIK_WEB_DEPS}: run scripts/install-web-deps")
endif()
set(WEB_LIB "${TAVRIK_WEB_DEPS}/lib")
set(WEB_INCLUDE "${TAVRIK_WEB_DEPS}/include")

function(web_library name)
  cmake_parse_arguments(ARG "" "" "INCLUDE;LINK" ${ARGN})
  add_library(${name} INTERFACE IMPORTED)
  if(ARG_INCLUDE)
    target_include_directories(${name} INTERFACE ${ARG_INCLUDE})
  endif()
  if(ARG_LINK)
    target_link_libraries(${name} INTERFACE ${ARG_LINK})
  endif()
endfunction()

web_library(PkgConfig::SDL2
  INCLUDE "${WEB_INCLUDE}/SDL2" "${WEB_INCLUDE}"
  LINK "${WEB_LIB}/libSDL2.a")
web_library(PkgConfig::SDL2_MIXER
  INCLUDE "${WEB_INCLUDE}/SDL2"
  LINK "${WEB_LIB}/libSDL2_mixer.a" PkgConfig::SDL2)
web_library(PkgConfig::SDL2_TTF
  INCLUDE "${WEB_INCLUDE}/SDL2"
  LINK "${WEB_LIB}/libSDL2_ttf.a" "${WEB_LIB}/libfreetype.a" PkgConfig::SDL2)
web_library(PkgConfig::SQLITE3
  INCLUDE "${WEB_INCLUDE}"
  LINK "${WEB_LIB}/libsqlite3.a")
web_library(box2d::box2d
  INCLUDE "${WEB_INCLUDE}"
  LINK "${WEB_LIB}/libbox2d.a")
web_library(nlohmann_json::nlohmann_json INCLUDE "${WEB_INCLUDE}")
# The browser has WebGL 2, no font configuration and its own HTTP: these stay empty.
web_library(PkgConfig::EPOXY INCLUDE "${WEB_INCLUDE}")
web_library(PkgConfig::FONTCONFIG INCLUDE "${WEB_INCLUDE}")
web_library(PkgConfig::CURL INCLUDE "${WEB_INCLUDE}")
web_library(GTest::gtest
  INCLUDE "${WEB_INCLUDE}"
  LINK "${WEB_LIB}/libgtest.a")
web_library(GTest::gmock
  INCLUDE "${WEB_INCLUDE}"
  LINK "${WEB_LIB}/libgmock.a" GTest::gtest)
web_library(GTest::gtest_main LINK "${WEB_LIB}/libgtest_main.a" GTest::gtest)

# This C++ library has the coroutine support only under <experimental/coroutine>.
include_directories(BEFORE SYSTEM "${PROJECT_SOURCE_DIR}/src/platform/compat/web")
# The compiler finds them there and says that this will change in its next version.
add_compile_options(-Wno-deprecated-experimental-coroutine)

# Fonts: the families the game asks for, cut down to the characters of its texts (and the
# printable Latin ranges, for numbers and names), so the page carries kilobytes, not megabytes.
find_program(PYFTSUBSET pyftsubset REQUIRED)
set(WEB_FONTS "${CMAKE_BINARY_DIR}/fonts")
file(GLOB TEXT_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/scene/*.cpp
  ${PROJECT_SOURCE_DIR}/src/ui/*.cpp ${PROJECT_SOURCE_DIR}/po/*.po)
set(WEB_FONT_FILES "${WEB_FONTS}/DejaVuSans.ttf" "${WEB_FONTS}/WenQuanYiMicroHei.ttf")
add_custom_command(OUTPUT ${WEB_FONT_FILES}
  COMMAND ${CMAKE_COMMAND} -E make_directory "${WEB_FONTS}"
  COMMAND ${CMAKE_COMMAND} -E cat ${TEXT_SOURCES} > "${WEB_FONTS}/characters.txt"
  COMMAND ${PYFTSUBSET} /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
    "--text-file=${WEB_FONTS}/characters.txt" --unicodes=U+0020-007E,U+00A0-024F,U+0300-036F,U+0400-04FF,U+1E00-1EFF,U+2000-206F,U+20AC
    --layout-features=* "--output-file=${WEB_FONTS}/DejaVuSans.ttf"
  COMMAND ${PYFTSUBSET} /usr/share/fonts/truetype/wqy/wqy-microhei.ttc --font-number=0
    "--text-file=${WEB_FONTS}/characters.txt" --unicodes=U+0020-007E
    "--output-file=${WEB_FONTS}/WenQuanYiMicroHei.ttf"
  DEPENDS ${TEXT_SOURCES}
  COMMENT "Cutting the bundled fonts down to the game's texts")
add_custom_target(web_fonts DEPENDS ${WEB_FONT_FILES})

# Flags every browser program links with (web/page_library.js also brings in two helpers
# that Debian's SDL2 expects of a newer compiler). Fetched answers are never cached: each
# request asks the server again. The page may call the game's exported functions.
set(WEB_LINK_FLAGS
  -sALLOW_MEMORY_GROWTH=1 -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2
  -sFETCH=1 -sFETCH_SUPPORT_INDEXEDDB=0 -sEXPORTED_RUNTIME_METHODS=ccall
  "--js-library=${PROJECT_SOURCE_DIR}/web/page_library.js" -sMINIFY_HTML=0 -sENVIRONMENT=web,node -sEXIT_RUNTIME=0)

# Test programs run under node, with the bundled fonts in their own file system.
set(WEB_TEST_LINK_FLAGS
  -sALLOW_MEMORY_GROWTH=1 -sMAX_WEBGL_VERSION=2 -sENVIRONMENT=node -sEXIT_RUNTIME=1
  -sFETCH=1 -sFETCH_SUPPORT_INDEXEDDB=0
  "--js-library=${PROJECT_SOURCE_DIR}/web/page_library.js"
  "--embed-file=${WEB_FONTS}/DejaVuSans.ttf@/fonts/DejaVuSans.ttf"
  "--embed-file=${WEB_FONTS}/WenQuanYiMicroHei.ttf@/fonts/WenQuanYiMicroHei.ttf")
# This node must not offer fetch to emscripten's output, which then takes it for a browser.
set(CMAKE_CROSSCOMPILING_EMULATOR node --no-experimental-fetch)
