#!/usr/bin/env bash
# The toolkit as it is shipped:
#   docs_test.sh install BUILD [PROG...]   install into a fresh prefix and run every program from there;
#                                          each PROG must be installed with its page too
#   docs_test.sh lint PAGE...              every manual page renders without a warning
#   docs_test.sh examples BINDIR FILE...   every "$ command" example in the pages and the
#                                          README shows exactly what the command prints
#   docs_test.sh hdl BINDIR PAGE...        every Verilog module in the pages compiles cleanly
#                                          under Icarus Verilog and runs silently beside the
#                                          programs' real output (77 when iverilog is missing)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
mode=$1
shift
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fail() {
    echo "$*"
    exit 1
}

case $mode in
install)
    build=$1
    shift
    prefix=$tmp/prefix
    cmake --install "$build" --prefix "$prefix" >/dev/null
    for p in quadtrace duotrace plagen quotvec remvec "$@"; do
        [ -x "$prefix/bin/$p" ] || fail "$p not installed"
        [ -f "$prefix/share/man/man1/$p.1" ] || fail "$p.1 not installed"
    done
    mkdir "$tmp/run"
    cd "$tmp/run"
    "$prefix/bin/quadtrace" 0.75 0.875 8 16 >trace
    [ "$(grep -c '^i = ' trace)" = 16 ] || fail "quadtrace: not a whole trace"
    grep -qx 'REM = 000.0110000000000000' trace || fail "quadtrace: wrong remainder"
    "$prefix/bin/duotrace" 0.5 0.75 3 4 | grep -qx 'true = 000.1010, computed = 000.1000' ||
        fail "duotrace: wrong quotients"
    [ "$("$prefix/bin/plagen" | wc -c)" = 32799 ] || fail "plagen: wrong size"
    "$prefix/bin/quotvec" && "$prefix/bin/remvec"
    [ "$(cat inttestvectors modtestvectors | wc -c)" = 10200 ] || fail "vector files: wrong size"
    sed -n 40p modtestvectors | grep -qx '00000000000000ff_0000000000000012_0000000000000003' ||
        fail "remvec: wrong line 40"
    ;;
lint)
    need groff
    for page in "$@"; do
        out=$(groff -man -t -ww -z "$page" 2>&1)
        [ -z "$out" ] || fail "$page: $out"
    done
    ;;
examples)
    bindir=$1
    shift
    n=0
    for file in "$@"; do
        # Each example: a "$ " line with the command, then its output up to the
        # next "$ " line or the end of the block.
        case $file in
        *.md) awk '/^```/ { inside = !inside; print "END"; next } inside' "$file" ;;
        *) awk '/^\.EX/ { inside = 1; next } /^\.EE/ { inside = 0; print "END"; next } inside' "$file" |
            sed -e 's/\\-/-/g' -e "s/\\\\(aq/'/g" -e 's/\\(ga/`/g' -e 's/\\&//g' -e 's/\\e/\\/g' ;;
        esac >"$tmp/blocks"
        cmd=
        check() {
            [ -n "$cmd" ] || return 0
            n=$((n + 1))
            mkdir "$tmp/ex$n"
            (cd "$tmp/ex$n" && PATH=$bindir:$PATH sh -c "$cmd") >"$tmp/got" 2>&1 || true
            if ! cmp -s "$tmp/got" "$tmp/want"; then
                echo "$file: \$ $cmd"
                diff "$tmp/want" "$tmp/got" || true
                exit 1
            fi
            cmd=
        }
        while IFS= read -r line; do
            if [ "$line" = END ]; then
                check
            elif [ "${line#\$ }" != "$line" ]; then
                check
                cmd=${line#\$ }
                : >"$tmp/want"
            elif [ -n "$cmd" ]; then
                printf '%s\n' "$line" >>"$tmp/want"
            fi
        done <"$tmp/blocks"
    done
    [ "$n" -gt 0 ] || fail "no examples found"
    echo "$n examples"
    ;;
hdl)
    bindir=$1
    shift
    need iverilog
    pages=()
    for page in "$@"; do
        pages+=("$(cd "$(dirname "$page")" && pwd)/$(basename "$page")")
    done
    cd "$tmp"
    PATH=$bindir:$PATH
    plagen >qsel_case.vh
    quotvec
    remvec
    n=0
    for page in "${pages[@]}"; do
        # Each .EX block that starts with "module" goes to a file of its own.
        awk -v dir="$tmp" '/^\.EX/ { inside = 1; out = ""; next }
             /^\.EE/ { if (out ~ /^module /) printf "%s", out > (dir "/page" ++n ".v"); inside = 0; next }
             inside { out = out $0 "\n" }' "$page"
        for v in page*.v; do
            [ -e "$v" ] || continue
            n=$((n + 1))
            sed -e 's/\\-/-/g' -e "s/\\\\(aq/'/g" -e 's/\\(ga/`/g' -e 's/\\e/\\/g' "$v" >"ex$n.v"
            rm "$v"
            out=$(iverilog -Wall -g2005 -I. -o "ex$n" "ex$n.v" 2>&1 && vvp -n "ex$n" 2>&1) ||
                fail "$page: $out"
            [ -z "$out" ] || fail "$page: $out"
        done
    done
    [ "$n" -gt 0 ] || fail "no modules found"
    echo "$n modules"
    ;;
esac
echo ok
