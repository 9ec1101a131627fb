#!/bin/bash
# Builds Qt for 64-bit Windows, static, once per machine, from Debian's own qt6-base source:
# the same version as the host Qt, whose moc, rcc and uic the cross build runs.
#
#   tools/windows/build-qt.sh            # builds the cache when it is missing, else says where it is
#   tools/windows/build-qt.sh --prefix   # prints the cache's folder and exits
#
# The cache is ${XDG_CACHE_HOME:-~/.cache}/tessaril/qt6-mingw-<version>. The build goes into a
# folder named .partial beside it and is renamed only once it installed whole, so a cut build
# leaves no cache that looks finished; a new run goes on from where the cut one stopped.
# Two runs at once do not clash: the second waits for the first.
#
# The source comes through a private deb-src list built from the machine's own apt sources,
# under the cache folder: the system's apt configuration is neither read for writing nor changed.
# Run it under `nice -n 19` to let it use only the idle processor time.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/tessaril
host_version=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || true)
if [ -z "$host_version" ]; then
  echo "build-qt: the host Qt (qt6-base-dev) is not installed; its tools build the Windows Qt" >&2
  exit 1
fi
upstream=${host_version%%+*}          # 6.4.2+dfsg-10 -> 6.4.2
upstream=${upstream%%-*}
prefix=$cache/qt6-mingw-$upstream
partial=$prefix.partial
work=$cache/qt6-mingw-$upstream.work
jobs=${JOBS:-$(nproc)}

if [ "${1:-}" = --prefix ]; then
  echo "$prefix"
  exit 0
fi

say() { echo "build-qt: $*"; }

mkdir -p "$cache"
exec 9>"$cache/qt6-mingw-$upstream.lock"
if ! flock -n 9; then
  say "another build of the Windows Qt is running; waiting for it (log: $cache/qt-build.log)"
  flock 9
fi
if [ -f "$prefix/lib/cmake/Qt6/Qt6Config.cmake" ]; then
  say "the Windows Qt $upstream is in $prefix"
  exit 0
fi
say "the Windows Qt $upstream is not in $prefix: building it from Debian's qt6-base $host_version"
say "(about an hour of processor time, once per machine)"
started=$(date +%s)

# 1. The source, through a private deb-src list built from the machine's own apt sources
# (apt-source.sh), unpacked in $work/src.
source_tree=$("$here/apt-source.sh" qt6-base "$host_version" "$work" | tail -n1)

# 2. Configure: static, for win32-g++ with the project's MinGW toolchain file, with the host
# Qt's tools. Only what the editor links is built: Core, Gui, Widgets and the Windows platform
# plugin (and Test, for window tests made with this Qt). Debian's source has no wintab, so the
# tablet events are off.
build_dir=$work/build
if [ ! -f "$build_dir/build.ninja" ]; then
  # A copy of the toolchain file that outlives this checkout, for a later run that goes on.
  cp "$root/cmake/mingw-w64.cmake" "$work/mingw-w64.cmake"
  rm -rf "$build_dir" "$partial"
  mkdir -p "$build_dir"
  say "configuring in $build_dir"
  (cd "$build_dir" && "$source_tree/configure" \
      -prefix "$partial" \
      -xplatform win32-g++ \
      -static -release \
      -qt-host-path /usr \
      -nomake examples -nomake tests \
      -no-feature-tabletevent \
      -no-opengl \
      -no-feature-sql -no-feature-network -no-feature-printsupport -no-feature-dbus \
      -no-feature-concurrent -no-feature-xml \
      -qt-zlib -qt-libpng -qt-libjpeg -qt-pcre -qt-harfbuzz -qt-freetype \
      -- -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$work/mingw-w64.cmake" \
      -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake \
      -DCMAKE_INSTALL_PREFIX="$partial")
fi

# 3. Build, with ninja's [done/total] progress on every line.
say "building with $jobs jobs"
NINJA_STATUS="[%f/%t %p] " cmake --build "$build_dir" --parallel "$jobs"
say "installing into $partial"
cmake --install "$build_dir" >/dev/null
[ -f "$partial/lib/cmake/Qt6/Qt6Config.cmake" ] || { say "the install holds no Qt6Config.cmake" >&2; exit 1; }
rm -rf "$prefix"
mv "$partial" "$prefix"
say "done in $(( ($(date +%s) - started) / 60 )) minutes: $prefix"
