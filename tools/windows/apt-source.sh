#!/bin/bash
# Fetches and unpacks a Debian source package, with Debian's patches applied, through a private
# apt configuration: every deb line of the machine's own sources turned into a deb-src line.
# The system's apt configuration is neither written nor changed.
#
#   tools/windows/apt-source.sh <package> <version, or empty for the newest> <work folder>
#
# The work folder gets apt/ (the private configuration and its lists) and src/ (the unpacked
# tree, marked by src/.unpacked once it is whole). A later run that finds the mark fetches
# nothing. The tree's path is the last line on stdout; the progress goes to stderr.
#
# When the archive lists the version but cannot serve it, the newest other Debian revision of
# the same upstream version is unpacked instead, with a warning; src/.unpacked names what was.
set -euo pipefail

if [ $# -ne 3 ] || [ -z "$1" ] || [ -z "$3" ]; then
  echo "usage: $0 <package> <version-or-empty> <work folder>" >&2
  exit 2
fi
package=$1
version=$2
work=$3

say() { echo "apt-source: $*" >&2; }

apt_dir=$work/apt
src_dir=$work/src
if [ ! -f "$src_dir/.unpacked" ]; then
  rm -rf "$apt_dir" "$src_dir"
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d" "$src_dir"
  touch "$apt_dir/status"
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list >"$apt_dir/sources.list"
  else
    : >"$apt_dir/sources.list"
  fi
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    sed 's/^Types:.*/Types: deb-src/' "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
  done
  for f in /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
  done
  apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list"
            -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
            -o "Dir::State::Lists=$apt_dir/lists"
            -o "Dir::State::Status=$apt_dir/status"
            -o "Dir::Cache=$apt_dir/cache"
            -o "Debug::NoLocking=1"
            -o "APT::Sandbox::User=root")
  say "fetching the source list into $apt_dir"
  apt-get "${apt_opts[@]}" update -qq >&2
  say "fetching and unpacking $package ${version:-(the newest)} into $src_dir"
  if ! (cd "$src_dir" && apt-get "${apt_opts[@]}" source -qq "$package${version:+=$version}") >&2; then
    [ -n "$version" ] || exit 1
    # The archive lists the version but does not serve it: a security update whose pool the
    # mirror lacks, or a revision that was replaced. The newest other Debian revision of the same
    # upstream version that can be fetched is taken instead, and said loudly.
    upstream() { local v=${1#*:}; echo "${v%-*}"; }
    wanted=$(upstream "$version")
    fetched=
    for other in $(apt-cache "${apt_opts[@]}" showsrc --only-source "$package" 2>/dev/null |
                   sed -n 's/^Version: //p' | sort -u | sort -r -V); do
      if [ "$other" = "$version" ] || [ "$(upstream "$other")" != "$wanted" ]; then
        continue
      fi
      find "$src_dir" -mindepth 1 -maxdepth 1 -exec rm -rf {} +
      say "WARNING: $package $version cannot be fetched; trying $package $other, the same upstream version"
      if (cd "$src_dir" && apt-get "${apt_opts[@]}" source -qq "$package=$other") >&2; then
        fetched=$other
        break
      fi
    done
    if [ -z "$fetched" ]; then
      say "no revision of $package $wanted can be fetched"
      exit 1
    fi
    say "WARNING: unpacked $package $fetched in place of $version; the patches $version adds are missing"
    version=$fetched
  fi
  echo "$package ${version:-(the newest)}" >"$src_dir/.unpacked"
fi

# The tree is named <package>-<upstream version>.
source_tree=$(find "$src_dir" -mindepth 1 -maxdepth 1 -type d -name "$package-*" | sort | head -n1)
if [ -z "$source_tree" ]; then
  say "no unpacked $package in $src_dir"
  exit 1
fi
echo "$source_tree"
