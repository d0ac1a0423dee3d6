# MOONFOLD_SANITIZE=ON builds everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# stopping at the first report.
option(MOONFOLD_SANITIZE "Build with ASan and UBSan" OFF)
if(MOONFOLD_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
