#!/usr/bin/env bash
# Set-up, build and run for Moonfold. Every command installs what is missing first and does
# only what is left to do.
#
#   ./moonfold.sh play [OPTIONS]   build, make the asset pack and open the game
#   ./moonfold.sh test             build and run every test headless
#   ./moonfold.sh sanitize         build and run every test under ASan and UBSan
#   ./moonfold.sh tsan             build and run the log, storage, hint and daily tests under ThreadSanitizer
#   ./moonfold.sh release [clang]  build every target optimised (g++, or clang), tests not run
#   ./moonfold.sh bench            build and run the benchmarks
#   ./moonfold.sh package          build build/moonfold_VERSION_ARCH.deb and check it
#   ./moonfold.sh fuzz [T] [S]     build the fuzz targets and run target T (default all) S seconds
#   ./moonfold.sh web              build the browser version into build-web/
#   ./moonfold.sh web-serve [PORT] build it and serve it on 127.0.0.1
#   ./moonfold.sh web-test         build it and play it in headless Chromium
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "$here"

packages=(
    build-essential cmake ninja-build pkg-config git
    libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
    rapidjson-dev libsqlite3-dev libsigc++-3.0-dev libcairo2-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    lame fonts-dejavu-core fonts-freefont-ttf fonts-wqy-microhei
    clang-14 libclang-rt-14-dev
    dpkg-dev file desktop-file-utils appstream lintian
)

# The browser build's tools: emscripten, the unpacker and SQLite's generator (tclsh),
# and Chromium for its test.
web_packages=(emscripten chromium tcl xz-utils)
# The test's browser driver, from npm, at a fixed version.
puppeteer_version=25.16.0

