# The web page: the game compiled to WebAssembly with Emscripten, and the
# page around it, in ${CMAKE_BINARY_DIR}/site. Only what a browser needs is
# built: no SDL2, no libpng. The font generator and the icon drawer run on
# the build machine, so they are taken from a desktop build of the same tree.
set(PELLIGRAN_HOST_BUILD ${PROJECT_SOURCE_DIR}/build CACHE PATH "A desktop build of this tree, for its fontgen and make-icons")
set(HOST_FONTGEN ${PELLIGRAN_HOST_BUILD}/fontgen)
set(HOST_MAKE_ICONS ${PELLIGRAN_HOST_BUILD}/packaging/make-icons)
set(SITE ${CMAKE_BINARY_DIR}/site)

add_custom_command(
    OUTPUT ${FONT_TABLES}
    COMMAND ${HOST_FONTGEN} ${FONT_TABLES} ${FONT_INPUTS}
    DEPENDS ${HOST_FONTGEN} ${FONT_INPUTS}
    COMMENT "Generating the compiled-in font tables")

file(GLOB WEB_CORE_SOURCES CONFIGURE_DEPENDS
    src/game/*.cpp src/screen/*.cpp src/savefile/*.cpp src/bgi/*.cpp src/pc/*.cpp src/devices/*.cpp
    src/devices/web/web_keys.cpp src/devices/web/classic_boards.cpp)
add_library(pelligran_core STATIC ${WEB_CORE_SOURCES} ${FONT_TABLES})
target_include_directories(pelligran_core PUBLIC src)

# The classic boards of boards/ go inside the program, which puts them into
# the player's folder.
file(GLOB CLASSIC_BOARDS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/boards/*.board)
set(EMBEDDED_BOARDS)
foreach(board IN LISTS CLASSIC_BOARDS)
    get_filename_component(name ${board} NAME)
    list(APPEND EMBEDDED_BOARDS "SHELL:--embed-file ${board}@/classic-boards/${name}")
endforeach()

add_executable(pelligran src/devices/web/web_main.cpp src/devices/web/web_device.cpp)
target_link_libraries(pelligran PRIVATE pelligran_core)
set_target_properties(pelligran PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${SITE} SUFFIX .js)
target_link_options(pelligran PRIVATE
    -sASYNCIFY -sENVIRONMENT=web -sEXPORTED_RUNTIME_METHODS=FS -lidbfs.js -sMALLOC=emmalloc
    -sINITIAL_MEMORY=16MB -sTOTAL_STACK=1MB ${EMBEDDED_BOARDS})
set_property(TARGET pelligran APPEND PROPERTY LINK_DEPENDS ${CLASSIC_BOARDS})

add_custom_command(
    OUTPUT ${SITE}/index.html ${SITE}/pelligran-32.png
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/web/index.html ${SITE}/index.html
    COMMAND ${HOST_MAKE_ICONS} ${SITE} 32
    DEPENDS ${PROJECT_SOURCE_DIR}/web/index.html ${HOST_MAKE_ICONS}
    COMMENT "Putting the page and its icon into the site")
add_custom_target(site ALL DEPENDS ${SITE}/index.html ${SITE}/pelligran-32.png pelligran)
