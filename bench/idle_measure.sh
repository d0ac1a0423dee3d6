#!/usr/bin/env bash
# Measures the desktop game sitting on an untouched screen (the play screen, the map or the
# welcome screen): the CPU it burns (the whole
# process and its main thread, from /proc/PID/stat and /proc/PID/task/PID/stat) and its
# proportional memory (PSS, from /proc/PID/smaps_rollup), with PSS broken down by mapping.
#
#   bench/idle_measure.sh [--binary PATH] [--level N | --map | --welcome] [--seconds S]
#                         [--settle S] [--x11] [-- GAME OPTIONS]
#
# The game runs in desktop mode with SDL_VIDEODRIVER=offscreen unless --x11 is given (then the
# DISPLAY of the environment is used, e.g. one of Xvfb). SDL_RENDER_DRIVER=software in the
# environment measures the software renderer instead of GL. The play screen is taken as idle
# `--settle` seconds after the game logs the start of play (the deal has ended then and the
# start banner has gone); the map and the welcome screen `--settle` seconds after their first
# frame. Besides the table it prints "figure NAME VALUE" lines for bench/report.sh.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
binary="$here/build/moonfold"
level=0
screen=play
seconds=10
settle=4
x11=0
while [ $# -gt 0 ]; do
    case "$1" in
        --binary) binary="$2"; shift 2 ;;
        --level) level="$2"; shift 2 ;;
        --map) screen=map; shift ;;
        --welcome) screen=welcome; shift ;;
        --) shift; break ;;
        --seconds) seconds="$2"; shift 2 ;;
        --settle) settle="$2"; shift 2 ;;
        --x11) x11=1; shift ;;
        *) echo "idle_measure: unknown option $1" >&2; exit 2 ;;
    esac
done
if [ ! -x "$binary" ]; then
    echo "idle_measure: no game binary at $binary (give --binary)" >&2
    exit 2
fi

work="$(mktemp -d)"
log="$work/game.log"
pid=""
cleanup() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill -TERM "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
# A signal (^C, or the reader of our output going away) ends the run through the EXIT trap, so
# that the game does not outlive the script.
trap 'exit 1' INT TERM PIPE HUP

case "$screen" in
    play) args=(--level "$level"); ready="gameStart leave" ;;
    map) args=(--map); ready="first frame shown" ;;
    welcome) args=(); ready="first frame shown" ;;
esac
if [ "$x11" = 1 ]; then
    env -u SDL_VIDEODRIVER "$binary" "${args[@]}" --data-dir "$work/data" "$@" >"$log" 2>&1 &
else
    SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} \
        "$binary" "${args[@]}" --data-dir "$work/data" "$@" >"$log" 2>&1 &
fi
pid=$!

# Waits for the screen to be ready (on the play screen: the end of the deal), at most 30 s.
for _ in $(seq 300); do
    if grep -q "$ready" "$log" 2>/dev/null; then
        break
    fi
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "idle_measure: the game ended early; its log:" >&2
        cat "$log" >&2
        exit 1
    fi
    sleep 0.1
done
if ! grep -q "$ready" "$log"; then
    echo "idle_measure: the $screen screen was not ready within 30 s" >&2
    exit 1
fi
sleep "$settle"

