# MOONFOLD_SANITIZE=ON builds everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# stopping at the first report.
option(MOONFOLD_SANITIZE "Build with ASan and UBSan" OFF)
if(MOONFOLD_SANITIZE)
    # Debian's RapidJSON does arithmetic on a null pointer inside its parser stack
    # (internal/stack.h), which the pointer-overflow check reports on every parse; the header
    # cannot be exempted on its own, so that one check is off.
    add_compile_options(-fsanitize=address,undefined -fno-sanitize=pointer-overflow
                        -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
option(MOONFOLD_FUZZ "Build the fuzz targets too (clang, with MOONFOLD_SANITIZE)" OFF)
# The fuzz build also gives libFuzzer its coverage of every file; the fuzz programs link the
# fuzzer itself.
if(MOONFOLD_FUZZ)
    if(NOT MOONFOLD_SANITIZE OR NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "MOONFOLD_FUZZ needs clang and MOONFOLD_SANITIZE=ON")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
