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
mapfile -t listed < <(git ls-files --cached --others --exclude-standard -- '*.c' '*.cpp' '*.h' 2>/dev/null ||
                      find . -path ./build\* -prune -o \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) -print)
sources=()
for source in "${listed[@]}"; do
  [ -f "$source" ] && sources+=("$source")
done
# One run over all sources: each place that drifts is an error that starts with its file's name.
if output=$("$formatter" --dry-run --Werror "${sources[@]}" 2>&1); then
  echo "all ${#sources[@]} sources keep the house style"
  exit 0
fi
mapfile -t drift < <(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' <<<"$output" |
                     awk '!seen[$0]++')
if [ ${#drift[@]} = 0 ]; then
  echo "$formatter failed:"
  echo "$output"
  exit 1
fi
echo "${#drift[@]} of ${#sources[@]} sources drift from .clang-format (run tools/format.sh):"
printf '  %s\n' "${drift[@]}"
for source in "${drift[@]:0:3}"; do
  "$formatter" "$source" | diff -u "$source" - | head -20
done
exit 1
