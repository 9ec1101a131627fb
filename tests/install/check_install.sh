#!/usr/bin/env bash
# Installs the program into a folder of the build tree and checks what a distribution would
# ship: the desktop entry and the AppStream metainfo validate and agree with the MIME package,
# the icon is there at every size and as vectors, the man page renders without a warning, the
# installed program answers --version without a display, and a MIME database built from the
# installed package (as a file manager's) tells save states from Zstandard archives, and knows
# the other emulators' states by content or name.
# Usage: check_install.sh <build folder> <mime_probe binary> <version> <icon sizes, ;-separated>
set -uo pipefail

usage="usage: check_install.sh <build folder> <mime_probe> <version> <icon sizes>"
build=${1:?$usage}
probe=${2:?$usage}
version=${3:?$usage}
IFS=';' read -ra icon_sizes <<<"${4:?$usage}"
type=application/x-zsnes-savestate
snes9x=application/x-snes9x-savestate
retroarch=application/x-retroarch-savestate

source "$(dirname "$0")/../checks.sh"

for tool in cmake desktop-file-validate appstreamcli update-mime-database od groff; do
    command -v "$tool" >/dev/null || { echo "install_check: $tool is not installed" >&2; exit 1; }
done

prefix="$build/install-check"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; echo "install_check: cmake --install failed" >&2; exit 1; }

share="$prefix/share"
desktop="$share/applications/tessaril-editor.desktop"
metainfo="$share/metainfo/org.example.tessaril_editor.metainfo.xml"
mimepackage="$share/mime/packages/tessaril-editor.xml"
manpage="$share/man/man1/tessaril-editor.1.gz"
doc="$share/doc/tessaril-editor"

# --- The files are where a desktop looks for them.
for file in "$prefix/bin/tessaril-editor" "$desktop" "$metainfo" "$mimepackage" "$manpage" \
    "$doc/copyright" "$doc/changelog.gz"; do
    check "installed ${file#"$prefix"/}" test -s "$file"
