# Sourced by the shell tests: the build's files and the tools they need, a
# scratch directory, and the two checks they make.

# The build's programs and files that the suite names in SRT_BUILT (colon
# separated): ctest cannot build them, so a missing one fails here, by name.
built() {
    local f files
    IFS=: read -ra files <<<"${SRT_BUILT:-}"
    for f in "${files[@]}"; do
        if [ ! -e "$f" ]; then
            echo "$f: not built; build it first (cmake --build BUILD_DIR)"
            exit 1
        fi
    done
}
built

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

# design_params MODEL: the design's parameters from a table's model options
# (one word, "" for the default): radix a dbits wbits fbits carry_save one_hot.
design_params() {
    radix=4 a='' dbits=3 wbits=7 fbits=4 carry_save=1
    local opt OPTIND=1
    # shellcheck disable=SC2086
    while getopts "r:a:d:w:f:n" opt $1; do
        case $opt in
        r) radix=$OPTARG ;;
        a) a=$OPTARG ;;
        d) dbits=$OPTARG ;;
        w) wbits=$OPTARG ;;
        f) fbits=$OPTARG ;;
        n) carry_save=0 ;;
        *) echo "bad model options: $1"; exit 2 ;;
        esac
    done
    a=${a:-$((radix / 2))}
    one_hot=$([ "$radix" = 4 ] && [ "$a" = 2 ] && echo 1 || echo 0)
}
