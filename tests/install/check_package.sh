#!/usr/bin/env bash
# Makes the Debian package from the build folder with CPack, as `make package` does, and checks
# what a user installs: the files and where they go, their owner and modes, the control fields,
# the dependencies that dpkg-shlibdeps found, and that the packaged program runs. lintian judges
# the package in `make package`; this check needs neither lintian nor a network.
# Usage: check_package.sh <build folder> <version> <icon sizes, ;-separated> <libzip's package>
set -uo pipefail

usage="usage: check_package.sh <build folder> <version> <icon sizes> <libzip's package>"
build=${1:?$usage}
version=${2:?$usage}
IFS=';' read -ra icon_sizes <<<"${3:?$usage}"
libzip_package=${4:?$usage}

source "$(dirname "$0")/../checks.sh"

for tool in cpack dpkg-deb dpkg-shlibdeps file; do
    command -v "$tool" >/dev/null || { echo "package_contents: $tool is not installed" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(umask 022 && cpack --config "$build/CPackConfig.cmake" -B "$work/out") >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; echo "package_contents: cpack failed" >&2; exit 1; }
debs=("$work/out"/*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] ||
    { ls "$work/out"; echo "package_contents: cpack made no single .deb" >&2; exit 1; }
deb=${debs[0]}

# --- The files, and nothing else.
expected=(
    ./usr/bin/tessaril-editor
    ./usr/bin/tessaril-state
    ./usr/share/applications/tessaril-editor.desktop
    ./usr/share/doc/tessaril-editor/changelog.gz
    ./usr/share/doc/tessaril-editor/copyright
    ./usr/share/icons/hicolor/scalable/apps/tessaril-editor.svg
    ./usr/share/lintian/overrides/tessaril-editor
    ./usr/share/man/man1/tessaril-editor.1.gz
    ./usr/share/man/man1/tessaril-state.1.gz
    ./usr/share/bash-completion/completions/tessaril-state
    ./usr/share/metainfo/org.example.tessaril_editor.metainfo.xml
    ./usr/share/mime/packages/tessaril-editor.xml
)
for size in "${icon_sizes[@]}"; do
    expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/tessaril-editor.png")
done
dpkg-deb -c "$deb" >"$work/contents"
same_files() {
    diff <(printf '%s\n' "${expected[@]}" | sort) <(awk '$1 !~ /^d/ { print $6 }' "$work/contents" | sort)
}
check "the package holds exactly the programs, their desktop files, icons, man pages, completion, documents and lintian overrides" \
    same_files
owners_and_modes() {  # everything root's; the programs and folders 0755, every other file 0644
    awk '$2 != "root/root" { print "owner: " $0 }
         $1 ~ /^d/ && $1 != "drwxr-xr-x" { print "mode: " $0 }
         $1 ~ /^-/ && $6 !~ /^\.\/usr\/bin\// && $1 != "-rw-r--r--" { print "mode: " $0 }
         $1 !~ /^d/ && $6 ~ /^\.\/usr\/bin\// && $1 != "-rwxr-xr-x" { print "mode: " $0 }' "$work/contents" |
        grep . && return 1
    return 0
}
check "root owns every file, with the usual modes" owners_and_modes

# --- The control fields.
field() { dpkg-deb -f "$deb" "$1"; }
check "Package" equals "$(field Package)" tessaril-editor
check "Version is the project's" equals "$(field Version)" "$version"
check "Architecture is this machine's" equals "$(field Architecture)" "$(dpkg --print-architecture)"
# The libraries the program links come from dpkg-shlibdeps, with the versions it requires.
depends_on() {  # depends_on <package>: Depends names it, with a lower bound of its version
    local entry
    while IFS= read -r entry; do
        [[ ${entry# } == "$1 (>= "*")" ]] && return 0
    done < <(field Depends | tr ',' '\n')
    echo "Depends: $(field Depends)"
    return 1
}
for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6; do
    check "Depends on $library" depends_on "$library"
done
# libzip is loaded when an archive is first read, where dpkg-shlibdeps cannot see it.
check "Depends on $libzip_package" depends_on "$libzip_package"
check "a maintainer with an address" eval '[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]]'
description_has_synopsis_and_body() {
    local text
    text=$(field Description)
    [ "$(wc -l <<<"$text")" -ge 3 ] && [ ${#text} -gt 200 ] || { echo "$text"; return 1; }
}
check "a description with a synopsis and a body" description_has_synopsis_and_body

# --- The packaged program: stripped, and it runs.
dpkg-deb -x "$deb" "$work/root"
program="$work/root/usr/bin/tessaril-editor"
check "the program is stripped" eval 'file -b "$program" | grep -q ", stripped"'
check "the packaged program answers --version" \
    eval '[ "$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --version | head -n1)" = "tessaril-editor $version" ]'

finish package_contents
