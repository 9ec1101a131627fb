#!/usr/bin/env bash
# Applies .clang-format to every C and C++ source of the tree, or to the files named.
set -eu
cd "$(dirname "$0")/.."
formatter=${CLANG_FORMAT:-clang-format-14}
if [ $# -gt 0 ]; then
  "$formatter" -i "$@"
else
  git ls-files --cached --others --exclude-standard -- '*.c' '*.cpp' '*.h' | xargs "$formatter" -i
fi
