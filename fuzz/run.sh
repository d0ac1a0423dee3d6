#!/usr/bin/env bash
# Runs the fuzz targets of a build over seed corpora made from the asset pack.
#
#   fuzz/run.sh BUILD_DIR ASSETS_DIR [TARGET|all] [SECONDS]
#
# Each target runs for SECONDS (default 60), as many at once as there are cores. New inputs
# that reach new code are kept in BUILD_DIR/fuzz/corpus/TARGET for the next run; a crash is
# written to BUILD_DIR/fuzz/findings/ and the run fails, naming the file that replays it
# (`BUILD_DIR/fuzz/fuzz_TARGET FILE`).
set -euo pipefail

build=$1
assets=$2
only=${3:-all}
seconds=${4:-60}
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$build/fuzz"
targets=(level records swords stats map layout sheet bmfont particles texts aliases script store)

# seeds TARGET DIR: copies what the asset pack holds for a target into DIR.
seeds() {
    local t=$1 dir=$2
    mkdir -p "$dir"
    case "$t" in
        level) cp "$assets"/level/level_a_{1,2,3,10,50,100,500,899}.json "$dir"/ ;;
        records)
            printf '%s' '{"lvls":[{"score":0,"stat":2}]}' >"$dir/default"
            printf '%s' '{"lvls":[{"score":120,"stat":6},{"score":80,"stat":4},{"score":0,"stat":2}],"v":1}' >"$dir/three"
            ;;
        stats)
            printf '%s' '{"games":3,"wins":2,"streak":1,"bestStreak":2,"goldEarned":40,"goldSpent":50,"cardsPlayed":61,"combos":2,"bestCombo":7,"levels":{"0":{"plays":2,"wins":1,"bestScore":1500,"bestStars":3,"fewestLeft":0,"hints":1},"9":{"plays":1,"wins":1,"bestScore":700,"bestStars":1,"fewestLeft":2,"hints":0}}}' >"$dir/two"
            printf '' >"$dir/none"
            ;;
        swords)
            printf '3 4 17' >"$dir/three"
            printf '' >"$dir/none"
            ;;
        map) cp "$assets/map/map.json" "$dir"/ ;;
        layout) find "$assets" -name '*.csb' -exec cp {} "$dir"/ \; ;;
        sheet) grep -l '"moonfold-sheet-1"' -r "$assets" --include='*.plist' | xargs -I{} cp {} "$dir"/ ;;
        bmfont) find "$assets" -name '*.fnt' -exec cp {} "$dir"/ \; ;;
        particles)
            grep -l '"moonfold-particle-1"' -r "$assets" --include='*.plist' |
                xargs -I{} cp {} "$dir"/
            ;;
        texts) cp "$assets"/configs/lang-*.json "$dir"/ ;;
        aliases) cp "$assets/fonts/aliases.json" "$dir"/ ;;
        script) cp "$here"/tests/data/replay/*.txt "$dir"/ ;;
        store) "$out/make_store_seeds" "$dir" ;;
    esac
}

run_one() {
    local t=$1
    local corpus="$out/corpus/$t" seed="$out/seeds/$t"
    rm -rf "$seed"
    seeds "$t" "$seed"
    mkdir -p "$corpus" "$out/findings" "$out/logs"
    # Leak checks are off: the engine's caches live until exit by design.
    if "$out/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -detect_leaks=0 -artifact_prefix="$out/findings/$t-" "$corpus" "$seed" \
        >"$out/logs/$t.log" 2>&1; then
        echo "fuzz $t: $(grep -o 'Done [0-9]* runs' "$out/logs/$t.log" | tail -1), no fault"
    else
        echo "fuzz $t: FAULT, see $out/logs/$t.log and $out/findings/$t-*"
        tail -40 "$out/logs/$t.log"
        return 1
    fi
}

if [ "$only" != all ]; then
    targets=("$only")
fi
jobs=$(nproc 2>/dev/null || echo 2)
pids=()
failed=0
for t in "${targets[@]}"; do
    if [ ! -x "$out/fuzz_$t" ]; then
        echo "fuzz: no target '$t' (one of: level records swords stats map layout sheet bmfont" \
            "particles texts aliases script store)" >&2
        exit 2
    fi
    run_one "$t" &
    pids+=($!)
    # As many at once as there are cores.
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
        wait -n || failed=1
    done
done
while [ "$(jobs -rp | wc -l)" -gt 0 ]; do
    wait -n || failed=1
done
exit $failed
