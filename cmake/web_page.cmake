# The page: index.html with the game's script, its wasm and the bundled fonts.
set(TAVRIK_WEB_PAGE "${PROJECT_SOURCE_DIR}/build/web" CACHE PATH "Where the browser page is written")
set_target_properties(tavrik PROPERTIES OUTPUT_NAME index SUFFIX ".html"
  RUNTIME_OUTPUT_DIRECTORY "${TAVRIK_WEB_PAGE}")
add_dependencies(tavrik web_fonts)
# Under node the command line's files are the disk's (src/app/host_files_browser.cpp).
target_link_options(tavrik PRIVATE ${WEB_LINK_FLAGS} -lnodefs.js
  "--shell-file=${PROJECT_SOURCE_DIR}/web/shell.html"
  "--preload-file=${WEB_FONTS}/DejaVuSans.ttf@/fonts/DejaVuSans.ttf"
  "--preload-file=${WEB_FONTS}/WenQuanYiMicroHei.ttf@/fonts/WenQuanYiMicroHei.ttf")
set_property(TARGET tavrik APPEND PROPERTY LINK_DEPENDS
  "${PROJECT_SOURCE_DIR}/web/shell.html" "${PROJECT_SOURCE_DIR}/web/page_library.js"
  ${WEB_FONT_FILES})

# An installable page that plays offline: the manifest, the icons drawn by the game's own
# picture code (the icon tool run under node), then the file sizes for the loading bar and
# the service worker with the build's version, both from the files just linked.
add_executable(tavrik-page-icon src/tools/icon_main.cpp)
target_link_libraries(tavrik-page-icon PRIVATE tavrik_game)
target_link_options(tavrik-page-icon PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node
  -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)
add_dependencies(tavrik tavrik-page-icon)
add_custom_command(TARGET tavrik POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy "${PROJECT_SOURCE_DIR}/web/manifest.webmanifest"
    "${TAVRIK_WEB_PAGE}/manifest.webmanifest"
  COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} "$<TARGET_FILE:tavrik-page-icon>" --page "${TAVRIK_WEB_PAGE}/icons"
  COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/web/offline_files.py" "${TAVRIK_WEB_PAGE}"
    "${PROJECT_SOURCE_DIR}/web/service_worker.js"
  COMMENT "Writing the page's manifest, icons and service worker")
set_property(TARGET tavrik APPEND PROPERTY LINK_DEPENDS
  "${PROJECT_SOURCE_DIR}/web/manifest.webmanifest" "${PROJECT_SOURCE_DIR}/web/service_worker.js"
  "${PROJECT_SOURCE_DIR}/web/offline_files.py")
