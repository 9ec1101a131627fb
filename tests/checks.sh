# The checks of the test scripts, one result line each; source it, and end with `finish NAME`.

passed=0
failed=0
check() {  # check <what> <command>...: passes if the command succeeds; shows its output if not
    local what=$1
    shift
    local output
    if output=$("$@" 2>&1); then
        passed=$((passed + 1))
        echo "ok: $what"
    else
        failed=$((failed + 1))
        echo "FAIL: $what"
        [ -z "$output" ] || sed 's/^/    /' <<<"$output"
    fi
}
equals() { [ "$1" = "$2" ] || { echo "'$1', expected '$2'"; return 1; }; }
finish() {  # finish <name>: the closing count; fails if any check did
    echo "$1: $passed passed, $failed failed"
    [ "$failed" = 0 ]
}
