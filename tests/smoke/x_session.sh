# Shared by the scripts that drive the real editor under a headless X server; source it.
# They use: fail (defined by each script), $work, $editor_pid.

# A private folder in $work, with the runtime folder Qt wants; at exit the editor and the X
# server are stopped and the folder removed.
start_session() {
    work=$(mktemp -d)
    editor_pid=
    xvfb_pid=
    trap end_session EXIT
    mkdir -m 700 "$work/runtime"
    export XDG_RUNTIME_DIR="$work/runtime"
    unset XDG_CURRENT_DESKTOP  # Qt's own file dialog, whatever desktop this runs in
}
stop_editor() {
    if [ -n "$editor_pid" ]; then
        kill "$editor_pid" 2>/dev/null || true
        wait "$editor_pid" 2>/dev/null || true
        editor_pid=
    fi
}
end_session() {
    local status=$?
    stop_editor
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
    exit "$status"
}

# start_x_server: a headless X server of the session's own as $DISPLAY. It picks a free display
# itself (-displayfd), so that servers started beside it cannot take it, and does not reset when
# its last client leaves (-noreset), so that a program started right after another one has quit
# finds it.
start_x_server() {
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for ((i = 0; i < 100; i++)); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    [ -s "$work/display" ] || fail "the X server did not start ($(cat "$work/xvfb.log"))"
    export DISPLAY=":$(cat "$work/display")"
}

# poke FILE OFFSET BYTES: writes BYTES (as \xHH escapes) at OFFSET of FILE.
poke() {
    printf "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}
# make_state FILE: a state of real size: the emulator's header, then filler that is a
# function of the offset.
make_state() {
    LC_ALL=C awk 'BEGIN { for (o = 0; o < 282459; o++) printf "%c", (o * 131 + int(o / 256) * 7 + 90) % 256 }' >"$1"
    poke "$1" 0 'ZSNES Save State File V143\x1a\x8f'
    [ "$(stat -c %s "$1")" = 282459 ] || fail "could not generate the state file $1"
}

# make_saved_state FILE: a state whose play minutes and seconds are in range, so that a save with
# no edit changes nothing but the second copy of the battle hit points (see wait_for_save).
make_saved_state() {
    make_state "$1"
    poke "$1" $((0x0E2F)) '\x1e\x2d'                          # play minutes 30, seconds 45
    poke "$1" $((0x3A8B)) '\xd2\x04\x37\x02\xff\xff\x00\x00'  # battle HP 1234, 567, -1, 0
    poke "$1" $((0x4807)) '\x11\x11\x22\x22\x33\x33\x44\x44'  # its second copy, different
}

# wait_window TENTHS PATTERN: waits for a visible window whose name matches; prints its id.
wait_window() {
    local tries=$1 pattern=$2 id
    for ((i = 0; i < tries; i++)); do
        id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}
# wait_gone TENTHS PATTERN: waits until no visible window's name matches.
wait_gone() {
    local tries=$1 pattern=$2
    for ((i = 0; i < tries; i++)); do
        xdotool search --onlyvisible --name "$pattern" >/dev/null 2>&1 || return 0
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

# A save with no edit changes nothing but the second copy of the battle hit points, which takes
# the first copy's words. wait_for_save STATE: waits until it has.
wait_for_save() {
    local bytes_first bytes_copy
    for ((i = 0; i < 50; i++)); do
        bytes_first=$(od -An -tx1 -v -j $((0x3A8B)) -N 8 "$1")
        bytes_copy=$(od -An -tx1 -v -j $((0x4807)) -N 8 "$1")
        [ "$bytes_first" = "$bytes_copy" ] && return 0
        sleep 0.1
    done
    return 1
}
# only_hp_copy_changed ORIGINAL STATE: the length, the header and every byte outside the second
# copy of the battle hit points are as they were.
only_hp_copy_changed() {
    [ "$(stat -c %s "$2")" = 282459 ] || fail "the saved state's length changed"
    cmp -s -n 28 "$1" "$2" || fail "the header of the saved state changed"
    # cmp lists differences with 1-based offsets.
    local outside
    outside=$(cmp -l "$1" "$2" |
        awk -v first=$((0x4807)) -v last=$((0x480E)) '$1 - 1 < first || $1 - 1 > last { printf "0x%04X ", $1 - 1 }' || true)
    [ -z "$outside" ] || fail "bytes outside the battle HP copy changed: $outside"
}

# caption_pattern VERSION: the main window's caption as a pattern for wait_window.
caption_pattern() {
    echo "^Tessaril Save State Editor v${1//./\\.}\$"
}
