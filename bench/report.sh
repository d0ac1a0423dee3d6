#!/usr/bin/env bash
# Runs every measurement of the performance targets and writes one table: each figure, a bare
# SDL program's figure where one makes sense, their ratio, the target and whether it is met.
# Where the peer games are installed (Aisleriot's "sol", KPatience's "kpat") their start and
# PSS are measured the same way and shown beside; where not, the table says so.
#
#   bench/report.sh [BUILD_DIR]      (default build/; the table goes to BUILD_DIR/bench-report.txt)
#
# Runs take a few minutes: the play screen is watched for 60 s to take in lightning strikes.
# CPU figures are noisy on a shared machine; the machine's load is printed with the table.
set -uo pipefail
# A program's own output would be fine to lose, not the table: no early exit on a failed run.

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
out="$build/bench-report.txt"
work="$(mktemp -d)"
bare_pid=""
cleanup() {
    if [ -n "$bare_pid" ] && kill -0 "$bare_pid" 2>/dev/null; then
        kill -TERM "$bare_pid" 2>/dev/null || true
        wait "$bare_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM PIPE HUP

export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

# figure NAME FILE: the value of "figure NAME VALUE" in FILE, or "?".
figure() { awk -v n="$1" '$1 == "figure" && $2 == n {v = $3} END {print (v == "" ? "?" : v)}' "$2"; }
# counter BENCHMARK NAME FILE: a counter of a Google Benchmark JSON report, or "?".
counter() {
    awk -v b="\"name\": \"$1" -v c="\"$2\":" '
        index($0, b) { inside = 1 }
        inside && index($0, c) { sub(/.*: /, ""); sub(/,$/, ""); print; exit }
        inside && /^    }/ { inside = 0 }' "$3" | grep . || echo "?"
}
# counter_max PREFIX NAME FILE: the largest value of a counter over the benchmarks whose name
# starts with PREFIX, or "?".
counter_max() {
    awk -v b="\"name\": \"$1" -v c="\"$2\":" '
        index($0, b) { inside = 1 }
        inside && index($0, c) { v = $0; sub(/.*: /, "", v); sub(/,$/, "", v); if (!seen || v + 0 > m) m = v + 0; seen = 1 }
        inside && /^    }/ { inside = 0 }
        END { print (seen ? m : "?") }' "$3"
}
run_bench() {  # run_bench TAG NAME [ARGS]: its output in $work/TAG.txt and $work/TAG.json
    local tag=$1 name=$2
    shift 2
    echo "== $tag"
    "$build/bench/bench_$name" --benchmark_out="$work/$tag.json" --benchmark_out_format=json \
        "$@" 2>/dev/null | tee "$work/$tag.txt" || echo "($tag failed)"
    touch "$work/$tag.json"
}
idle() {  # idle NAME ARGS...: bench/idle_measure.sh's output in $work/idle-NAME.txt
    local name=$1
    shift
    echo "== idle $name"
    "$here/bench/idle_measure.sh" --binary "$build/moonfold" "$@" 2>&1 |
        tee "$work/idle-$name.txt" || echo "(idle $name failed)"
}
# pss_of PID: proportional memory in MiB from smaps_rollup.
pss_of() { awk '/^Pss:/ {printf "%.1f", $2 / 1024}' "/proc/$1/smaps_rollup" 2>/dev/null || echo "?"; }
ticks_of() { sed 's/.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'; }

run_bench start_bench start_bench
idle play --level 899 --seconds 10 --settle 4
idle map --map --seconds 10 --settle 3
idle welcome --welcome --seconds 10 --settle 3
idle play60 --level 899 --seconds 60 --settle 0
run_bench render_bench render_bench
run_bench play_bench play_bench
# The renderer the game picks on a machine without a GPU must meet the frame target too.
SDL_RENDER_DRIVER=software run_bench play_bench_software play_bench
# As in the game, whose loading screen decodes the dialogs' pictures before any dialog opens,
# and with the renderer the game picks here (tens of thousands of frames: on a software GL driver
# the GL run alone takes a quarter of an hour).
dialog_driver="$(sed -n 's/^moonfold.*: renderer \([a-z]*\),.*/\1/p' "$work/idle-play.txt" | head -1)"
MOONFOLD_BENCH_PRELOAD=1 SDL_RENDER_DRIVER="${SDL_RENDER_DRIVER:-$dialog_driver}" \
    run_bench dialog_bench dialog_bench
run_bench map_bench map_bench
run_bench store_bench store_bench --store_calls=20000
run_bench daily_bench daily_bench
SDL_RENDER_DRIVER="${SDL_RENDER_DRIVER:-$dialog_driver}" run_bench screen_change_bench screen_change_bench

