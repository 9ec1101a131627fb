#!/usr/bin/env bash
# The Windows program's resources, read back from the .exe with icoutils: an icon with every
# size of the PNG icons, and a version resource that names the project's version.
# Usage: check_resources.sh <tessaril-editor.exe> <version> "<icon sizes>"
set -euo pipefail

fail() { echo "check_resources: FAIL: $*" >&2; exit 1; }

exe=${1:?usage: check_resources.sh <exe> <version> <icon sizes>}
version=${2:?usage: check_resources.sh <exe> <version> <icon sizes>}
sizes=${3:?usage: check_resources.sh <exe> <version> <icon sizes>}
sizes=${sizes//;/ }  # a CMake list or words
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

listed=$(wrestool -l "$exe") || fail "wrestool cannot read $exe"
grep -q -- '--type=14 ' <<<"$listed" || fail "no icon group in $exe: $listed"
grep -q -- '--type=16 ' <<<"$listed" || fail "no version resource in $exe: $listed"

wrestool -x -t 14 "$exe" >"$work/program.ico"
found=$(icotool -l "$work/program.ico" | sed -n 's/.*--width=\([0-9]*\) --height=\([0-9]*\).*/\1x\2/p' | sort -n | xargs)
wanted=$(for s in $sizes; do echo "${s}x${s}"; done | sort -n | xargs)
[ "$found" = "$wanted" ] || fail "the icon holds $found; wanted $wanted"

# The version's strings are UTF-16: each key, then its value.
wrestool -x --raw -t 16 "$exe" >"$work/version.res"
text=$(iconv -f UTF-16LE -t UTF-8 -c <"$work/version.res" | tr -c '[:print:]' '\n' | grep -v '^$')
for key in FileVersion ProductVersion; do
  value=$(grep -A1 -x "$key" <<<"$text" | sed -n 2p || true)
  [ "$value" = "$version" ] || fail "$key is '$value', not $version"
done
grep -qx 'OriginalFilename' <<<"$text" || fail "the version resource names no original file name"

echo "check_resources: icon of sizes $found, version $version: 1 passed, 0 failed"
