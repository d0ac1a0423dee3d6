# Installing the game and packaging it for Debian.
#
# `cmake --install build --prefix P` puts the program in P/bin/moonfold and the asset pack in
# P/share/moonfold. Installed under /usr (the Debian package), the program is a game:
# /usr/games/moonfold, with its pack in /usr/share/games/moonfold. The program looks for its
# pack relative to its own folder in both layouts, then in the data dir it was configured for;
# never in the build tree. The menu entry, icons, AppStream metainfo, manual page and
# copyright go to their usual places under share/ in both layouts.
#
# The layout is chosen when installing, from the prefix installed to, so that one build serves
# both `cmake --install` and CPack (which installs under /usr).

include(GNUInstallDirs)

set(MOONFOLD_APPSTREAM_ID org.moonfold.Moonfold)
set(MOONFOLD_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

# The data dir of the prefix configured now: the program's last place to look for its pack.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(MOONFOLD_DATA_DIR ${CMAKE_INSTALL_PREFIX}/share/games/moonfold)
else()
    set(MOONFOLD_DATA_DIR ${CMAKE_INSTALL_FULL_DATADIR}/moonfold)
endif()
target_compile_definitions(moonfold PRIVATE MOONFOLD_DATA_DIR="${MOONFOLD_DATA_DIR}")
if(MOONFOLD_PREBUILT_ASSETS)
    target_compile_definitions(moonfold PRIVATE
                               MOONFOLD_BORROWED_ASSETS="${MOONFOLD_PREBUILT_ASSETS}")
endif()

install(CODE [[
    if(CMAKE_INSTALL_PREFIX MATCHES "(^|/)usr/?$")
        set(MOONFOLD_BINDIR games)
        set(MOONFOLD_PACKDIR share/games/moonfold)
    else()
        set(MOONFOLD_BINDIR bin)
        set(MOONFOLD_PACKDIR share/moonfold)
    endif()
]])

install(TARGETS moonfold RUNTIME DESTINATION "\${MOONFOLD_BINDIR}")
# The pack without the build's completion stamp and the contact sheet (a picture for the
# pack's makers, not for the game).
install(DIRECTORY ${MOONFOLD_ASSET_DIR}/ DESTINATION "\${MOONFOLD_PACKDIR}"
        PATTERN ".complete" EXCLUDE
        PATTERN "contact_sheet.png" EXCLUDE)

install(FILES ${MOONFOLD_PACKAGING_DIR}/${MOONFOLD_APPSTREAM_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 48 128 256)
    install(FILES ${MOONFOLD_ASSET_DIR}/icons/moonfold-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${MOONFOLD_APPSTREAM_ID}.png)
endforeach()

# Files with the version in them, and the compressed ones Debian asks for.
set(MOONFOLD_PACKAGING_OUT ${PROJECT_BINARY_DIR}/packaging)
configure_file(${MOONFOLD_PACKAGING_DIR}/${MOONFOLD_APPSTREAM_ID}.metainfo.xml
               ${MOONFOLD_PACKAGING_OUT}/${MOONFOLD_APPSTREAM_ID}.metainfo.xml @ONLY)
configure_file(${MOONFOLD_PACKAGING_DIR}/moonfold.6 ${MOONFOLD_PACKAGING_OUT}/moonfold.6 @ONLY)
configure_file(${MOONFOLD_PACKAGING_DIR}/changelog ${MOONFOLD_PACKAGING_OUT}/changelog @ONLY)
find_program(GZIP_PROGRAM gzip REQUIRED)
foreach(file moonfold.6 changelog)
    # -n: no name or time stamp inside, so the package is the same bytes on every build.
    add_custom_command(
        OUTPUT ${MOONFOLD_PACKAGING_OUT}/${file}.gz
        COMMAND ${GZIP_PROGRAM} -9nf -k ${MOONFOLD_PACKAGING_OUT}/${file}
        DEPENDS ${MOONFOLD_PACKAGING_OUT}/${file}
        VERBATIM)
endforeach()
add_custom_target(packaging_files ALL
                  DEPENDS ${MOONFOLD_PACKAGING_OUT}/moonfold.6.gz
                          ${MOONFOLD_PACKAGING_OUT}/changelog.gz)

install(FILES ${MOONFOLD_PACKAGING_OUT}/${MOONFOLD_APPSTREAM_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${MOONFOLD_PACKAGING_OUT}/moonfold.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${MOONFOLD_PACKAGING_DIR}/copyright ${MOONFOLD_PACKAGING_OUT}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/moonfold)

# The Debian package: `cpack --config build/CPackConfig.cmake` (./moonfold.sh package) writes
# build/moonfold_VERSION_ARCH.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME moonfold)
set(CPACK_PACKAGE_VENDOR "Moonfold developers")
set(CPACK_PACKAGE_CONTACT "Moonfold developers <moonfold@moonfold.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "level-based solitaire card game under a moonlit sky")
set(CPACK_PACKAGE_DESCRIPTION
    "Moonfold is a solitaire card game of 900 levels laid out on a moonlit map.
Tap a free card that is one above or one below the top card of the waste
pile, and clear the table before the deck runs out. Obstacles, sword cards,
tools, combos, gold and stars; progress is saved as you play.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_BINARY_DIR})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://moonfold.org/")
set(CPACK_DEBIAN_PACKAGE_RELEASE "")
include(CPack)