# The bare SDL program of the start benchmark, left running: its idle CPU and PSS.
echo "== bare SDL loop"
"$build/bench/bench_start_bench" --bare-child 2>/dev/null &
bare_pid=$!
sleep 5
bare_pss="$(pss_of "$bare_pid")"
t0="$(ticks_of "$bare_pid")"
sleep 10
t1="$(ticks_of "$bare_pid")"
bare_cpu="$(awk -v a="$t0" -v b="$t1" -v hz="$(getconf CLK_TCK)" 'BEGIN {printf "%.2f", (b - a) / hz / 10 * 100}')"
kill -TERM "$bare_pid" 2>/dev/null
wait "$bare_pid" 2>/dev/null
bare_pid=""

# A peer: its PSS 5 s after exec, and exec to its first window mapped when xdotool can tell.
peer() {  # peer COMMAND: "START_MS PSS_MIB", or "not installed"
    local cmd=$1
    if ! command -v "$cmd" >/dev/null 2>&1; then
        echo "not installed"
        return
    fi
    local t0 start="?" pid
    t0="$(date +%s%N)"
    "$cmd" >/dev/null 2>&1 &
    pid=$!
    if command -v xdotool >/dev/null 2>&1 && [ -n "${DISPLAY:-}" ]; then
        timeout 10 xdotool search --sync --onlyvisible --pid "$pid" >/dev/null 2>&1 &&
            start="$(( ($(date +%s%N) - t0) / 1000000 ))"
    fi
    sleep 5
    local pss
    pss="$(pss_of "$pid")"
    kill -TERM "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    echo "$start $pss"
}
sol="$(peer sol)"
kpat="$(peer kpat)"

start="$(figure start_median_ms "$work/start_bench.txt")"
bare_start="$(figure bare_start_median_ms "$work/start_bench.txt")"
play_max="$(counter BM_FrameDuringPlay max_ms "$work/play_bench.json")"
deal_max="$(counter BM_FrameDuringDeal max_ms "$work/play_bench.json")"
play_max_sw="$(counter BM_FrameDuringPlay max_ms "$work/play_bench_software.json")"
deal_max_sw="$(counter BM_FrameDuringDeal max_ms "$work/play_bench_software.json")"
dialog_max="$(counter BM_SettingsPanelOpenClose cpu_max_ms "$work/dialog_bench.json")"
dialog_cold="$(counter BM_SettingsPanelOpenClose cpu_cold_max_ms "$work/dialog_bench.json")"
more_open="$(counter BM_MoreCardOpenClose cpu_open_max_ms "$work/dialog_bench.json")"
result_open="$(counter BM_MoreCardOpenClose cpu_result_max_ms "$work/dialog_bench.json")"
more_decline="$(counter BM_MoreCardOpenClose cpu_decline_max_ms "$work/dialog_bench.json")"
layout_cold="$(counter_max BM_ModalDialogFromLayout cpu_cold_max_ms "$work/dialog_bench.json")"
layout_max="$(counter_max BM_ModalDialogFromLayout cpu_max_ms "$work/dialog_bench.json")"
map_max="$(figure map_frame_max_ms "$work/map_bench.txt")"
map_fling_max="$(figure map_fling_frame_max_ms "$work/map_bench.txt")"
map_flings="$(figure map_flings_to_900 "$work/map_bench.txt")"
store="$(figure store_loaded_p999_us "$work/store_bench.txt")"
render_rss="$(figure render_peak_rss_mib "$work/render_bench.txt")"
daily_median="$(counter BM_DailyDealsOfAYear median_ms "$work/daily_bench.json")"
daily_worst="$(counter BM_DailyDealsOfAYear worst_ms "$work/daily_bench.json")"
daily_unproven="$(counter BM_DailyDealsOfAYear unproven "$work/daily_bench.json")"
# change NAME: the worst frame of a change of screen, pictures decoded in the background.
change() { counter "BM_ScreenChange/0" "$1_cpu_max_ms" "$work/screen_change_bench.json"; }
change_cold() { counter "BM_ScreenChange/0" "$1_cold_cpu_max_ms" "$work/screen_change_bench.json"; }
change_decodes="$(counter "BM_ScreenChange/0" main_decodes_all "$work/screen_change_bench.json")"
renderer="$(sed -n 's/.*desktop: [0-9x]*, renderer //p;s/^moonfold.*renderer \([a-z]*\),.*/\1/p' "$work/idle-play.txt" | head -1)"

