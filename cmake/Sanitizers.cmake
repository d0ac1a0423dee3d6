# MOONFOLD_SANITIZE=ON builds everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# stopping at the first report. MOONFOLD_TSAN=ON builds with ThreadSanitizer instead (the store
# writes its checkpoints on a thread of its own). Both need clang.
option(MOONFOLD_SANITIZE "Build with ASan and UBSan" OFF)
option(MOONFOLD_TSAN "Build with ThreadSanitizer" OFF)
if(MOONFOLD_SANITIZE AND MOONFOLD_TSAN)
    message(FATAL_ERROR "MOONFOLD_SANITIZE and MOONFOLD_TSAN cannot be combined")
endif()
if(MOONFOLD_SANITIZE)
    # Debian's RapidJSON does arithmetic on a null pointer inside its parser stack
    # (internal/stack.h); the ignore list turns that one check off for RapidJSON's headers
    # alone.
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                        -fsanitize-ignorelist=${CMAKE_CURRENT_LIST_DIR}/ubsan-ignore.txt
                        -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
if(MOONFOLD_TSAN)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=thread)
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
