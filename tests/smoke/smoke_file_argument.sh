#!/usr/bin/env bash
# Starts the real editor under a headless X server with a save state named on its command line,
# saves with a real Ctrl+S and checks the bytes; then starts it with a file that is no state and
# answers the Load message it shows over the empty window.
# Usage: smoke_file_argument.sh <path of tessaril-editor> <version>
set -euo pipefail

fail() { echo "smoke_file_argument: FAIL: $*" >&2; exit 1; }

editor=${1:?usage: smoke_file_argument.sh <editor binary> <version>}
version=${2:?usage: smoke_file_argument.sh <editor binary> <version>}
[ -x "$editor" ] || fail "no editor binary at $editor"
editor=$(realpath "$editor")  # it is started from the state's folder below
for tool in Xvfb xdotool awk cmp od; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done

source "$(dirname "$0")/x_session.sh"
caption=$(caption_pattern "$version")
start_session
start_x_server

# A relative path with a blank.
state="$work/slot 3.zs3"
make_saved_state "$state"
cp "$state" "$work/original"

# --- A state named on the command line (a relative path with a blank), saved with Ctrl+S.
(cd "$work" && exec "$editor" "slot 3.zs3") >"$work/editor.log" 2>&1 &
editor_pid=$!
main=$(wait_window 100 "$caption") || fail "the main window did not appear within 10 s"
sleep 0.3
! xdotool search --onlyvisible --name '^Load$' >/dev/null 2>&1 ||
    fail "the state on the command line did not load (editor log: $(cat "$work/editor.log"))"
focus_main "$main"
xdotool key ctrl+s

wait_for_save "$state" || fail "Ctrl+S did not write the state named on the command line within 5 s"
kill -0 "$editor_pid" 2>/dev/null || fail "the editor ended during the test"
only_hp_copy_changed "$work/original" "$state"
stop_editor

# --- A file that is no state: the Load message over the empty window, which stays open.
printf 'not a save state' >"$work/notes.zst"
"$editor" "$work/notes.zst" >"$work/editor.log" 2>&1 &
editor_pid=$!
wait_window 100 "$caption" >/dev/null || fail "the main window did not appear for a bad file"
message=$(wait_window 50 '^Load$') || fail "no Load message for a file that is no state"
xdotool windowfocus --sync "$message"
xdotool key Return
wait_gone 50 '^Load$' || fail "the Load message did not close"
kill -0 "$editor_pid" 2>/dev/null || fail "the editor ended after the Load message"
[ "$(cat "$work/notes.zst")" = 'not a save state' ] || fail "the bad file was changed"

echo "smoke_file_argument: opened a state named on the command line, saved with Ctrl+S; a bad file showed the Load message: 2 passed, 0 failed"
