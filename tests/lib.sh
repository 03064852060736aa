# Sourced by the shell tests: the tools they need, a scratch directory, and
# the two checks they make.

# need TOOL...: exits 77 (skipped) when one is missing, except under
# CI=true, where a missing tool fails the test.
need() {
    local t
    for t in "$@"; do
        if ! command -v "$t" >/dev/null 2>&1; then
            echo "$t not installed"
            [ "${CI:-}" = true ] && exit 1
            exit 77
        fi
    done
}

# scratch: from here on, work in a fresh directory ($tmp), removed at exit.
scratch() {
    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' EXIT
    cd "$tmp"
}

# quiet COMMAND...: any output of the tool fails the test, as an error would.
quiet() {
    "$@" >tool.out 2>&1 || { cat tool.out; exit 1; }
    if [ -s tool.out ]; then cat tool.out; exit 1; fi
}

# expect GOT WANT
expect() {
    if [ "$1" != "$2" ]; then
        printf 'got:  %s\nwant: %s\n' "$1" "$2"
        exit 1
    fi
}
