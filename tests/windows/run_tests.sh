#!/bin/bash
# The Windows programs under Wine on a headless X server: the document tests cross-built with
# MinGW, and the window's smoke test when the editor could be built (the Windows Qt is in the
# cache and the file layer builds for Windows). What is skipped is said on one line, with why.
# Usage: tests/windows/run_tests.sh <Windows build folder>
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:?usage: run_tests.sh <Windows build folder>}
case $build in /*) ;; *) build=$PWD/$build ;; esac

"$root/tools/windows/build.sh" "$build" document_tests
# The editor is a target only when it can be built; see cmake/windows.cmake.
skipped=$(sed -n 's/^TESSARIL_WINDOWS_EDITOR_MISSING:INTERNAL=//p' "$build/CMakeCache.txt")
if [ -z "$skipped" ]; then
  # Everything: the editor, and the QtTest programs made with the Windows Qt.
  "$root/tools/windows/build.sh" "$build"
fi

source "$root/tests/windows/wine_env.sh" "$build"
status=0
# ctest runs each program, showing what it printed, through Wine (the toolchain's CMAKE_CROSSCOMPILING_EMULATOR); one
# X server for all of them, and the Wine server is waited for so that none outlives the run.
xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
  bash -c 'cd "$1" && ctest --verbose; s=$?; "$2" -w; exit $s' _ "$build" "$WINESERVER" || status=$?
if [ -n "$skipped" ]; then
  echo "Windows smoke test of the window skipped: $skipped"
fi
exit $status
