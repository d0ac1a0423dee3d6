#!/usr/bin/env bash
# Builds the C libraries the browser build links (SDL2, SDL2_image, SDL2_ttf with FreeType,
# SDL2_mixer, SQLite and libsigc++) with emscripten, from Debian's source packages.
#
#   tools/web/build-deps.sh CACHE_DIR
#
# The sources come through a private apt configuration inside CACHE_DIR, so the machine's own
# apt sources stay as they are. Each library is installed into CACHE_DIR/prefix-KEY, where KEY
# changes with the source versions, the compiler and this script; a finished prefix is reused
# as it is. Prints the prefix on the last line of its output.
set -euo pipefail

cache=$(mkdir -p "$1" && cd "$1" && pwd)
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
jobs=${MOONFOLD_JOBS:-$(nproc 2>/dev/null || echo 2)}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

# Source packages and the suite that still serves each one's files.
packages=(
    "bookworm libsdl2"
    "bookworm libsdl2-image"
    "bookworm libsdl2-ttf"
    "bookworm freetype"
    "bookworm libsdl2-mixer"
    "bookworm sqlite3"
    "trixie libsigc++-3.0"
)

# --- A private apt: its own source list, lists and download cache -----------------------------
aptdir="$cache/apt"
mkdir -p "$aptdir/parts" "$aptdir/lists/partial" "$aptdir/cache/archives/partial" "$aptdir/src"
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
: >"$aptdir/sources.list.new"
for suite in bookworm trixie; do
    echo "deb-src [signed-by=$keyring] http://deb.debian.org/debian $suite main" \
        >>"$aptdir/sources.list.new"
done
mv "$aptdir/sources.list.new" "$aptdir/sources.list"
apt_opts=(
    -o "Dir::Etc::SourceList=$aptdir/sources.list" -o "Dir::Etc::SourceParts=$aptdir/parts"
    -o "Dir::State::Lists=$aptdir/lists" -o "Dir::Cache=$aptdir/cache"
    -o "Debug::NoLocking=1" -o "APT::Sandbox::User=root"
)
# The lists are fetched again once a day at most.
if [ -z "$(find "$aptdir/lists" -maxdepth 1 -name '*Sources*' -mtime -1 2>/dev/null)" ]; then
    apt-get "${apt_opts[@]}" -qq update
fi

# The version of a source package in a suite, from the private lists.
version_of() {  # version_of SUITE PACKAGE
    local lists
    lists=$(find "$aptdir/lists" -maxdepth 1 -name "*_dists_${1}_main_source_Sources*")
    /usr/lib/apt/apt-helper cat-file $lists |
        awk -v p="$2" '$1 == "Package:" { hit = ($2 == p) } hit && !done && $1 == "Version:" { print $2; done = 1 }' 
}

# Raise when the way the libraries are built changes: a new key builds them all again.
recipe=1
key_text="recipe $recipe emcc $(emcc --version | sed -n 1p)"
key_text+=" rapidjson=$(dpkg-query -W -f='${Version}' rapidjson-dev)"
for entry in "${packages[@]}"; do
    read -r suite name <<<"$entry"
    v=$(version_of "$suite" "$name")
    if [ -z "$v" ]; then
        echo "build-deps: no source package $name in $suite" >&2
        exit 1
    fi
    key_text+=" $name=$v"
done
key=$(echo "$key_text" | sha256sum | cut -c1-12)
prefix="$cache/prefix-$key"
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