done
png_size() {  # the width and height in a PNG's header, as "WxH"
    local w h
    w=$(od -An -tu1 -j16 -N4 "$1" | awk '{ print ($1 * 16777216) + ($2 * 65536) + ($3 * 256) + $4 }')
    h=$(od -An -tu1 -j20 -N4 "$1" | awk '{ print ($1 * 16777216) + ($2 * 65536) + ($3 * 256) + $4 }')
    echo "${w}x${h}"
}
icon_is() {  # icon_is <file> <size>
    [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || { echo "not a PNG"; return 1; }
    local got
    got=$(png_size "$1")
    [ "$got" = "$2x$2" ] || { echo "$got"; return 1; }
}
for size in "${icon_sizes[@]}"; do
    check "hicolor icon ${size}x${size}" icon_is "$share/icons/hicolor/${size}x${size}/apps/tessaril-editor.png" "$size"
done
svg_is_square() {  # an SVG document whose view box is square
    local box
    box=$(grep -o 'viewBox="[^"]*"' "$1" | head -n1)
    [[ $box =~ ^viewBox=\"0\ 0\ ([0-9.]+)\ ([0-9.]+)\"$ ]] && [ "${BASH_REMATCH[1]}" = "${BASH_REMATCH[2]}" ] ||
        { echo "view box: '$box'"; return 1; }
    grep -q '<svg ' "$1" || { echo "no <svg> element"; return 1; }
}
check "hicolor scalable icon" svg_is_square "$share/icons/hicolor/scalable/apps/tessaril-editor.svg"

# --- The validators of Debian's desktop-file-utils and appstream, down to their hints.
silent() {  # silent <command>...: succeeds and says nothing
    local out
    out=$("$@" 2>&1) && [ -z "$out" ] || { echo "$out"; return 1; }
}
check "desktop-file-validate" silent desktop-file-validate "$desktop"
no_findings() {  # a validation that reports no issue of any kind, pedantic ones included
    local out
    out=$(appstreamcli validate --pedantic --no-net "$1" 2>&1) || { echo "$out"; return 1; }
    # AppStream 1.0 replaced developer_name by a developer block, which validators before it
    # (Debian 12 has 0.16) do not know yet.
    ! grep -E '^[EWIP]: ' <<<"$out" | grep -vE '^I: [^ ]+ unknown-tag developer$' | grep . ||
        { echo "$out"; return 1; }
}
check "appstreamcli validate --pedantic --no-net" no_findings "$metainfo"
check "metainfo's release is this version" grep -q "<release version=\"$version\" date=\"[0-9-]*\"/>" "$metainfo"

# --- tessaril-state: the program, its man page and its completion of commands and names.
statepage="$share/man/man1/tessaril-state.1.gz"
completion="$share/bash-completion/completions/tessaril-state"
for file in "$prefix/bin/tessaril-state" "$statepage" "$completion"; do
    check "installed ${file#"$prefix"/}" test -s "$file"
done
state_man_warnings() { gzip -dc "$statepage" | silent groff -man -ww -z; }
check "tessaril-state's man page renders without a warning" state_man_warnings
state_man_names_version() { gzip -dc "$statepage" | grep -q "^\.TH .*\"tessaril\\\\-state $version\""; }
check "tessaril-state's man page names this version" state_man_names_version
completes() {  # the completion offers the commands, and the names after a set's file
    # shellcheck disable=SC1090
    out=$(bash -c 'source "$1"; COMP_WORDS=("$2" "") COMP_CWORD=1; _tessaril_state; echo "${COMPREPLY[*]}"
                   COMP_WORDS=("$2" set f characters.3.le) COMP_CWORD=3; _tessaril_state; echo "${COMPREPLY[*]}"' \
          _ "$completion" "$prefix/bin/tessaril-state") || return 1
    [ "$out" = "$(printf 'dump diff set copy --names --help\ncharacters.3.level=')" ] || { echo "$out"; return 1; }
}
check "bash completes tessaril-state's commands and names" completes
state_runs() { env -u DISPLAY "$prefix/bin/tessaril-state" --help | grep -q '^Usage: tessaril-state'; }
check "tessaril-state runs without a display" state_runs

# --- The man page: the man macros render it without a warning, and it names this version.
man_warnings() { gzip -dc "$manpage" | silent groff -man -ww -z; }
check "man page renders without a warning" man_warnings
man_names_version() { gzip -dc "$manpage" | grep -q "^\.TH .*\"tessaril\\\\-editor $version\""; }
check "man page names this version" man_names_version
changelog_is_version() { gzip -dc "$doc/changelog.gz" | head -n1 | grep -qF "tessaril-editor ($version) "; }
check "changelog's entry is this version" changelog_is_version
check "copyright is the licence" cmp "$doc/copyright" "$(dirname "$0")/../../LICENSE"
check "lintian's overrides go into the package alone" test ! -e "$share/lintian"

# --- What the issue asks of the entry, beyond what the validator insists on.
entry() { sed -n "s/^$1=//p" "$desktop"; }
check "Exec takes one file" equals "$(entry Exec)" "tessaril-editor %f"
check "TryExec names the program" equals "$(entry TryExec)" "tessaril-editor"
# The installed MIME package is the list of types; the entry and the metainfo name the same.
mapfile -t package_types < <(sed -n 's/.*<mime-type type="\([^"]*\)">.*/\1/p' "$mimepackage" | sort)
for t in "$type" "$snes9x" "$retroarch"; do
    check "the MIME package declares $t" grep -q "<mime-type type=\"$t\">" "$mimepackage"
done
same_types() {  # same_types <types, one a line>: the same as the MIME package's, in any order
    equals "$(sort <<<"$1" | grep .)" "$(printf '%s\n' "${package_types[@]}")"
}
check "MimeType lists the installed types" same_types "$(entry MimeType | tr ';' '\n')"
check "Keywords are given" test -n "$(entry Keywords)"
main_categories() {
    local count=0 c
    for c in $(entry Categories | tr ';' ' '); do
        case $c in
        AudioVideo | Audio | Video | Development | Education | Game | Graphics | Network | Office | \
            Science | Settings | System | Utility) count=$((count + 1)) ;;
        esac
    done
    equals "$count" 1
}
check "one main category" main_categories
check "metainfo launches the installed entry" \
    grep -q '<launchable type="desktop-id">tessaril-editor.desktop</launchable>' "$metainfo"
check "metainfo names the installed types" \
    same_types "$(sed -n 's/.*<mediatype>\([^<]*\)<\/mediatype>.*/\1/p' "$metainfo")"
check "metainfo gives the licence" grep -q '<project_license>MIT</project_license>' "$metainfo"
check "metainfo has a screenshot" grep -q '<screenshot type="default">' "$metainfo"
check "metainfo has a content rating" grep -q '<content_rating type="oars-1.1"/>' "$metainfo"

# --- The installed program, with no display at all.
version_line() {
    local out
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/tessaril-editor" --version) || return 1
    equals "$(head -n1 <<<"$out")" "tessaril-editor $version"
}
check "installed program answers --version without a display" version_line

# --- A MIME database made from the system's freedesktop.org package and the installed one,
# read by Qt's QMimeDatabase.
data="$work/data"
mkdir -p "$data/mime/packages" "$work/home"
cp /usr/share/mime/packages/freedesktop.org.xml "$mimepackage" "$data/mime/packages/"
update-mime-database "$data/mime" >"$work/update.log" 2>&1 ||
    { cat "$work/update.log"; echo "install_check: update-mime-database failed" >&2; exit 1; }

files="$work/files"
mkdir "$files"
# A generated state: the emulator's header, 0x1A, a version byte, then filler.
{ printf 'ZSNES Save State File V143\x1a\x8f'; head -c 4068 /dev/zero | tr '\0' '\x5a'; } >"$files/state.zst"
for name in state.zs1 state.zs9 state.zss state.z10 state.z64 state.z99 SLOT.ZS4 state.bin; do
    cp "$files/state.zst" "$files/$name"
done
# A real Zstandard archive (of the text "Tessaril"), an unreadable .zst, a Nintendo 64 image.
printf '\x28\xb5\x2f\xfd\x04\x58\x49\x00\x00Tessaril\n\xa4\x22\x23\x80' >"$files/archive.zst"
head -c 4096 /dev/zero >"$files/unknown.zst"
{ printf '\x80\x37\x12\x40'; head -c 4092 /dev/zero; } >"$files/rom.z64"

# The other emulators: a raw snes9x snapshot, RetroArch's container and its compressed form.
{ printf '#!s9xsnp:0012\nNAM:000008:Removed\0'; head -c 4068 /dev/zero; } >"$files/snapshot.bin"
{ printf 'RASTATE\x01MEM \x10\0\0\0'; head -c 4080 /dev/zero; } >"$files/container.bin"
{ printf '#RZIPv\x01#\0\0\x02\0'; head -c 4084 /dev/zero; } >"$files/compressed.bin"
for name in game.state game.state1 game.state9 game.state.auto; do
    cp "$files/compressed.bin" "$files/$name"
done
head -c 4096 /dev/zero >"$files/unknown.state"
# bsnes: a core's state, a slot file, an archive of slots; a Mesen2 state.
{ printf 'BST1\0\x10\0\0115.1'; head -c 4083 /dev/zero; } >"$files/bsnes.bin"
{ printf '\0\0\x22\x5a'; head -c 4092 /dev/zero; } >"$files/slot.bst"
printf 'PK\x05\x06' >"$files/game.bsz"
head -c 18 /dev/zero >>"$files/game.bsz"
{ printf 'MSS\x01\x01\x02\0\x04\0\0\0'; head -c 4085 /dev/zero; } >"$files/state.mss"

XDG_DATA_DIRS="$data" XDG_DATA_HOME="$work/home" "$probe" "$files"/* >"$work/types" 2>"$work/probe.log" ||
    { cat "$work/probe.log"; echo "install_check: mime_probe failed" >&2; exit 1; }
type_of() {  # type_of <file> <expected type>
    local got
    got=$(awk -F'\t' -v f="$files/$1" '$1 == f { print $2 }' "$work/types")
    equals "$got" "$2"
}
for name in state.zst state.zs1 state.zs9 state.zss state.z10 state.z64 state.z99 SLOT.ZS4; do
    check "a state named $name is a save state" type_of "$name" "$type"
done
check "a state under another name is known by its header" type_of state.bin "$type"
check "a Zstandard archive named .zst stays an archive" type_of archive.zst application/zstd
check "a .zst of unknown content counts as a state" type_of unknown.zst "$type"
check "a Nintendo 64 image named .z64 stays one" type_of rom.z64 application/x-n64-rom
check "a snes9x snapshot is known by its header" type_of snapshot.bin "$snes9x"
check "a RetroArch container is known by its header" type_of container.bin "$retroarch"
check "a compressed RetroArch state is known by its header" type_of compressed.bin "$retroarch"
for name in game.state game.state1 game.state9 game.state.auto; do
    check "a RetroArch state named $name is one" type_of "$name" "$retroarch"
done
check "a .state of unknown content counts as a RetroArch state" type_of unknown.state "$retroarch"
check "a bsnes state is known by its header" type_of bsnes.bin application/x-bsnes-savestate
check "a bsnes slot file is one" type_of slot.bst application/x-bsnes-savestate
check "a bsnes archive is one" type_of game.bsz application/x-bsnes-savestate-archive
check "a Mesen2 state is one" type_of state.mss application/x-mesen-savestate

finish install_check
