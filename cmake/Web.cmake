# The browser build: the same game, linked by emscripten into a page (moonfold.html), its
# script and WebAssembly module, and the asset pack in three data packages (see
# tools/web/SplitPack.cmake): moonfold-core.data before the game starts, moonfold-late.data in
# the background, moonfold-cjk.data (the Chinese font) before the start when the language is
# Chinese.
# The pack itself is made by a desktop build (MOONFOLD_PREBUILT_ASSETS): it is the same bytes
# from every compiler.

if(NOT MOONFOLD_PREBUILT_ASSETS)
    message(FATAL_ERROR "The browser build packs an asset pack made by a desktop build: "
                        "set MOONFOLD_PREBUILT_ASSETS to its folder")
endif()

set(WEB_DIR ${PROJECT_SOURCE_DIR}/engine/backend/web)

add_executable(moonfold ${PROJECT_SOURCE_DIR}/app/main.cpp)
set_target_properties(moonfold PROPERTIES SUFFIX ".html")
# The libraries are static: SDL2_ttf's FreeType is linked by name here. (Linked as files: emcc
# reads "-lSDL2" as a request for its downloadable SDL port.)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
target_link_libraries(moonfold PRIVATE moonfold_game moonfold_engine_sdl moonfold_engine_headless
                                       PkgConfig::FREETYPE)
# The page puts the pack at /assets.
target_compile_definitions(moonfold PRIVATE MOONFOLD_DATA_DIR="/assets")
target_link_options(
    moonfold
    PRIVATE
    "-sALLOW_MEMORY_GROWTH=1"
    "-sINITIAL_MEMORY=64MB"
    "-sFORCE_FILESYSTEM=1"
    "-lidbfs.js"
    "-sMINIFY_HTML=0"
    # Browsers start audio only after a user gesture: SDL resumes its audio context then.
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${WEB_DIR}/library-funcs.json"
    "-sEXPORTED_RUNTIME_METHODS=['FS','ENV','addRunDependency','removeRunDependency','FS_createPath','FS_createDataFile','FS_createPreloadedFile']"
    "--shell-file=${WEB_DIR}/shell.html"
    "--pre-js=${WEB_DIR}/pre.js")
set_property(
    TARGET moonfold
    APPEND
    PROPERTY LINK_DEPENDS ${WEB_DIR}/shell.html ${WEB_DIR}/pre.js ${WEB_DIR}/library-funcs.json)
moonfold_warnings(moonfold)

# The data packages, made again when the pack changes.
find_program(FILE_PACKAGER file_packager PATHS /usr/share/emscripten/tools
                                               ${EMSCRIPTEN_ROOT_PATH}/tools REQUIRED)
set(PACK_STAMP ${MOONFOLD_PREBUILT_ASSETS}/.complete)
set(SPLIT_DIR ${CMAKE_BINARY_DIR}/pack)
set(DATA_OUTPUTS)
set(PACKAGE_COMMANDS)
foreach(part core late cjk)
    list(APPEND DATA_OUTPUTS ${CMAKE_BINARY_DIR}/moonfold-${part}.data
         ${CMAKE_BINARY_DIR}/moonfold-${part}.js)
    list(
        APPEND
        PACKAGE_COMMANDS
        COMMAND
        ${FILE_PACKAGER}
        moonfold-${part}.data
        --preload
        ${SPLIT_DIR}/${part}@/assets
        --no-node
        --js-output=moonfold-${part}.js)
endforeach()
add_custom_command(
    OUTPUT ${DATA_OUTPUTS}
    COMMAND ${CMAKE_COMMAND} -DPACK=${MOONFOLD_PREBUILT_ASSETS} -DOUT=${SPLIT_DIR} -P
            ${PROJECT_SOURCE_DIR}/tools/web/SplitPack.cmake
    ${PACKAGE_COMMANDS}
    DEPENDS ${PACK_STAMP} ${PROJECT_SOURCE_DIR}/tools/web/SplitPack.cmake
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    COMMENT "Packing the assets into the page's data packages"
    VERBATIM)
add_custom_target(web_data ALL DEPENDS ${DATA_OUTPUTS})