install_missing() {  # install_missing [PACKAGE...] (default: the desktop's packages)
    local wanted=("$@")
    [ ${#wanted[@]} -eq 0 ] && wanted=("${packages[@]}")
    local missing=()
    for p in "${wanted[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing: ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq
        apt-get install -y -qq --no-install-recommends "${missing[@]}"
    else
        echo "Missing packages. Install them with:"
        echo "  sudo apt-get install -y ${missing[*]}"
        exit 1
    fi
}

jobs=${MOONFOLD_JOBS:-$(nproc 2>/dev/null || echo 2)}
werror=OFF
if [ "${CI:-}" = "true" ]; then
    werror=ON
fi

configure() {  # configure DIR [extra cmake args]
    local dir=$1
    shift
    if [ ! -f "$dir/build.ninja" ]; then
        cmake -S . -B "$dir" -G Ninja -DMOONFOLD_WERROR=$werror "$@"
    else
        cmake "$dir" -DMOONFOLD_WERROR=$werror "$@" >/dev/null
    fi
}

configure_asan() {
    # This build makes its own pack: the generator tests compare the pack with what the
    # generator of the same build writes. Its code carries the fuzzer's coverage too, so that
    # the fuzz targets are built here without compiling everything again.
    configure build-asan -DMOONFOLD_SANITIZE=ON -DMOONFOLD_FUZZ=ON -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DMOONFOLD_BENCH=OFF
}

run_tests() {  # run_tests DIR
    # Every test runs headless: no window, no sound card.
    SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
        ctest --test-dir "$1" --output-on-failure -j "$jobs" --timeout 600
}

# The libraries built for the browser, the test's browser driver and the private apt lists live
# outside the tree, so that a fresh clone or a cleaned build-web/ does not build them again.
web_cache=${MOONFOLD_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/moonfold-web}

build_web() {
    install_missing "${packages[@]}" "${web_packages[@]}"
    # The asset pack comes from the desktop build: the same bytes from every compiler.
    configure build
    cmake --build build -j "$jobs" --target assets
    export NODE_PATH=/usr/share/nodejs
    local prefix
    prefix=$(MOONFOLD_JOBS=$jobs tools/web/build-deps.sh "$web_cache" | tail -n 1)
    export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig"
    if [ ! -f build-web/build.ninja ] || ! grep -qF "$prefix" build-web/CMakeCache.txt; then
        rm -rf build-web
        emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DMOONFOLD_WERROR=$werror -DMOONFOLD_PREBUILT_ASSETS="$here/build/assets" \
            -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
            -DRapidJSON_DIR="$prefix/share/cmake/RapidJSON" >/dev/null
    fi
    cmake --build build-web -j "$jobs"
}

install_puppeteer() {
    local dir="$web_cache/node-$puppeteer_version"
    if [ ! -f "$dir/node_modules/puppeteer-core/package.json" ]; then
        mkdir -p "$dir"
        # Only the driver: it uses the Chromium installed above and downloads no browser.
        (cd "$dir" && npm install --no-audit --no-fund --silent --no-save \
            "puppeteer-core@$puppeteer_version")
    fi
    echo "$dir/node_modules"
}

cmd=${1:-play}
[ $# -gt 0 ] && shift

case "$cmd" in
    play)
        install_missing
        configure build
        cmake --build build -j "$jobs" --target moonfold assets
        exec ./build/moonfold "$@"
        ;;
    test)
        install_missing
        configure build
        cmake --build build -j "$jobs"
        run_tests build
        ;;
    sanitize)
        install_missing
        configure_asan
        # The generator itself runs without leak checks: it is a build step, not a test.
        ASAN_OPTIONS=detect_leaks=0 cmake --build build-asan -j "$jobs"
        # intercept_tls_get_addr=0: the leak checker does not track the thread-local blocks of
        # libraries loaded at run time. With it on, it misreads the GL driver's blocks at exit
        # and its own tracer crashes after the tests have passed.
        ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 \
            UBSAN_OPTIONS=print_stacktrace=1 \
            LSAN_OPTIONS=suppressions="$here/tests/lsan.supp" run_tests build-asan
        ;;
    tsan)
        install_missing
        # The store checkpoints its log on a thread of its own, the hints ask the solver on one,
        # the daily deals are made on threads of their own, and all of them log: their tests and
        # the log's, and only they (the killed-writer test forks, which the thread checker
        # cannot follow).
        # The hint tests deal levels of the asset pack: the default build's when it has one.
        pack=()
        if [ -f "$here/build/assets/configs/lang-en.json" ]; then
            pack=(-DMOONFOLD_PREBUILT_ASSETS="$here/build/assets")
        fi
        configure build-tsan -DMOONFOLD_TSAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DMOONFOLD_BENCH=OFF \
            -DMOONFOLD_TEST_DEPS=OFF "${pack[@]}"
        cmake --build build-tsan -j "$jobs" --target test_engine test_progress test_solver test_daily assets
        TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
            SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
            ctest --test-dir build-tsan --output-on-failure -j "$jobs" --timeout 600 \
            -R '^(Log|LocalStorageTest|UserDataTest|LevelStorage|HintService|DailyDeals)\.'
        ;;
    release)
        install_missing
        # g++ warns from its optimiser (flow-based warnings change with the level), so warnings
        # are checked in an optimised build too; clang's come from its front end alone. The
        # pack of the default build stands in, the tests run in the other builds.
        dir=build-release compilers=()
        if [ "${1:-}" = "clang" ]; then
            dir=build-release-clang
            compilers=(-DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14)
        fi
        configure "$dir" -DCMAKE_BUILD_TYPE=Release -DMOONFOLD_TEST_DEPS=OFF \
            -DMOONFOLD_PREBUILT_ASSETS="$here/build/assets" "${compilers[@]}"
        cmake --build "$dir" -j "$jobs"
        ;;
    bench)
        install_missing
        configure build
        cmake --build build -j "$jobs"
        # Every benchmark and measurement, ending with the table of figures and targets
        # (also written to build/bench-report.txt).
        SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy bench/report.sh build
        ;;
    package)
        install_missing
        configure build
        cmake --build build -j "$jobs"
        (cd build && cpack -G DEB)
        deb=$(ls -t build/moonfold_*.deb | head -n 1)
        echo "== lintian $deb"
        lintian --fail-on error --tag-display-limit 0 "$deb"
        # The metainfo's screenshots, made by the headless back-end, for the project's site.
        mkdir -p build/screenshots
        tmp=$(mktemp -d)
        (cd build && ./moonfold --headless --data-dir "$tmp" --script ../packaging/screenshots.txt &&
            ./moonfold --headless --data-dir "$tmp" --level 0 --screenshot screenshots/play.png \
            ) >/dev/null 2>&1
        rm -rf "$tmp"
        echo "== $deb and build/screenshots/ (welcome, map, play)"
        ;;
    fuzz)
        install_missing
        configure build
        cmake --build build -j "$jobs" --target assets
        configure_asan
        ASAN_OPTIONS=detect_leaks=0 cmake --build build-asan -j "$jobs" --target fuzz
        exec fuzz/run.sh build-asan build/assets "${1:-all}" "${2:-60}"
        ;;
    web)
        build_web
        echo "The page is build-web/moonfold.html; ./moonfold.sh web-serve serves it."
        ;;
    web-serve)
        build_web
        exec node tools/web/serve.cjs build-web "${1:-8080}"
        ;;
    web-test)
        build_web
        modules=$(install_puppeteer)
        # The desktop program draws the reference pictures.
        cmake --build build -j "$jobs" --target moonfold
        NODE_PATH="$modules" node tests/web/browser_test.cjs --site build-web \
            --desktop build/moonfold --out build-web/browser-test
        ;;
    *)
        echo "usage: ./moonfold.sh play|test|sanitize|tsan|release|bench|package|fuzz|web|web-serve|web-test [options]" >&2
        exit 2
        ;;
esac
