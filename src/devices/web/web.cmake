# The web page: the game compiled to WebAssembly with Emscripten, run in a
# worker of the page around it, in ${CMAKE_BINARY_DIR}/site. Only what a
# browser needs is built: no SDL2, no libpng. The font generator and the
# icon drawer run on the build machine, so they are taken from a desktop
# build of the same tree.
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
    -sASYNCIFY -sENVIRONMENT=worker -sEXPORTED_RUNTIME_METHODS=FS,ccall -lidbfs.js -sMALLOC=emmalloc
    -sINITIAL_MEMORY=16MB -sTOTAL_STACK=1MB ${EMBEDDED_BOARDS}
    "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/web/in-worker.js")
set_property(TARGET pelligran APPEND PROPERTY LINK_DEPENDS ${CLASSIC_BOARDS} ${PROJECT_SOURCE_DIR}/web/in-worker.js)

add_custom_command(
    OUTPUT ${SITE}/index.html ${SITE}/pelligran-32.png
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/web/index.html ${SITE}/index.html
    COMMAND ${HOST_MAKE_ICONS} ${SITE} 32
    DEPENDS ${PROJECT_SOURCE_DIR}/web/index.html ${HOST_MAKE_ICONS}
    COMMENT "Putting the page and its icon into the site")
add_custom_target(site ALL DEPENDS ${SITE}/index.html ${SITE}/pelligran-32.png pelligran)

# The unit tests also run on Emscripten's own file system, under node: all
# but those of the PNG files (no libpng here: the pc tests' snapshots and
# Print Screen's pictures) and of the soak (inotify).
# The core is built again for them with exceptions caught, as the headless
# device ends a run by throwing.
set(GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's sources, built here with Emscripten")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${GTEST_SOURCE_DIR} googletest EXCLUDE_FROM_ALL)
file(GLOB WEB_TEST_SOURCES CONFIGURE_DEPENDS tests/*_tests.cpp)
list(REMOVE_ITEM WEB_TEST_SOURCES ${PROJECT_SOURCE_DIR}/tests/pc_tests.cpp ${PROJECT_SOURCE_DIR}/tests/soak_tests.cpp
    ${PROJECT_SOURCE_DIR}/tests/screenshot_tests.cpp)
add_library(pelligran_test_core STATIC ${WEB_CORE_SOURCES} ${FONT_TABLES}
    src/devices/headless/headless_device.cpp src/devices/headless/key_script.cpp
    src/program/options.cpp src/program/key_recording.cpp)
target_include_directories(pelligran_test_core PUBLIC src)
target_compile_options(pelligran_test_core PUBLIC -fexceptions)
target_link_options(pelligran_test_core PUBLIC -fexceptions)
add_executable(pelligran_tests ${WEB_TEST_SOURCES} tests/web/shell_umask.cpp)
target_link_libraries(pelligran_tests PRIVATE pelligran_test_core gtest_main)
# The key scripts the tests read are put at the same path inside.
target_link_options(pelligran_tests PRIVATE -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH -sEXIT_RUNTIME
    "SHELL:--embed-file ${PROJECT_SOURCE_DIR}/tests/scripts@${PROJECT_SOURCE_DIR}/tests/scripts")

# Pipes, file size limits, processes and users are not in Emscripten's
# file system, and its readlink gives a link's target made absolute.
set(TESTS_NEEDING_THE_KERNEL
    BoardFile.ReadRefusesAnythingButASavedBoardAndLeavesTheCells
    BoardFile.SaveRefusesATargetThatIsNoRegularFileAndCreatesNothing
    BoardFile.FailedWriteLeavesTheOldFileByteForByteAndNoTemporaryFile
    BoardFile.SaveReplacesTheFileALinkPointsTo
    BoardFile.SaveRefusesAFileThePlayerCannotWrite
    SavePrompt.RefusedFileLeavesBoardAndScreenButThePromptAndName)
list(JOIN TESTS_NEEDING_THE_KERNEL ":" KERNEL_FILTER)
enable_testing()
add_test(NAME unit_tests_under_node
    COMMAND node --no-experimental-fetch $<TARGET_FILE:pelligran_tests> --gtest_filter=-${KERNEL_FILTER})
