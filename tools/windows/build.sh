#!/bin/bash
# Configures the Windows build folder with the MinGW toolchain, Zstandard and libzip (built into
# the cache first when they are not there: tools/windows/build-libraries.sh, a few minutes) and,
# when it is in the cache, the Windows Qt (tools/windows/build-qt.sh), then builds the targets
# named.
# Usage: tools/windows/build.sh <build folder> [target...]
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:?usage: build.sh <build folder> [target...]}
shift
qt=$("$root/tools/windows/build-qt.sh" --prefix)
"$root/tools/windows/build-libraries.sh"
libraries=$("$root/tools/windows/build-libraries.sh" --prefix)

# A folder configured before the Qt was in the cache is configured again to find it.
configured_qt=""
configured_libraries=""
if [ -f "$build/CMakeCache.txt" ]; then
  configured_qt=$(sed -n 's/^TESSARIL_WINDOWS_QT:[A-Z]*=//p' "$build/CMakeCache.txt")
  configured_libraries=$(sed -n 's/^TESSARIL_WINDOWS_LIBRARIES:[A-Z]*=//p' "$build/CMakeCache.txt")
fi
have_qt=""
[ -f "$qt/lib/cmake/Qt6/Qt6Config.cmake" ] && have_qt=$qt
if [ ! -f "$build/CMakeCache.txt" ] || [ "$configured_qt" != "$have_qt" ] ||
   [ "$configured_libraries" != "$libraries" ]; then
  generator=()
  command -v ninja >/dev/null && [ ! -f "$build/CMakeCache.txt" ] && generator=(-G Ninja)
  cmake -S "$root" -B "$build" "${generator[@]}" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON \
    -DTESSARIL_WINDOWS_QT="$have_qt" \
    -DTESSARIL_WINDOWS_LIBRARIES="$libraries"
fi
# The editor is a target only when it can be built (cmake/windows.cmake says why not).
missing=$(sed -n 's/^TESSARIL_WINDOWS_EDITOR_MISSING:INTERNAL=//p' "$build/CMakeCache.txt")
if [ -n "$missing" ] && [[ " $* " == *" tessaril-editor "* ]]; then
  cmake --build "$build" --parallel "${JOBS:-$(nproc)}"
  echo "tessaril-editor.exe is not built: $missing" >&2
  exit 1
fi
if [ $# -gt 0 ]; then
  targets=()
  for t in "$@"; do targets+=(--target "$t"); done
  cmake --build "$build" --parallel "${JOBS:-$(nproc)}" "${targets[@]}"
else
  cmake --build "$build" --parallel "${JOBS:-$(nproc)}"
fi
