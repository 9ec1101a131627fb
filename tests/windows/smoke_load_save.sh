#!/usr/bin/env bash
# The Windows program under Wine on a headless X server, driven with real key presses: it
# starts with a state named on its command line (a Windows path, on Wine's drive Z:, in a folder
# whose name no single code page holds), saves it with Ctrl+S, and quits through File, Exit;
# then the saved bytes are checked as on Linux.
# Usage: smoke_load_save.sh <tessaril-editor.exe> <version>
set -euo pipefail

fail() { echo "windows_smoke_load_save: FAIL: $*" >&2; exit 1; }

exe=${1:?usage: smoke_load_save.sh <tessaril-editor.exe> <version>}
version=${2:?usage: smoke_load_save.sh <tessaril-editor.exe> <version>}
[ -f "$exe" ] || fail "no program at $exe"
for tool in Xvfb xdotool awk cmp od; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../smoke/x_session.sh"
source "$here/wine_env.sh" "$(cd "$(dirname "$exe")" && pwd)"
caption=$(caption_pattern "$version")
start_session
start_x_server

# Wine hands a program its command line in UTF-16, from UTF-8.
export LANG=C.UTF-8
mkdir -p "$work/Zustände ß 状態"
state="$work/Zustände ß 状態/smoke.zst"
make_saved_state "$state"
cp "$state" "$work/original.zst"
windows_path="Z:${state//\//\\}"

"$WINE" "$exe" "$windows_path" >"$work/editor.log" 2>&1 &
editor_pid=$!

# Wine's first start in a new prefix takes a while.
main=$(wait_window 600 "$caption") || fail "the main window did not appear within 60 s ($(cat "$work/editor.log"))"
# The load from the command line runs once the window stands.
sleep 2
focus_main "$main"
xdotool key ctrl+s

saved=""
for ((try = 0; try < 4; try++)); do
    wait_for_save "$state" && { saved=yes; break; }
done
[ -n "$saved" ] || fail "Ctrl+S did not write the state within 20 s (log: $(cat "$work/editor.log"))"
kill -0 "$editor_pid" 2>/dev/null || fail "the editor ended during the test"
only_hp_copy_changed "$work/original.zst" "$state"
cmp -s "$work/original.zst" "$state.bak" || fail "the first save kept no backup of the state as it stood"

# File, Exit: the program ends, and with it Wine's process.
focus_main "$main"
xdotool key alt+f
sleep 0.5
xdotool key e
for ((i = 0; i < 150; i++)); do
    kill -0 "$editor_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$editor_pid" 2>/dev/null && fail "File, Exit did not end the program within 15 s"
wait "$editor_pid" || fail "the program ended with status $?"
editor_pid=
"$WINESERVER" -w

echo "windows_smoke_load_save: started with a state, saved with Ctrl+S, quit with File, Exit: 1 passed, 0 failed"
