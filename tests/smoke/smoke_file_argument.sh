#!/usr/bin/env bash
# Starts the real editor under a headless X server with a save state named on its command line,
# saves with a real Ctrl+S and checks the bytes; then starts it with a file that is no state and
# answers the Load message it shows over the empty window.
# Usage: smoke_file_argument.sh <path of tessaril-editor>
set -euo pipefail

fail() { echo "smoke_file_argument: FAIL: $*" >&2; exit 1; }

editor=${1:?usage: smoke_file_argument.sh <editor binary>}
[ -x "$editor" ] || fail "no editor binary at $editor"
editor=$(realpath "$editor")  # it is started from the state's folder below
for tool in xvfb-run xdotool awk cmp od; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done

if [ "${SMOKE_INSIDE_X:-}" != 1 ]; then
    export SMOKE_INSIDE_X=1
    exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$editor"
fi

work=$(mktemp -d)
editor_pid=
stop_editor() {
    if [ -n "$editor_pid" ]; then
        kill "$editor_pid" 2>/dev/null || true
        wait "$editor_pid" 2>/dev/null || true
        editor_pid=
    fi
}
cleanup() {
    local status=$?
    stop_editor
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
state="$work/slot 3.zs3"
LC_ALL=C awk 'BEGIN { for (o = 0; o < 282459; o++) printf "%c", (o * 131 + int(o / 256) * 7 + 90) % 256 }' >"$state"
poke() {  # poke <offset> <bytes as \xHH escapes>
    printf "$2" | dd of="$state" bs=1 seek="$1" conv=notrunc status=none
}
poke 0 'ZSNES Save State File V143\x1a\x8f'
poke $((0x0E2F)) '\x1e\x2d'                          # play minutes 30, seconds 45
poke $((0x3A8B)) '\xd2\x04\x37\x02\xff\xff\x00\x00'  # battle HP 1234, 567, -1, 0
poke $((0x4807)) '\x11\x11\x22\x22\x33\x33\x44\x44'  # its second copy, different
[ "$(stat -c %s "$state")" = 282459 ] || fail "could not generate the state file"
cp "$state" "$work/original"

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
# No window manager gives the keyboard to a window: focus it and click a quiet spot (a caption).
focus_main() {
    xdotool windowfocus --sync "$1"
    xdotool mousemove --window "$1" 30 120 click 1
    sleep 0.2
}

# --- A state named on the command line (a relative path with a blank), saved with Ctrl+S.
(cd "$work" && exec "$editor" "slot 3.zs3") >"$work/editor.log" 2>&1 &
editor_pid=$!
main=$(wait_window 100 '^Tessaril Save State Editor v1.0$') || fail "the main window did not appear within 10 s"
sleep 0.3
! xdotool search --onlyvisible --name '^Load$' >/dev/null 2>&1 ||
    fail "the state on the command line did not load (editor log: $(cat "$work/editor.log"))"
focus_main "$main"
xdotool key ctrl+s

bytes_at() { od -An -tx1 -v -j "$1" -N "$2" "$state"; }
saved=0
for ((i = 0; i < 50; i++)); do
    if [ "$(bytes_at $((0x4807)) 8)" = "$(bytes_at $((0x3A8B)) 8)" ]; then saved=1; break; fi
    sleep 0.1
done
[ "$saved" = 1 ] || fail "Ctrl+S did not write the state named on the command line within 5 s"
kill -0 "$editor_pid" 2>/dev/null || fail "the editor ended during the test"
[ "$(stat -c %s "$state")" = 282459 ] || fail "the saved state's length changed"
cmp -s -n 28 "$work/original" "$state" || fail "the header of the saved state changed"
outside=$(cmp -l "$work/original" "$state" |
    awk -v first=$((0x4807)) -v last=$((0x480E)) '$1 - 1 < first || $1 - 1 > last { printf "0x%04X ", $1 - 1 }' || true)
[ -z "$outside" ] || fail "bytes outside the battle HP copy changed: $outside"
stop_editor

# --- A file that is no state: the Load message over the empty window, which stays open.
printf 'not a save state' >"$work/notes.zst"
"$editor" "$work/notes.zst" >"$work/editor.log" 2>&1 &
editor_pid=$!
wait_window 100 '^Tessaril Save State Editor v1.0$' >/dev/null || fail "the main window did not appear for a bad file"
message=$(wait_window 50 '^Load$') || fail "no Load message for a file that is no state"
xdotool windowfocus --sync "$message"
xdotool key Return
for ((i = 0; i < 50; i++)); do
    xdotool search --onlyvisible --name '^Load$' >/dev/null 2>&1 || break
    sleep 0.1
done
! xdotool search --onlyvisible --name '^Load$' >/dev/null 2>&1 || fail "the Load message did not close"
kill -0 "$editor_pid" 2>/dev/null || fail "the editor ended after the Load message"
[ "$(cat "$work/notes.zst")" = 'not a save state' ] || fail "the bad file was changed"

echo "smoke_file_argument: opened a state named on the command line, saved with Ctrl+S; a bad file showed the Load message: 2 passed, 0 failed"
