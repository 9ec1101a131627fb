#!/usr/bin/env bash
# Drives the real editor under a headless X server with real key presses: File, Load through
# the open dialog, File, Save, then checks the bytes of the saved state.
# Usage: smoke_load_save.sh <path of tessaril-editor> <version>
set -euo pipefail

fail() { echo "smoke_load_save: FAIL: $*" >&2; exit 1; }

editor=${1:?usage: smoke_load_save.sh <editor binary> <version>}
version=${2:?usage: smoke_load_save.sh <editor binary> <version>}
[ -x "$editor" ] || fail "no editor binary at $editor"
for tool in Xvfb xdotool awk cmp od; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done
source "$(dirname "$0")/x_session.sh"
caption=$(caption_pattern "$version")
start_session
start_x_server

state="$work/smoke.zst"
make_saved_state "$state"
cp "$state" "$work/original.zst"

"$editor" >"$work/editor.log" 2>&1 &
editor_pid=$!

main=$(wait_window 100 "$caption") || fail "the main window did not appear within 10 s"
focus_main "$main"

xdotool key ctrl+o
wait_window 50 '^Open$' >/dev/null || fail "Ctrl+O showed no open dialog within 5 s"
sleep 0.3
xdotool type --delay 5 "$state"
xdotool key Return
wait_gone 50 '^Open$' || fail "the open dialog did not close after the path was typed"

focus_main "$main"
xdotool key ctrl+s

wait_for_save "$state" || fail "Ctrl+S did not write the state within 5 s (editor log: $(cat "$work/editor.log"))"
kill -0 "$editor_pid" 2>/dev/null || fail "the editor ended during the test"
only_hp_copy_changed "$work/original.zst" "$state"
cmp -s "$work/original.zst" "$state.bak" || fail "the first save kept no backup of the state as it stood"

echo "smoke_load_save: loaded with Ctrl+O and the open dialog, saved with Ctrl+S: 1 passed, 0 failed"
