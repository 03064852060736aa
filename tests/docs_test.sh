#!/usr/bin/env bash
# The toolkit as it is shipped:
#   docs_test.sh install BUILD [PROG...]   install into a fresh prefix and run every program from there;
#                                          each PROG must be installed with its page too, and
#                                          the file formats' pages too
#   docs_test.sh lint PAGE...              every manual page renders without a warning
#   docs_test.sh examples BINDIR FILE...   every "$ command" example of the Markdown files
#                                          (README.md, docs/*.md) as written, and of the pages
#                                          as man prints them, shows exactly what the command
#                                          prints (the pages need groff); a file's examples run
#                                          in order in one folder, which holds a link to rtl/
#                                          as the clone's top does; an example that runs Yosys
#                                          or Icarus is left out, and the test skipped, where
#                                          that tool is missing
#   docs_test.sh hdl BINDIR PAGE...        every Verilog module in the pages as man prints them
#                                          compiles cleanly under Icarus Verilog and runs
#                                          silently beside the programs' real output
#                                          (77 when iverilog or groff is missing)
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

# blocks FILE: FILE's example blocks, each closed by a line END: a Markdown
# file's fenced blocks as written, a page's .EX blocks as man prints them (groff's
# rendering less the block's indent), so that what runs is what a reader
# copies from the page. A page's block opens with a line "@@TABS COLUMNS", the
# tab stops in effect (as expand -t takes them). Fails on a line printed left
# of its block or on tab stops other than left-aligned ones.
blocks() {
    case $1 in
    *.md) awk '/^```/ { inside = !inside; print "END"; next } inside' "$1" ;;
    *)
        awk '/^\.EE/ { print "@@EE@@" } { print } /^\.EX/ { print "@@EX@@ \\w\(aq0\(aq \\n[.tabs]" }' "$1" |
            groff -man -t -Tutf8 -P-cbou |
            awk '# columns(W, TABS): groff tab stops such as "120u288u" or "T120u", in
                 # columns of width W: the fixed stops, then the repeated ones up to 400
                 function columns(w, tabs,   list, at, step, t) {
                     list = ""; at = 0; step = 0
                     while (match(tabs, /^ *T?[0-9]+uL?/)) {
                         t = substr(tabs, 1, RLENGTH); tabs = substr(tabs, RLENGTH + 1)
                         sub(/^ */, "", t)
                         if (t ~ /^T/) { step = substr(t, 2) + 0; continue }
                         if (step || (t + 0) % w) return ""
                         at = (t + 0) / w; list = list "," at
                     }
                     if (tabs != "" || step % w) return ""
                     if (step)
                         for (at += step / w; at <= 400; at += step / w) list = list "," at
                     return substr(list, 2)
                 }
                 /^ *@@EX@@ / { inside = 1; indent = index($0, "@") - 1
                                tabs = columns($2 + 0, substr($0, index($0, $3)))
                                if (tabs == "") exit 1
                                print "@@TABS " tabs; next }
                 /^ *@@EE@@$/ { inside = 0; print "END"; next }
                 inside && /[^ ]/ && match($0, /^ */) && RLENGTH < indent { exit 1 }
                 inside { print substr($0, indent + 1) }'
        ;;
    esac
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
    for f in srt-table srt-vectors; do
        [ -f "$prefix/share/man/man5/$f.5" ] || fail "$f.5 not installed"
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
        out=$(groff -man -t -ww -Tutf8 "$page" 2>&1 >/dev/null)
        [ -z "$out" ] || fail "$page: $out"
    done
    ;;
examples)
    bindir=$1
    shift
    n=0
    unrendered= unchecked= tools=
    rtl=$(cd "$(dirname "$0")/../rtl" && pwd)
    for file in "$@"; do
        tabs=
        case $file in
        *.md) ;;
        *) if ! command -v groff >/dev/null 2>&1; then
               unrendered="$unrendered $file"
               continue
           fi ;;
        esac
        n_file=$((${n_file:-0} + 1))
        dir=$tmp/file$n_file
        mkdir "$dir"
        ln -s "$rtl" "$dir/rtl"
        blocks "$file" >"$tmp/blocks" || fail "$file: a block printed left of its indent, or its tabs"
        cmd=
        # runs WORD...: whether the command names one of the words as a word of its own.
        runs() {
            local w
            for w in "$@"; do
                printf '%s\n' "$cmd" | grep -Eq "(^|[^[:alnum:]_-])$w([^[:alnum:]_.-]|\$)" && return 0
            done
            return 1
        }
        check() {
            [ -n "$cmd" ] || return 0
            n=$((n + 1))
            if printf '%s' "$cmd" | LC_ALL=C grep -q '[^ -~]'; then
                fail "$file: \$ $cmd: a character that no shell reads as typed"
            fi
            # The outside tools that the command runs, itself or through srtprove or yosys-cells.
            local_need=
            runs srtprove yosys yosys-cells && local_need=yosys
            runs iverilog vvp && local_need="$local_need iverilog vvp"
            for t in $local_need; do
                if ! command -v "$t" >/dev/null 2>&1; then
                    unchecked="$unchecked $file:\$ ${cmd%% *}"
                    tools="$tools $t"
                    cmd=
                    return 0
                fi
            done
            (cd "$dir" && PATH=$bindir:$PATH sh -c "$cmd") >"$tmp/out" 2>&1 || true
            # A page shows tabs as spaces and no blank at a line's end.
            if [ -n "$tabs" ]; then
                expand -t "$tabs" "$tmp/out" | sed 's/ *$//' >"$tmp/got"
            else
                mv "$tmp/out" "$tmp/got"
            fi
            if ! cmp -s "$tmp/got" "$tmp/want"; then
                echo "$file: \$ $cmd"
                diff "$tmp/want" "$tmp/got" || true
                wrong=$((${wrong:-0} + 1))
            fi
            cmd=
        }
        while IFS= read -r line; do
            if [ "$line" = END ]; then
                check
            elif [ "${line#@@TABS }" != "$line" ]; then
                tabs=${line#@@TABS }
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
    # Every example is run, so that one run shows all that differ.
    [ -z "${wrong:-}" ] || fail "$wrong of $n examples print something else"
    echo "$n examples"
    if [ -n "$unrendered$unchecked" ]; then
        echo "not checked:$unrendered$unchecked"
        [ -z "$unrendered" ] || need groff
        # shellcheck disable=SC2086
        need $tools
    fi
    ;;
hdl)
    bindir=$1
    shift
    need iverilog groff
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
        # Each block that starts with "module" goes to a file of its own.
        blocks "$page" >blocks || fail "$page: a block printed left of its indent, or its tabs"
        awk -v dir="$tmp" 'BEGIN { out = "" }
             /^@@TABS / { next }
             $0 == "END" { if (out ~ /^module /) printf "%s", out > (dir "/page" ++n ".v"); out = ""; next }
             { out = out $0 "\n" }' blocks
        for v in page*.v; do
            [ -e "$v" ] || continue
            n=$((n + 1))
            mv "$v" "ex$n.v"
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
