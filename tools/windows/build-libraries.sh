#!/bin/bash
# Builds Zstandard and libzip for 64-bit Windows, static, once per machine, from Debian's own
# libzstd and libzip sources: the same versions as the host's libzstd-dev and libzip-dev.
# Debian has zlib for MinGW-w64 but neither of these; the RetroArch RZIP states need
# Zstandard, the bsnes archives libzip.
#
#   tools/windows/build-libraries.sh            # builds the cache when it is missing, else says where it is
#   tools/windows/build-libraries.sh --prefix   # prints the cache's folder and exits
#
# The cache is ${XDG_CACHE_HOME:-~/.cache}/tessaril/mingw-libraries-<zstd version>-<libzip version>,
# one prefix holding include/, lib/libzstd.a, lib/libzip.a and the CMake and pkg-config files
# both projects install. The install goes into a folder named .partial beside it and is renamed
# only once both libraries are in and link, so a cut build leaves no cache that looks finished.
# Two runs at once do not clash: the second waits for the first.
#
# libzip is built against Debian's MinGW zlib (libz-mingw-w64-dev) and nothing else: no bzip2,
# xz, Zstandard or cryptography (so no AES archives), no tools, tests, examples or manuals.
# Its installed zipconf.h defines ZIP_STATIC, so <zip.h> declares no dllimport functions.
# A program links -lzip -lzstd -lz; libzip also calls advapi32 (CryptGenRandom), which GCC
# links by default.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/tessaril
triplet=x86_64-w64-mingw32
mingw_root=/usr/$triplet

say() { echo "build-libraries: $*"; }

# The source package's version of an installed binary package: a rebuild (+b1) has none of its own.
source_version() {
  local version
  version=$(dpkg-query -W -f='${source:Version}' "$1" 2>/dev/null || true)
  if [ -z "$version" ]; then
    say "$1 is not installed; the Windows build takes the same version of its source" >&2
    exit 1
  fi
  echo "$version"
}
# 1:1.5.4+dfsg2-5+deb12u1 -> 1.5.4
upstream() {
  local version=${1#*:}
  version=${version%-*}
  echo "${version%%+*}"
}

zstd_version=$(source_version libzstd-dev)
libzip_version=$(source_version libzip-dev)
name=mingw-libraries-$(upstream "$zstd_version")-$(upstream "$libzip_version")
prefix=$cache/$name
partial=$prefix.partial
work=$cache/$name.work
jobs=${JOBS:-$(nproc)}

if [ "${1:-}" = --prefix ]; then
  echo "$prefix"
  exit 0
fi

mkdir -p "$cache"
exec 9>"$cache/$name.lock"
if ! flock -n 9; then
  say "another build of the Windows libraries is running; waiting for it"
  flock 9
fi
if [ -f "$prefix/lib/libzstd.a" ] && [ -f "$prefix/lib/libzip.a" ]; then
  say "the Windows Zstandard and libzip are in $prefix"
  exit 0
fi
if [ ! -f "$mingw_root/lib/libz.a" ] || [ ! -f "$mingw_root/include/zlib.h" ]; then
  say "the MinGW zlib is not installed (libz-mingw-w64-dev); libzip is built against it" >&2
  exit 1
fi
say "building Zstandard (libzstd $zstd_version) and libzip ($libzip_version) for Windows into $prefix"
started=$(date +%s)

# 1. The sources, each through its own private deb-src list.
zstd_tree=$("$here/apt-source.sh" libzstd "$zstd_version" "$work/libzstd" | tail -n1)
libzip_tree=$("$here/apt-source.sh" libzip "$libzip_version" "$work/libzip" | tail -n1)
say "sources: $(cat "$work/libzstd/src/.unpacked"), $(cat "$work/libzip/src/.unpacked")"

# A copy of the toolchain file that outlives this checkout, for a later run that goes on.
cp "$root/cmake/mingw-w64.cmake" "$work/mingw-w64.cmake"
# Both are configured for the final folder, whose path the pkg-config files hold, and
# installed into the partial one.
common=(-G Ninja
        -DCMAKE_TOOLCHAIN_FILE="$work/mingw-w64.cmake"
        -DCMAKE_BUILD_TYPE=Release
        -DCMAKE_INSTALL_PREFIX="$prefix"
        -DBUILD_SHARED_LIBS=OFF)
mkdir -p "$partial"

# 2. Zstandard, with its CMake project: the static library only, without the decoders of the
# formats before 0.8. Its x86-64 assembly is for ELF targets and compiles to nothing here.
say "configuring Zstandard in $work/build-zstd"
cmake -S "$zstd_tree/build/cmake" -B "$work/build-zstd" "${common[@]}" \
    -DZSTD_BUILD_STATIC=ON \
    -DZSTD_BUILD_SHARED=OFF \
    -DZSTD_BUILD_PROGRAMS=OFF \
    -DZSTD_BUILD_TESTS=OFF \
    -DZSTD_BUILD_CONTRIB=OFF \
    -DZSTD_LEGACY_SUPPORT=OFF >/dev/null
say "building Zstandard with $jobs jobs"
cmake --build "$work/build-zstd" --parallel "$jobs"
cmake --install "$work/build-zstd" --prefix "$partial" >/dev/null

# 3. libzip, against the MinGW zlib's static library (the toolchain would find its DLL's import
# library first).
say "configuring libzip in $work/build-libzip"
cmake -S "$libzip_tree" -B "$work/build-libzip" "${common[@]}" \
    -DZLIB_INCLUDE_DIR="$mingw_root/include" \
    -DZLIB_LIBRARY="$mingw_root/lib/libz.a" \
    -DENABLE_BZIP2=OFF \
    -DENABLE_LZMA=OFF \
    -DENABLE_ZSTD=OFF \
    -DENABLE_COMMONCRYPTO=OFF \
    -DENABLE_GNUTLS=OFF \
    -DENABLE_MBEDTLS=OFF \
    -DENABLE_OPENSSL=OFF \
    -DENABLE_WINDOWS_CRYPTO=OFF \
    -DBUILD_TOOLS=OFF \
    -DBUILD_REGRESS=OFF \
    -DBUILD_EXAMPLES=OFF \
    -DBUILD_DOC=OFF \
    --no-warn-unused-cli >/dev/null
say "building libzip with $jobs jobs"
cmake --build "$work/build-libzip" --parallel "$jobs"
cmake --install "$work/build-libzip" --prefix "$partial" >/dev/null

# 4. Both link into a Windows program, the way the editor links them.
say "linking a program against both"
cat >"$work/link-check.c" <<'EOF'
#include <stdio.h>
#include <zip.h>
#include <zstd.h>

int main(void)
{
    printf("zstd %s, libzip %s\n", ZSTD_versionString(), zip_libzip_version());
    return 0;
}
EOF
"$triplet-gcc-posix" -static -Werror -I"$partial/include" "$work/link-check.c" \
    -L"$partial/lib" -lzip -lzstd -L"$mingw_root/lib" -lz -o "$work/link-check.exe"

for file in lib/libzstd.a lib/libzip.a include/zstd.h include/zip.h include/zipconf.h \
            lib/pkgconfig/libzstd.pc lib/pkgconfig/libzip.pc \
            lib/cmake/zstd/zstdConfig.cmake lib/cmake/libzip/libzip-config.cmake; do
  [ -f "$partial/$file" ] || { say "the install lacks $file" >&2; exit 1; }
done
rm -rf "$prefix"
mv "$partial" "$prefix"
say "done in $(( $(date +%s) - started )) seconds: $prefix"
