# Fails when a file includes a header from a folder above its own in the layer order.
#
#   cmake -DSOURCE_DIR=<root> -DGAME_LAYERS=<a|b|...> -DENGINE_LAYERS=<a|b,c|...>
#         -P CheckLayers.cmake
#
# Layers are listed lowest first, separated by "|"; folders joined by "," share one layer. The
# engine lies below every game folder and may include nothing of the game; engine/backend lies
# above the rest of the engine. A test folder tests/<name> stands where <name> stands (tests of
# the engine with the engine's top), tests/support with the engine's top, tools/assetgen with
# the model (its level generator with the solver).
cmake_minimum_required(VERSION 3.20)

string(REPLACE "|" ";" game_layers "${GAME_LAYERS}")
string(REPLACE "|" ";" engine_layers "${ENGINE_LAYERS}")

# Ranks: engine modules from 1, engine/backend next, then the game folders. rank_<kind>_<folder>
# holds a folder's rank and name_<rank> what the messages call it.
set(rank 0)
macro(add_ranks kind prefix layers)
    foreach(layer ${layers})
        math(EXPR rank "${rank} + 1")
        string(REPLACE "," ";" folders "${layer}")
        foreach(folder ${folders})
            set(rank_${kind}_${folder} ${rank})
        endforeach()
        set(name_${rank} "${prefix}${layer}")
    endforeach()
endmacro()
add_ranks(engine "engine/" "${engine_layers}")
add_ranks(engine "engine/" "backend")
set(engine_top ${rank})
add_ranks(game "" "${game_layers}")

# The rank of a path relative to the root ("" when it is not part of the order).
function(rank_of path out)
    set(result "")
    if(path MATCHES "^engine/([^/]+)/")
        if(DEFINED rank_engine_${CMAKE_MATCH_1})
            set(result ${rank_engine_${CMAKE_MATCH_1}})
        endif()
    elseif(path MATCHES "^tests/support/")
        set(result ${engine_top})
    elseif(path MATCHES "^tests/engine/")
        set(result ${engine_top})
    elseif(path MATCHES "^tests/([^/]+)/")
        if(DEFINED rank_game_${CMAKE_MATCH_1})
            set(result ${rank_game_${CMAKE_MATCH_1}})
        endif()
    elseif(path MATCHES "^tools/assetgen/levels/" AND DEFINED rank_game_solver)
        # The level generator rates its candidates with the solver.
        set(result ${rank_game_solver})
    elseif(path MATCHES "^tools/assetgen/" AND DEFINED rank_game_model)
        set(result ${rank_game_model})
    elseif(path MATCHES "^([^/]+)/")
        if(DEFINED rank_game_${CMAKE_MATCH_1})
            set(result ${rank_game_${CMAKE_MATCH_1}})
        endif()
    endif()
    set(${out} "${result}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
list(FILTER files EXCLUDE REGEX "^(build|\\.git)")
list(SORT files)
set(faults 0)
foreach(file ${files})
    rank_of("${file}" own)
    if(own STREQUAL "")
        continue()
    endif()
    file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${includes})
        if(NOT line MATCHES "\"([^\"]+)\"")
            continue()
        endif()
        set(included ${CMAKE_MATCH_1})
        rank_of("${included}" theirs)
        if(NOT theirs STREQUAL "" AND theirs GREATER own)
            message("layering: ${file} includes \"${included}\": ${name_${theirs}} lies above "
                    "${name_${own}}")
            math(EXPR faults "${faults} + 1")
        endif()
    endforeach()
endforeach()

if(faults GREATER 0)
    message(FATAL_ERROR "layering: ${faults} include(s) against the layer order")
endif()
message("layering: ${SOURCE_DIR} follows the layer order")
