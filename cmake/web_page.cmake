# The page: index.html with the game's script, its wasm and the bundled fonts.
set(TAVRIK_WEB_PAGE "${PROJECT_SOURCE_DIR}/build/web" CACHE PATH "Where the browser page is written")
set_target_properties(tavrik PROPERTIES OUTPUT_NAME index SUFFIX ".html"
  RUNTIME_OUTPUT_DIRECTORY "${TAVRIK_WEB_PAGE}")
add_dependencies(tavrik web_fonts)
target_link_options(tavrik PRIVATE ${WEB_LINK_FLAGS}
  "--shell-file=${PROJECT_SOURCE_DIR}/web/shell.html"
  "--preload-file=${WEB_FONTS}/DejaVuSans.ttf@/fonts/DejaVuSans.ttf"
  "--preload-file=${WEB_FONTS}/WenQuanYiMicroHei.ttf@/fonts/WenQuanYiMicroHei.ttf")
set_property(TARGET tavrik APPEND PROPERTY LINK_DEPENDS
  "${PROJECT_SOURCE_DIR}/web/shell.html" "${PROJECT_SOURCE_DIR}/web/page_library.js"
  ${WEB_FONT_FILES})