# --- Sources --------------------------------------------------------------------------------
# Only the upstream tarball is needed: the Debian packaging files are not used, and some suites
# no longer serve them.
src="$cache/src-$key"
rm -rf "$src" "$prefix"
mkdir -p "$src" "$prefix"
fetch_orig() {  # fetch_orig SUITE PACKAGE -> prints the unpacked folder
    local suite=$1 name=$2 v upstream
    v=$(version_of "$suite" "$name")
    upstream=${v#*:}
    upstream=${upstream%-*}
    local tarball
    tarball=$(ls "$aptdir/src/${name}_${upstream}.orig.tar."* 2>/dev/null | head -1 || true)
    if [ -z "$tarball" ]; then
        # apt-get source fetches the package's files one by one and keeps each that arrives
        # whole and matching its checksum; a later file's 404 does not undo the tarball.
        (cd "$aptdir/src" && apt-get "${apt_opts[@]}" -qq source --download-only \
            "$name/$suite" >/dev/null 2>&1 || true)
        tarball=$(ls "$aptdir/src/${name}_${upstream}.orig.tar."* 2>/dev/null | head -1 || true)
    fi
    if [ -z "$tarball" ]; then
        echo "build-deps: the source of $name $v could not be fetched" >&2
        exit 1
    fi
    mkdir -p "$src/$name"
    tar -xf "$tarball" -C "$src/$name" --strip-components=1
    echo "$src/$name"
}

emcmake_build() {  # emcmake_build SOURCE_DIR [cmake args]
    local dir=$1
    shift
    emcmake cmake -S "$dir" -B "$dir/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
        -DCMAKE_PREFIX_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$dir/configure.log" 2>&1 ||
        { tail -40 "$dir/configure.log" >&2; exit 1; }
    cmake --build "$dir/build" -j "$jobs" >"$dir/build.log" 2>&1 ||
        { tail -40 "$dir/build.log" >&2; exit 1; }
    cmake --install "$dir/build" >/dev/null
}

echo "build-deps: building the libraries into $prefix" >&2
d=$(fetch_orig bookworm libsdl2)
emcmake_build "$d" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF \
    -DSDL_THREADS=OFF

d=$(fetch_orig bookworm freetype)
emcmake_build "$d" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON

d=$(fetch_orig bookworm libsdl2-image)
emcmake_build "$d" -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
    -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_AVIF=OFF \
    -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_SVG=OFF \
    -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF -DSDL2IMAGE_LBM=OFF \
    -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF \
    -DSDL2IMAGE_GIF=OFF

d=$(fetch_orig bookworm libsdl2-ttf)
emcmake_build "$d" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF

d=$(fetch_orig bookworm libsdl2-mixer)
emcmake_build "$d" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
    -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
    -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON \
    -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_WAVE=ON

d=$(fetch_orig trixie libsigc++-3.0)
emcmake_build "$d" -DSIGCXX_DISABLE_DEPRECATED=ON

# SQLite's single-file form is made from its tree by its own build (with tclsh), then compiled
# alone. The browser has one process and no threads; the exclusive lock mode lets the
# write-ahead log keep its index in memory instead of in shared memory.
d=$(fetch_orig bookworm sqlite3)
(cd "$d" && ./configure --quiet >"$d/configure.log" 2>&1 && make -j "$jobs" sqlite3.c \
    >"$d/build.log" 2>&1) || { tail -40 "$d/build.log" >&2; exit 1; }
mkdir -p "$prefix/include" "$prefix/lib"
emcc -O2 -c "$d/sqlite3.c" -o "$d/sqlite3.o" -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
    -DSQLITE_DEFAULT_LOCKING_MODE=1
emar rcs "$prefix/lib/libsqlite3.a" "$d/sqlite3.o"
cp "$d/sqlite3.h" "$d/sqlite3ext.h" "$prefix/include/"

# RapidJSON is headers only: the Debian package's copy, with a package description that points
# into the prefix (the system one would add the host's /usr/include).
cp -r /usr/include/rapidjson "$prefix/include/"
mkdir -p "$prefix/share/cmake/RapidJSON"
echo 'set(RAPIDJSON_INCLUDE_DIRS "${CMAKE_CURRENT_LIST_DIR}/../../../include")' \
    >"$prefix/share/cmake/RapidJSON/RapidJSONConfig.cmake"

# Package descriptions for the SDL add-on libraries (their builds write one only for a shared
# library), and every description relative to its own place, so that a prefix can be moved.
pc="$prefix/lib/pkgconfig"
write_pc() {  # write_pc NAME VERSION LIBRARY PRIVATE_REQUIRES
    cat >"$pc/$1.pc" <<PC
prefix=\${pcfiledir}/../..
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: $1
Description: $1 built for the browser
Version: $2
Requires: sdl2
Requires.private: $4
Libs: -L\${libdir} -l$3
Cflags: -I\${includedir}/SDL2
PC
}
write_pc SDL2_image "$(version_of bookworm libsdl2-image | sed 's/+.*//')" SDL2_image ""
write_pc SDL2_ttf "$(version_of bookworm libsdl2-ttf | sed 's/+.*//')" SDL2_ttf freetype2
write_pc SDL2_mixer "$(version_of bookworm libsdl2-mixer | sed 's/+.*//')" SDL2_mixer ""
sed -i 's|^prefix=.*|prefix=${pcfiledir}/../..|' "$pc"/*.pc

rm -rf "$src"
touch "$prefix/.complete"
echo "$prefix"