# row NAME VALUE BARE TARGET_OP TARGET UNIT
row() {
    awk -v n="$1" -v v="$2" -v b="$3" -v op="$4" -v t="$5" -v u="$6" 'BEGIN {
        if (v ~ /^[-+0-9.eE]+$/) v = sprintf("%.2f", v)
        if (b ~ /^[-+0-9.eE]+$/) b = sprintf("%.2f", b)
        ratio = (v != "?" && b != "" && b != "?" && b + 0 > 0) ? sprintf("%.2f", v / b) : "-"
        verdict = "?"
        if (op == "-") verdict = "-"
        else if (v != "?") verdict = (op == "<=" ? (v + 0 <= t + 0) : (v + 0 >= t + 0)) ? "met" : "MISSED"
        printf "%-50s %10s %10s %7s %10s  %s\n", n, v " " u, (b == "" ? "-" : b " " u), ratio,
            op " " t, verdict
    }'
}
{
    echo "Moonfold performance ($(date -u +%FT%TZ), $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg))"
    echo "renderer chosen on this machine: ${renderer:-?}; video driver $SDL_VIDEODRIVER"
    printf "%-50s %10s %10s %7s %10s  %s\n" "figure" "moonfold" "bare SDL" "ratio" "target" "verdict"
    row "worst frame, play (main-thread CPU), GL" "$play_max" "" "<=" 4 ms
    row "worst frame, deal (main-thread CPU), GL" "$deal_max" "" "<=" 4 ms
    row "worst frame, play, software renderer" "$play_max_sw" "" "<=" 4 ms
    row "worst frame, deal, software renderer" "$deal_max_sw" "" "<=" 4 ms
    row "worst frame, settings panel open/close" "$dialog_max" "" "<=" 4 ms
    row "worst frame, first settings open (warmed)" "$dialog_cold" "" "<=" 4 ms
    row "worst frame, five-more-cards dialog open" "$more_open" "" "<=" 4 ms
    row "worst frame, five-more-cards declined" "$more_decline" "" "<=" 4 ms
    row "worst frame, result screen open" "$result_open" "" "<=" 4 ms
    row "worst frame, layout dialogs, first open (warmed)" "$layout_cold" "" "<=" 4 ms
    row "worst frame, layout dialogs, later opens" "$layout_max" "" "<=" 4 ms
    for c in welcome_to_map map_to_level level_to_map result_to_next_level map_to_daily; do
        row "worst frame, ${c//_/ }, first time" "$(change_cold "$c")" "" "<=" 4 ms
        row "worst frame, ${c//_/ }, later" "$(change "$c")" "" "<=" 4 ms
    done
    row "pictures decoded on the main thread, screen changes" "$change_decodes" "" "<=" 0 ""
    row "worst frame, map flung 1 -> 900 -> 1" "$map_max" "" "<=" 4 ms
    row "worst frame, map crossed by finger flings" "$map_fling_max" "" "<=" 4 ms
    row "fast finger flings from level 1 to 900" "$map_flings" "" "<=" 6 ""
    row "idle CPU, play screen (whole process, % core)" "$(figure idle_cpu_percent "$work/idle-play.txt")" "$bare_cpu" "<=" 2 "%"
    row "idle CPU, map (whole process, % core)" "$(figure idle_cpu_percent "$work/idle-map.txt")" "$bare_cpu" "<=" 5 "%"
    row "idle CPU, welcome (whole process, % core)" "$(figure idle_cpu_percent "$work/idle-welcome.txt")" "$bare_cpu" "<=" 5 "%"
    row "PSS, play screen of level 900, ~5 s in" "$(figure pss_first_mib "$work/idle-play.txt")" "$bare_pss" "<=" 35 MiB
    row "PSS, play screen after 60 s with lightning" "$(figure pss_end_mib "$work/idle-play60.txt")" "$bare_pss" "<=" 35 MiB
    row "PSS, map, ~5 s in" "$(figure pss_first_mib "$work/idle-map.txt")" "$bare_pss" "<=" 40 MiB
    row "PSS, map after 10 s more" "$(figure pss_end_mib "$work/idle-map.txt")" "$bare_pss" "<=" 40 MiB
    row "exec to first frame shown, median" "$start" "$bare_start" "<=" 100 ms
    row "SetScrollX p99.9, 100 MB written beside" "$store" "" "<=" 1000 us
    row "render_bench peak RSS (it was 614 MiB)" "$render_rss" "" "-" "-" MiB
    row "daily deal made, median of a year's days" "$daily_median" "" "-" "-" ms
    row "daily deal made, worst day of the year" "$daily_worst" "" "-" "-" ms
    row "daily deals of a year not proven winnable" "$daily_unproven" "" "<=" 0 ""
    echo
    echo "peers, measured the same way (exec to first window mapped, PSS 5 s in):"
    for p in "Aisleriot (sol):$sol" "KPatience (kpat):$kpat"; do
        name="${p%%:*}"
        value="${p#*:}"
        if [ "$value" = "not installed" ]; then
            printf "  %-18s not installed here; not measured\n" "$name"
        else
            set -- $value
            printf "  %-18s start %s ms, PSS %s MiB (start needs xdotool and X11)\n" "$name" "$1" "$2"
        fi
    done
} | tee "$out"
echo "(written to $out)"
