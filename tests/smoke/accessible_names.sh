#!/usr/bin/env bash
# A screen reader's view of the real editor: under a headless X server, in a D-Bus session with
# the accessibility bus, the editor opens a state and atspi_walk.py walks its controls over
# AT-SPI, as a screen reader does, and checks what each would be announced as. The X server
# does not reset when its last client leaves: the bus launcher comes and goes before the editor
# connects.
# Usage: accessible_names.sh <path of tessaril-editor> <version>
set -euo pipefail

fail() { echo "accessible_names: FAIL: $*" >&2; exit 1; }

editor=${1:?usage: accessible_names.sh <editor binary> <version>}
version=${2:?usage: accessible_names.sh <editor binary> <version>}
[ -x "$editor" ] || fail "no editor binary at $editor"
# The system's Python: the AT-SPI binding is a Debian package, not a module of another Python.
python=/usr/bin/python3
bus_launcher=/usr/libexec/at-spi-bus-launcher
for tool in Xvfb dbus-run-session "$python" "$bus_launcher"; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done
"$python" -c 'import pyatspi' 2>/dev/null || fail "python3-pyatspi is not installed"

source "$(dirname "$0")/x_session.sh"
caption=$(caption_pattern "$version")
if [ "${TESSARIL_INSIDE_DBUS:-}" != 1 ]; then
    export TESSARIL_INSIDE_DBUS=1
    exec dbus-run-session -- bash "$0" "$editor" "$version"
fi
start_session
start_x_server
bus_pid=
trap 'status=$?; [ -z "$bus_pid" ] || kill "$bus_pid" 2>/dev/null || true; (exit "$status"); end_session' EXIT

# Slot 1 with lists that show entries of every kind, "255-Nothing" among them, and the
# soldier's clothes.
state="$work/names.zst"
make_state "$state"
poke "$state" $((0x2214)) '\x00\x93\x9e\xab\xab\x9a\xff\x26'
poke "$state" $((0x2214 + 21)) '\x00\x03\x02\xff\x1f\x21\x1c\x27\x00\x0f\xff\xff\x8a\xb0\xb4'
poke "$state" $((0x2AB3)) '\x28'

"$bus_launcher" --launch-immediately >"$work/bus.log" 2>&1 &
bus_pid=$!

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$editor" "$state" >"$work/editor.log" 2>&1 &
editor_pid=$!
wait_window 100 "$caption" >/dev/null || fail "the main window did not appear (editor log: $(cat "$work/editor.log"); X server log: $(cat "$work/xvfb.log"))"

"$python" "$(dirname "$0")/atspi_walk.py" || fail "a screen reader would not hear every control's name"
