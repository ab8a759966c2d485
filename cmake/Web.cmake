# The browser build: the libraries come from the prefix that scripts/web-deps builds (SDL2 and
# its image and font libraries, FreeType, Box2D, the header-only JSON and vector libraries);
# emscripten itself brings OpenAL, fetch and the IndexedDB file system.
set(STARWAKE_WEB_DEPS "$ENV{STARWAKE_WEB_DEPS}" CACHE PATH "Prefix of the browser libraries")
if(NOT EXISTS "${STARWAKE_WEB_DEPS}/.complete")
  message(FATAL_ERROR "No browser libraries at '${STARWAKE_WEB_DEPS}': build with scripts/web")
endif()
set(STARWAKE_WEB_SITE "${CMAKE_SOURCE_DIR}/build/web" CACHE PATH "Where the page is written")

# Exceptions carry asset errors to main(), as on the desktop.
add_compile_options(-fexceptions)
# Its C++ library keeps coroutines under std::experimental, which this compiler calls deprecated.
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)

add_library(starwake_platform INTERFACE)
target_include_directories(starwake_platform SYSTEM INTERFACE
  "${STARWAKE_WEB_DEPS}/include" "${STARWAKE_WEB_DEPS}/include/SDL2")
set(web_lib "${STARWAKE_WEB_DEPS}/lib")
target_link_libraries(starwake_platform INTERFACE
  "${web_lib}/libSDL2_ttf.a" "${web_lib}/libfreetype.a" "${web_lib}/libSDL2_image.a"
  "${web_lib}/libSDL2.a" "${web_lib}/libbox2d.a" openal idbfs.js)
target_link_options(starwake_platform INTERFACE -sFETCH=1)

# The program becomes starwake.js + starwake.wasm + starwake.data (the packed assets, mounted at
# /assets) beside our own page.
# One precompiled header of the library headers nearly every file reads: the browser build runs
# in CI beside the whole suite on two cores, and this is most of its compile time.
function(starwake_web_precompile)
  foreach(lib ${ARGN})
    target_precompile_headers(${lib} PRIVATE <algorithm> <functional> <map> <memory> <string>
      <string_view> <unordered_map> <vector> <glm/glm.hpp> <glm/gtc/quaternion.hpp>
      <nlohmann/json.hpp>)
  endforeach()
endfunction()

function(starwake_web_site target)
  set_target_properties(${target} PROPERTIES SUFFIX ".js"
    RUNTIME_OUTPUT_DIRECTORY "${STARWAKE_WEB_SITE}")
  set(fallback_font /usr/share/fonts/truetype/wqy/wqy-microhei.ttc)
  target_link_options(${target} PRIVATE
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
    -sMODULARIZE=0 -sEXIT_RUNTIME=0 -sENVIRONMENT=web
    "-sEXPORTED_RUNTIME_METHODS=['FS','ccall','UTF8ToString']"
    "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/runtime/platform/WebPage.pre.js"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
    "SHELL:--preload-file ${fallback_font}@${fallback_font}")
  # The packed assets are made at link time, so any asset change links again.
  file(GLOB_RECURSE asset_files CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/*")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
    "${CMAKE_SOURCE_DIR}/runtime/platform/WebPage.pre.js" ${asset_files})
  # The page's own files, copied on every build (a handful of small files).
  add_custom_target(${target}_page ALL
    COMMAND ${CMAKE_COMMAND} -E copy_directory "${CMAKE_SOURCE_DIR}/web" "${STARWAKE_WEB_SITE}"
    COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/assets/Icons/starwake.png"
            "${STARWAKE_WEB_SITE}/icon.png")
endfunction()
