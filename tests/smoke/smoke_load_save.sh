#!/usr/bin/env bash
# Drives the real editor under a headless X server with real key presses: File, Load through
# the open dialog, File, Save, then checks the bytes of the saved state.
# Usage: smoke_load_save.sh <path of tessaril-editor>
set -euo pipefail

fail() { echo "smoke_load_save: FAIL: $*" >&2; exit 1; }

editor=${1:?usage: smoke_load_save.sh <editor binary>}
[ -x "$editor" ] || fail "no editor binary at $editor"
for tool in xvfb-run xdotool awk cmp od; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done

if [ "${SMOKE_INSIDE_X:-}" != 1 ]; then
    export SMOKE_INSIDE_X=1
    exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$editor"
fi

work=$(mktemp -d)
editor_pid=
cleanup() {
    local status=$?
    if [ -n "$editor_pid" ]; then
        kill "$editor_pid" 2>/dev/null || true
        wait "$editor_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
unset XDG_CURRENT_DESKTOP

# A state of real size: the emulator's header, then filler that is a function of the offset.
# Play minutes and seconds are put in range so that a save with no edit changes nothing but the
# second copy of the battle hit points, which always takes the first copy's words.
state="$work/smoke.zst"
LC_ALL=C awk 'BEGIN { for (o = 0; o < 282459; o++) printf "%c", (o * 131 + int(o / 256) * 7 + 90) % 256 }' >"$state"
poke() {  # poke <offset> <bytes as \xHH escapes>
    printf "$2" | dd of="$state" bs=1 seek="$1" conv=notrunc status=none
}
poke 0 'ZSNES Save State File V143\x1a\x8f'
poke $((0x0E2F)) '\x1e\x2d'                          # play minutes 30, seconds 45
poke $((0x3A8B)) '\xd2\x04\x37\x02\xff\xff\x00\x00'  # battle HP 1234, 567, -1, 0
poke $((0x4807)) '\x11\x11\x22\x22\x33\x33\x44\x44'  # its second copy, different
[ "$(stat -c %s "$state")" = 282459 ] || fail "could not generate the state file"
cp "$state" "$work/original.zst"

# Waits up to $1 tenths of a second for a visible window whose name matches $2; prints its id.
wait_window() {
    local tries=$1 pattern=$2 id
    for ((i = 0; i < tries; i++)); do
        id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}
wait_gone() {
    local tries=$1 pattern=$2
    for ((i = 0; i < tries; i++)); do
        xdotool search --onlyvisible --name "$pattern" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}
# No window manager gives the keyboard back: focus the window and click a quiet spot (a caption).
focus_main() {
    xdotool windowfocus --sync "$1"
    xdotool mousemove --window "$1" 30 120 click 1
    sleep 0.2
}

"$editor" >"$work/editor.log" 2>&1 &
editor_pid=$!

main=$(wait_window 100 '^Tessaril Save State Editor v1.0$') || fail "the main window did not appear within 10 s"
focus_main "$main"

xdotool key ctrl+o
wait_window 50 '^Open$' >/dev/null || fail "Ctrl+O showed no open dialog within 5 s"
sleep 0.3
xdotool type --delay 5 "$state"
xdotool key Return
wait_gone 50 '^Open$' || fail "the open dialog did not close after the path was typed"

focus_main "$main"
xdotool key ctrl+s

# Wait for the save to land: the second copy of the battle HP takes the first.
bytes_at() { od -An -tx1 -v -j "$1" -N "$2" "$state"; }
saved=0
for ((i = 0; i < 50; i++)); do
    if [ "$(bytes_at $((0x4807)) 8)" = "$(bytes_at $((0x3A8B)) 8)" ]; then saved=1; break; fi
    sleep 0.1
done
[ "$saved" = 1 ] || fail "Ctrl+S did not write the state within 5 s (editor log: $(cat "$work/editor.log"))"
kill -0 "$editor_pid" 2>/dev/null || fail "the editor ended during the test"

[ "$(stat -c %s "$state")" = 282459 ] || fail "the saved state's length changed"
cmp -s -n 28 "$work/original.zst" "$state" || fail "the header of the saved state changed"
# Every other byte is as it was: cmp lists differences with 1-based offsets.
outside=$(cmp -l "$work/original.zst" "$state" |
    awk -v first=$((0x4807)) -v last=$((0x480E)) '$1 - 1 < first || $1 - 1 > last { printf "0x%04X ", $1 - 1 }' || true)
[ -z "$outside" ] || fail "bytes outside the battle HP copy changed: $outside"

echo "smoke_load_save: loaded with Ctrl+O and the open dialog, saved with Ctrl+S: 1 passed, 0 failed"
