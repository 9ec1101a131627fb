#!/usr/bin/env bash
# Start-up benchmark: time from process start to the main window being mapped (wall and on-CPU)
# and peak resident memory, of the editor against a bare main window with a menu bar,
# alternating runs under one headless X server. Goals: within 1.1 times the bare window's wall
# time and 1.1 times its on-CPU time, within 4 MB of its memory. Exits 1 when a goal is missed.
# Usage: startup_bench.sh <build dir with tessaril-editor, bare_window and map_wait> [runs per program]
set -euo pipefail

fail() { echo "startup_bench: $*" >&2; exit 1; }

build=$(cd "${1:?usage: startup_bench.sh <build dir> [runs]}" && pwd)
runs=${2:-15}
editor="$build/tessaril-editor"
bare="$build/bare_window"
timer="$build/map_wait"
[ -x "$editor" ] || fail "no $editor"
[ -x "$bare" ] || fail "no $bare (configure with -DTESSARIL_BENCH=ON)"
[ -x "$timer" ] || fail "no $timer (configure with -DTESSARIL_BENCH=ON)"

command -v Xvfb >/dev/null || fail "Xvfb is not installed"

source "$(dirname "$0")/../tests/smoke/x_session.sh"
start_session
start_x_server

# One unmeasured run of each warms the file cache and the font cache.
"$timer" "$editor" >/dev/null 2>&1 || fail "the editor showed no window"
"$timer" "$bare" >/dev/null 2>&1 || fail "the bare window showed no window"

for ((i = 0; i < runs; i++)); do
    "$timer" "$editor" 2>/dev/null >>"$work/editor" || fail "run $i: the editor showed no window"
    "$timer" "$bare" 2>/dev/null >>"$work/bare" || fail "run $i: the bare window showed no window"
done

# Median of column $2 of file $1.
median() { sort -g -k"$2","$2" "$1" | awk -v c="$2" '{ v[NR] = $c } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
awk -v em="$(median "$work/editor" 1)" -v bm="$(median "$work/bare" 1)" \
    -v ek="$(median "$work/editor" 2)" -v bk="$(median "$work/bare" 2)" \
    -v ec="$(median "$work/editor" 3)" -v bc="$(median "$work/bare" 3)" -v runs="$runs" 'BEGIN {
    wall = em / bm; cpu = ec / bc; extra = (ek - bk) / 1024
    printf "start-up to window mapped, median of %d alternating runs:\n", runs
    printf "  wall:   editor %.1f ms, bare window %.1f ms, ratio %.2f (goal <= 1.10): %s\n", em, bm, wall, wall <= 1.1 ? "met" : "MISSED"
    printf "  on-CPU: editor %.1f ms, bare window %.1f ms, ratio %.2f (goal <= 1.10): %s\n", ec, bc, cpu, cpu <= 1.1 ? "met" : "MISSED"
    printf "peak resident memory, median: editor %.1f MB, bare window %.1f MB\n", ek / 1024, bk / 1024
    printf "  difference %.1f MB (goal <= 4.0 MB): %s\n", extra, extra <= 4.0 ? "met" : "MISSED"
    exit (wall <= 1.1 && cpu <= 1.1 && extra <= 4.0) ? 0 : 1
}'
