# One set of warnings for every target of the project. MOONFOLD_WERROR turns them into errors
# (CI sets it).
option(MOONFOLD_WERROR "Treat warnings as errors" OFF)

function(moonfold_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow=local
                                             -Wnon-virtual-dtor -Woverloaded-virtual
                                             -Wno-unused-parameter)
    if(MOONFOLD_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