hz="$(getconf CLK_TCK)"
# utime + stime in clock ticks of a stat file (the command name may hold spaces).
ticks() { sed 's/.*) //' "$1" | awk '{print $12 + $13}'; }
# One line per thread: "name ticks".
threads() {
    for t in /proc/"$pid"/task/*; do
        printf '%s %s\n' "$(tr ' ' '_' <"$t/comm")" "$(ticks "$t/stat")"
    done 2>/dev/null
}

p0="$(ticks /proc/"$pid"/stat)"
m0="$(ticks /proc/"$pid"/task/"$pid"/stat)"
threads >"$work/t0"
start="$(date +%s.%N)"
# PSS once a second over the window: the GL driver's memory rises and falls from frame to frame.
pss_samples=""
for _ in $(seq "$seconds"); do
    sleep 1
    pss_samples="$pss_samples $(awk '/^Pss:/ {print $2}' /proc/"$pid"/smaps_rollup)"
done
p1="$(ticks /proc/"$pid"/stat)"
m1="$(ticks /proc/"$pid"/task/"$pid"/stat)"
threads >"$work/t1"
end="$(date +%s.%N)"

renderer="$(sed -n 's/.*desktop: [0-9x]*, renderer //p' "$log" | head -1)"
echo "moonfold ${args[*]:-(welcome)}: renderer ${renderer:-?}, display $([ "$x11" = 1 ] && echo "x11 ${DISPLAY:-}" || echo offscreen)"
awk -v p0="$p0" -v p1="$p1" -v m0="$m0" -v m1="$m1" -v hz="$hz" -v s="$start" -v e="$end" 'BEGIN {
    wall = e - s
    printf "idle CPU over %.1f s: process %.1f%% of one core, main thread %.1f%%\n",
        wall, (p1 - p0) / hz / wall * 100, (m1 - m0) / hz / wall * 100
    printf "figure idle_cpu_percent %.2f\n", (p1 - p0) / hz / wall * 100
}'
# CPU by thread kind (llvmpipe-0..N summed as llvmpipe-*).
awk -v hz="$hz" -v wall="$(awk -v s="$start" -v e="$end" 'BEGIN {print e - s}')" '
    FNR == NR { before[$1 "#" FNR] = $2; next }
    { name = $1; sub(/-[0-9]+$/, "-*", name); used[name] += $2 - before[$1 "#" FNR] }
    END { for (n in used) if (used[n] > 0) printf "  %-20s %5.1f%%\n", n, used[n] / hz / wall * 100 }
' "$work/t0" "$work/t1" | sort -k2 -rn

echo "$pss_samples" | awk '{
    lo = $1; hi = $1; sum = 0
    for (i = 1; i <= NF; ++i) { sum += $i; if ($i < lo) lo = $i; if ($i > hi) hi = $i }
    printf "PSS over the window: mean %.1f MiB, min %.1f, max %.1f (%d samples)\n",
        sum / NF / 1024, lo / 1024, hi / 1024, NF
}'
echo "figure pss_first_mib $(awk '{printf "%.1f", $1 / 1024}' <<<"$pss_samples")"
echo "figure pss_end_mib $(awk '/^Pss:/ {printf "%.1f", $2 / 1024}' /proc/"$pid"/smaps_rollup)"
echo "at the end:"
grep -E '^(Rss|Pss|Pss_Anon|Pss_File):' /proc/"$pid"/smaps_rollup | awk '{printf "%-10s %7.1f MiB\n", $1, $2 / 1024}'
echo "PSS by mapping (MiB):"
awk '
    /^[0-9a-f]+-[0-9a-f]+ / { name = (NF >= 6) ? $6 : "[anonymous]" }
    /^Pss:/ {
        n = name
        if (n ~ /libLLVM|swrast_dri|gallium|libglapi|libGLX|libGL\.|libEGL|libdrm|libgbm|libz3|libOpenGL/) g = "GL driver (Mesa, LLVM) code and data"
        else if (n ~ /libSDL2/) g = "SDL2 and its image, font and mixer libraries"
        else if (n ~ /\/moonfold$/) g = "the game binary"
        else if (n == "[heap]") g = "[heap] (main malloc arena: ours, SDL, and the GL driver)"
        else if (n == "[anonymous]") g = "anonymous (thread arenas, stacks, big mallocs, GL buffers)"
        else if (n ~ /^\/dev\/|memfd|SYSV|drm/) g = "shared buffers (" n ")"
        else if (n ~ /\.(ttf|ttc|otf)$/) g = "font files"
        else if (n ~ /\[stack/) g = "stacks"
        else g = "other libraries and files"
        pss[g] += $2
        if (n ~ /\//) file[n] += $2
    }
    END {
        for (g in pss) printf "1 %7.1f  %s\n", pss[g] / 1024, g
        for (f in file) if (file[f] >= 512) printf "2 %7.1f  %s\n", file[f] / 1024, f
    }
' /proc/"$pid"/smaps | sort -k1,1n -k2,2rn | awk '
    $1 == 2 && !shown { print "files of 0.5 MiB or more:"; shown = 1 }
    { sub(/^[12] /, "  "); print }'


# The game's own account, logged as it ends: frames drawn and skipped over the whole run, and
# the pixel bytes of its live textures.
kill -TERM "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=""
sed -n 's/^desktop: \([0-9]* frames drawn.*\)/whole run: \1/p' "$log"
sed -n 's/^desktop: texture \(.*\)/  texture \1/p' "$log"
