#!/usr/bin/env bash
# Every C and C++ source keeps the house style of .clang-format. Hand-laid tables sit between
# "// clang-format off" and "// clang-format on". One formatter version decides, because
# versions lay out the same code differently; tools/format.sh applies it.
set -u
cd "$(dirname "$0")/.."
formatter=${CLANG_FORMAT:-clang-format-14}
if ! command -v "$formatter" >/dev/null; then
  echo "$formatter is missing: install Debian's clang-format-14 (make deps does)"
  exit 1
fi
mapfile -t sources < <(git ls-files --cached --others --exclude-standard -- '*.c' '*.cpp' '*.h' 2>/dev/null ||
                       find . -path ./build\* -prune -o \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) -print)
drift=()
for source in "${sources[@]}"; do
  [ -f "$source" ] || continue
  "$formatter" --dry-run --Werror "$source" >/dev/null 2>&1 || drift+=("$source")
done
if [ ${#drift[@]} -gt 0 ]; then
  echo "${#drift[@]} of ${#sources[@]} sources drift from .clang-format (run tools/format.sh):"
  printf '  %s\n' "${drift[@]}"
  for source in "${drift[@]:0:3}"; do
    "$formatter" "$source" | diff -u "$source" - | head -20
  done
  exit 1
fi
echo "all ${#sources[@]} sources keep the house style"
