# One set of warnings for every target of the project. MOONFOLD_WERROR turns them into errors
# (CI sets it).
option(MOONFOLD_WERROR "Treat warnings as errors" OFF)

function(moonfold_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wnon-virtual-dtor
                                             -Woverloaded-virtual -Wno-unused-parameter
                                             $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>
                                             # RapidJSON's member iterators compare both ways
                                             # round, which clang flags under C++20.
                                             $<$<CXX_COMPILER_ID:Clang>:-Wno-ambiguous-reversed-operator>
                                             # g++ 12 (a fault of that compiler) misreads the
                                             # standard library's string concatenation ("k" + s)
                                             # as an overlapping copy.
                                             $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-restrict>)
    if(MOONFOLD_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
