# Sourced by the shell tests: the build's files and the tools they need, a
# scratch directory, the two checks they make, the toolkit's programs, the
# design's parameters for a table, and the one way to break a table.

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

# program NAME: the path of the toolkit's program NAME in SRT_BIN, the
# folder of the build's programs (the suite sets it for every shell test);
# fails when it is not set or the program is not built.
program() {
    if [ -z "${SRT_BIN:-}" ] || [ ! -x "$SRT_BIN/$1" ]; then
        echo "${SRT_BIN:-SRT_BIN (not set)}/$1: not built; build it first (cmake --build BUILD_DIR)" >&2
        exit 1
    fi
    echo "$SRT_BIN/$1"
}

# design_params TABLE [MODEL]: the design's parameters for the case form
# TABLE, as srtdiv --params prints them, into the array params (NAME=VALUE,
# without XLEN and K); MODEL (one word, "" for none) is the model options,
# which must agree with the table's model line.
design_params() {
    local srtdiv out
    srtdiv=$(program srtdiv) || exit 1
    # shellcheck disable=SC2086
    out=$("$srtdiv" ${2:-} -t "$1" --params) || exit 1
    # shellcheck disable=SC2034 # for the caller
    mapfile -t params < <(grep -v '^XLEN=\|^K=' <<<"$out")
}

# break_table TABLE KEY CODE OUT: the case form TABLE with KEY's arm (as the
# writers write the key: 110_0001100) turned to the digit code CODE, into
# OUT (TABLE itself too). The one way the shell tests and the build break a
# table on purpose. Fails unless TABLE has one arm for KEY, holding another
# code: a test of a broken table must not pass on an unbroken one.
break_table() {
    local arm="'b$2: q = [0-9]*'b"
    if [ "$(grep -c "$arm" "$1")" != 1 ]; then
        echo "$1: not one arm for key $2"
        exit 1
    fi
    if grep -q "$arm$3;" "$1"; then
        echo "$1: key $2 holds $3 already"
        exit 1
    fi
    sed "/'b$2:/s/'b[01]*;/'b$3;/" "$1" >"$4.new"
    mv "$4.new" "$4"
}
