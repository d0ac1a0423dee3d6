# Splits the asset pack into the browser's data packages, every file into exactly one:
#   cjk   the Chinese font, wanted only when the language is Chinese;
#   core  what the loading and welcome screens open, loaded before the game starts;
#   late  the rest (the map, the play screen, the levels, the sounds), loaded in the background.
#
#   cmake -DPACK=DIR -DOUT=DIR -P SplitPack.cmake
#
# OUT/core, OUT/late and OUT/cjk hold links to the pack's files at their paths in the pack.

if(NOT PACK OR NOT OUT)
    message(FATAL_ERROR "usage: cmake -DPACK=DIR -DOUT=DIR -P SplitPack.cmake")
endif()

# Later screens' folders and files, and the few files in them that the first screens open: the
# map's description, the welcome screen's bats, and the dialogs the loading screen warms (the
# level's prepare, unlock and rate dialogs, the result and more-cards dialogs). The browser test
# fails on any picture that was missing when asked for, so a screen that starts to open more
# early files shows up there.
set(LATE "^(sound|map|level|effect|game)/" "^contact_sheet\\.png$" "^cards\\.(png|plist)$")
set(EARLY
    "^map/(map\\.json|[a-z_]+\\.csb|lock_big\\.png|prepare_bk\\.png|rate_bk\\.png)$"
    "^map/(star_null|unlock_bk)\\.png$" "^effect/bat/" "^effect/gold\\.png$"
    "^game/(game_result|game_result_bk|more_card_bk|more_cards)\\.")
set(CJK "^fonts/FZCuYuan-M03S\\.ttf$")

get_filename_component(PACK ${PACK} ABSOLUTE)
get_filename_component(OUT ${OUT} ABSOLUTE)
file(REMOVE_RECURSE ${OUT}/core ${OUT}/late ${OUT}/cjk)
file(MAKE_DIRECTORY ${OUT}/core ${OUT}/late ${OUT}/cjk)
file(GLOB_RECURSE files RELATIVE ${PACK} ${PACK}/*)

function(matches_any name out)
    set(hit FALSE)
    foreach(re ${ARGN})
        if(name MATCHES "${re}")
            set(hit TRUE)
        endif()
    endforeach()
    set(${out} ${hit} PARENT_SCOPE)
endfunction()

foreach(f ${files})
    if(f STREQUAL ".complete")
        continue()
    endif()
    matches_any("${f}" is_cjk ${CJK})
    matches_any("${f}" is_late ${LATE})
    matches_any("${f}" is_early ${EARLY})
    if(is_cjk)
        set(part cjk)
    elseif(is_late AND NOT is_early)
        set(part late)
    else()
        set(part core)
    endif()
    get_filename_component(dir ${OUT}/${part}/${f} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK ${PACK}/${f} ${OUT}/${part}/${f} COPY_ON_ERROR)
endforeach()
