#!/usr/bin/env bash
# Takes the README's screenshot: the real editor under a headless X server, with a generated
# save state named on its command line, captured by ImageMagick's import.
# Usage: tools/take_screenshot.sh <path of tessaril-editor> [output PNG, default docs/screenshot.png]
# Needs xvfb, xdotool and imagemagick. Extra arguments after the output go to the editor
# (for example -style windows).
set -euo pipefail

fail() { echo "take_screenshot: $*" >&2; exit 1; }

editor=${1:?usage: take_screenshot.sh <editor binary> [output.png] [editor options]}
output=${2:-$(dirname "$0")/../docs/screenshot.png}
shift $(($# < 2 ? $# : 2))
[ -x "$editor" ] || fail "no editor binary at $editor"
for tool in Xvfb xdotool import awk; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done

source "$(dirname "$0")/../tests/smoke/x_session.sh"
# "tessaril-editor 1.0" names the version in the caption.
version=$("$editor" --version | head -n1)
caption=$(caption_pattern "${version##* }")
start_session
start_x_server

# A state of real size, the emulator's header, filler, and a party worth showing.
state="$work/party.zst"
make_state "$state"
# Slot 1: portrait 0, "Terra", level 38, HP 2210/2210, MP 312/345, experience 315000, no
# status, Fight, Morph, Magic, Items, vigor 31, speed 33, stamina 28, magic power 39, then
# the equipment.
poke "$state" $((0x2214)) '\x00\x93\x9e\xab\xab\x9a\xff\x26\xa2\x08\xa2\x08\x38\x01\x59\x01\x78\xce\x04\x00\x00'
poke "$state" $((0x2214 + 21)) '\x00\x03\x02\x01\x1f\x21\x1c\x27\x00\x0f\xff\x6b\x8a\xb0\xb4'
poke "$state" $((0x2473)) '\x87\xd6\x12'  # money 1234567
poke "$state" $((0x2479)) '\x55\xbc\x00'  # steps 48213
poke "$state" $((0x0E2E)) '\x1b\x2a\x09'  # play time 27:42:09
poke "$state" $((0x3A8B)) '\xa2\x08\xc4\x06\x10\x05\x00\x00'  # battle HP 2210, 1732, 1296, 0
poke "$state" $((0x481B)) '\x38\x01\xd2\x00\x00\x00\x00\x00'  # battle MP 312, 210, 0, 0
for timer in 0x3E2A 0x3E2C 0x3E2E 0x3E30; do poke "$state" $((timer)) '\x00'; done

"$editor" "$state" "$@" >"$work/editor.log" 2>&1 &
editor_pid=$!
window=$(wait_window 100 "$caption") ||
    fail "the window did not appear (editor log: $(cat "$work/editor.log"))"
sleep 1  # the state loads once the window stands
! xdotool search --onlyvisible --name '^Load$' >/dev/null 2>&1 || fail "the generated state did not load"
mkdir -p "$(dirname "$output")"
import -window "$window" "$output"
echo "take_screenshot: wrote $output"
