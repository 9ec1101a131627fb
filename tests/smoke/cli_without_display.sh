#!/usr/bin/env bash
# The command line answers --help, --version and mistakes with no display at all: no X server,
# no Wayland, no Qt platform chosen.
# Usage: cli_without_display.sh <path of tessaril-editor> <version>
set -uo pipefail

editor=${1:?usage: cli_without_display.sh <editor binary> <version>}
version=${2:?usage: cli_without_display.sh <editor binary> <version>}
[ -x "$editor" ] || { echo "cli_without_display: no editor binary at $editor" >&2; exit 1; }

source "$(dirname "$0")/../checks.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# run <args>...: runs the editor without a display; sets $status, $out and $err.
run() {
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work" \
        timeout 20 "$editor" "$@" >"$work/out" 2>"$work/err"
    status=$?
    out=$(cat "$work/out")
    err=$(cat "$work/err")
}
# expect <what> <condition>...: a check of the last run, which shows the run when it fails.
expect() {
    local what=$1
    shift
    check "$what" as_run "$@"
}
as_run() {
    "$@" && return 0
    echo "exit $status"
    echo "stdout: $out"
    echo "stderr: $err"
    return 1
}

for option in --help -h; do
    run "$option"
    expect "$option exits 0 with the usage on standard output and nothing on standard error" \
        eval '[ "$status" = 0 ] && [[ $out == "Usage: tessaril-editor [OPTION]... [FILE]"* ]] && [ -z "$err" ]'
done
run --help
expect "--help names the options and FILE" \
    eval '[[ $out == *--version* && $out == *FILE* ]]'

for option in --version -v; do
    run "$option"
    expect "$option exits 0 with the program's name and version first" \
        eval '[ "$status" = 0 ] && [ "$(head -n1 <<<"$out")" = "tessaril-editor $version" ] && [ -z "$err" ]'
done

run --bogus
expect "an unknown option exits 2 with the usage line on standard error only" \
    eval '[ "$status" = 2 ] && [ -z "$out" ] && [[ $err == *"unknown option '"'"'--bogus'"'"'"* ]] && [[ $err == *"Usage: tessaril-editor"* ]]'
run first.zst second.zst
expect "a second file exits 2 with the usage line on standard error only" \
    eval '[ "$status" = 2 ] && [ -z "$out" ] && [[ $err == *"Usage: tessaril-editor"* ]]'
run first.zst -style
expect "a Qt option without its value exits 2" eval '[ "$status" = 2 ] && [ -z "$out" ]'

# The check above means something only if the window itself cannot start here.
run "$work/missing.zst" 2>/dev/null  # the shell reports the abort of Qt
expect "without these options the program needs a display, and has none here" \
    eval '[ "$status" != 0 ] && [ "$status" != 124 ]'

finish cli_without_display
