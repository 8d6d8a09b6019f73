# The browser build, configured by `./dev web` as
#   emcmake cmake -S . -B build/web-obj -DBLOCKFALL_WEB_DEPS=build/web-deps/prefix -DBLOCKFALL_WEB_OUT=build/web
# The libraries come from web/build-deps.sh (Debian's sources built for WebAssembly); emscripten's
# own ports are never used, as they download.
set(BLOCKFALL_WEB_DEPS "" CACHE PATH "Libraries built for the browser by web/build-deps.sh")
set(BLOCKFALL_WEB_OUT "${CMAKE_BINARY_DIR}/web" CACHE PATH "Where the page, its program and data go")
if(NOT IS_DIRECTORY "${BLOCKFALL_WEB_DEPS}/lib/cmake/SDL2")
  message(FATAL_ERROR "BLOCKFALL_WEB_DEPS (${BLOCKFALL_WEB_DEPS}) holds no libraries: run web/build-deps.sh")
endif()
list(APPEND CMAKE_PREFIX_PATH "${BLOCKFALL_WEB_DEPS}")
list(APPEND CMAKE_FIND_ROOT_PATH "${BLOCKFALL_WEB_DEPS}")

# Emscripten's own SDL2 package (the port) must not be found: ours comes first, by name.
find_package(SDL2 CONFIG REQUIRED PATHS "${BLOCKFALL_WEB_DEPS}/lib/cmake/SDL2" NO_DEFAULT_PATH)
# Only the static libraries are built: the usual target names point at them.
find_package(SDL2_ttf CONFIG REQUIRED)
find_package(SDL2_mixer CONFIG REQUIRED)
foreach(lib SDL2_ttf SDL2_mixer)
  if(NOT TARGET ${lib}::${lib})
    add_library(${lib}::${lib} INTERFACE IMPORTED)
    set_target_properties(${lib}::${lib} PROPERTIES INTERFACE_LINK_LIBRARIES ${lib}::${lib}-static)
  endif()
endforeach()

# Its C++ library lacks std::from_chars for floating point: a header of ours adds it to every file.
add_compile_options("SHELL:-include ${CMAKE_CURRENT_LIST_DIR}/compat/charconv_float.h")

# The game throws and catches (file errors, bad save files): keep exceptions working.
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)

# The font is packaged with the page and read from the program's own file system.
set(BLOCKFALL_WEB_FONT_SOURCE "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")
set(BLOCKFALL_FONT "/fonts/DejaVuSans-Bold.ttf")

function(add_blockfall_web_targets)
  # SDL's audio calls these helpers of emscripten's library by name (a file: the names start with $).
  set(library_funcs "${CMAKE_BINARY_DIR}/library_funcs.json")
  file(WRITE "${library_funcs}" "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
  file(GLOB web_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/web/*.cpp)
  # The SDL drawer and mixer serve the browser as they are; the window, loop and services differ.
  add_executable(blockfall-web ${CMAKE_SOURCE_DIR}/app/web_main.cpp ${web_sources}
    ${CMAKE_SOURCE_DIR}/src/platform/sdl/scene_drawer.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/sdl/ripple_mesh.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/sdl/sdl_audio.cpp)
  target_link_libraries(blockfall-web PRIVATE blockfall_game SDL2_mixer::SDL2_mixer SDL2_ttf::SDL2_ttf SDL2::SDL2)
  set_target_properties(blockfall-web PROPERTIES OUTPUT_NAME blockfall SUFFIX ".js"
    RUNTIME_OUTPUT_DIRECTORY "${BLOCKFALL_WEB_OUT}")
  target_link_options(blockfall-web PRIVATE
    -sUSE_SDL=0 -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
    -sFETCH=1 -lidbfs.js -sEXIT_RUNTIME=0
    "-sEXPORTED_RUNTIME_METHODS=['FS']"
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${library_funcs}"
    "--preload-file=${BLOCKFALL_WEB_FONT_SOURCE}@${BLOCKFALL_FONT}")
  set_property(TARGET blockfall-web APPEND PROPERTY LINK_DEPENDS "${BLOCKFALL_WEB_FONT_SOURCE}"
    "${CMAKE_SOURCE_DIR}/web/index.html")
  # The page, and gzip twins of every file for servers that send them to browsers taking gzip.
  find_program(GZIP gzip REQUIRED)
  add_custom_command(TARGET blockfall-web POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/web/index.html
            "${BLOCKFALL_WEB_OUT}/index.html"
    COMMAND ${GZIP} -9 -k -f -n index.html blockfall.js blockfall.wasm blockfall.data
    WORKING_DIRECTORY "${BLOCKFALL_WEB_OUT}")
endfunction()
