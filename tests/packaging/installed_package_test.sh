#!/usr/bin/env bash
# Builds the Debian package, checks it and its desktop files with the validators, unpacks it
# into a fresh folder with dpkg -x and runs the program from there headless, to the map and
# back, with no build tree in reach. Fails on the first fault, saying which.
#   installed_package_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The package and CPack's staging go into a folder of this run's own.
(cd "$build" && cpack -G DEB -B "$work/cpack" -D CPACK_OUTPUT_FILE_PREFIX="$work/cpack" \
    >"$work/cpack.log" 2>&1) ||
    { cat "$work/cpack.log"; fail "cpack could not make the package"; }
deb=$(ls "$work"/cpack/moonfold_*_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no moonfold_VERSION_ARCH.deb was written"
version=$(dpkg-deb -f "$deb" Version)
arch=$(dpkg-deb -f "$deb" Architecture)
[ "$(basename "$deb")" = "moonfold_${version}_${arch}.deb" ] || fail "package named $(basename "$deb")"
dpkg-deb -f "$deb" Depends | grep -q libsdl2-2.0-0 || fail "the dependencies miss SDL2"

lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian reports errors"

root="$work/root"
dpkg -x "$deb" "$root"
program="$root/usr/games/moonfold"
[ -x "$program" ] || fail "no /usr/games/moonfold in the package"
for size in 48 128 256; do
    [ -f "$root/usr/share/icons/hicolor/${size}x${size}/apps/org.moonfold.Moonfold.png" ] ||
        fail "no ${size} px icon"
done
[ -f "$root/usr/share/doc/moonfold/copyright" ] || fail "no copyright file"
grep -q "FZCuYuan-M03S.ttf" "$root/usr/share/doc/moonfold/copyright" ||
    fail "the copyright file does not list the Chinese font"
desktop-file-validate "$root/usr/share/applications/org.moonfold.Moonfold.desktop" ||
    fail "desktop-file-validate"
appstreamcli validate --no-net --explain \
    "$root/usr/share/metainfo/org.moonfold.Moonfold.metainfo.xml" || fail "appstreamcli validate"

# The run: from a folder of its own, with the build folder out of reach by name and no
# variable pointing into it.
run="$work/run"
mkdir -p "$run/data"
cp "$source/tests/packaging/to_the_map_and_back.txt" "$run/script.txt"
(
    cd "$run"
    env -u MOONFOLD_ASSETS SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
        HOME="$run" XDG_DATA_HOME="$run/xdg" \
        "$program" --headless --script script.txt --data-dir "$run/data" >"$run/log.txt" 2>&1
) || { cat "$run/log.txt"; fail "the installed program did not exit cleanly"; }
grep -q "asset pack: $root/usr/share/games/moonfold" "$run/log.txt" ||
    { grep "asset pack" "$run/log.txt" || true; fail "the pack was not the installed one"; }
if grep -q "$build" "$run/log.txt"; then
    fail "the installed program reached into the build folder"
fi
scene() { grep -o '"scene": *"[A-Za-z]*"' "$run/$1" | head -n 1 | sed 's/.*"\([A-Za-z]*\)"$/\1/'; }
[ "$(scene welcome.json)" = "WelcomeScene" ] || fail "the run did not start on the welcome screen"
[ "$(scene map.json)" = "LevelSelect" ] || fail "PLAY did not lead to the map"
[ "$(scene back.json)" = "WelcomeScene" ] || fail "the back key did not lead back"
# A clean exit leaves all progress in data.db alone.
[ -s "$run/data/data.db" ] || fail "no data.db"
[ ! -s "$run/data/data.db-wal" ] || fail "progress left in data.db-wal after a clean exit"
echo "the installed package runs: welcome, map, welcome"
