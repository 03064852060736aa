# Sourced by the benches: BUILD_DIR (the first argument, default the
# checkout's build) and its programs' folder, bin.
#   builddir "${1:-}" PROG...    sets build and bin; fails unless each PROG is built
builddir() {
    build=${1:-$(dirname "${BASH_SOURCE[0]}")/../build}
    shift
    if [ ! -d "$build" ]; then
        echo "$build: no build there; build first: cmake -S . -B build && cmake --build build -j" >&2
        exit 2
    fi
    build=$(cd "$build" && pwd)
    bin=$build/bin
    local p
    for p in "$@"; do
        if [ ! -x "$bin/$p" ]; then
            echo "$bin/$p: not built; build first: cmake --build $build -j" >&2
            exit 2
        fi
    done
}

# The designs of the test grid (tests/grid.h), in its order: "plagen" for
# plagen's table, else srtgen's options for the table.
grid_designs=(
    "-r 2 -a 1 -d 0 -f 1 -w 4"
    "-r 2 -n -d 0 -f 0 -w 2"
    plagen
    "-r 4 -d 3 -f 4 -w 7"
    "-r 4 -n -d 3 -f 3 -w 6"
    "-r 4 -a 3 -d 2 -f 2 -w 6"
    "-r 8 -a 4 -d 5 -f 7 -w 11"
    "-r 8 -a 6 -d 4 -f 4 -w 8"
    "-r 8 -a 7 -d 3 -f 3 -w 8"
    "-r 2 -a 1 -d 9 -f 1 -w 4"
)

# grid_tables: one line per grid design, "NAME|TABLE|MODEL", the tables that
# the test build wrote (build/tests/grid), plagen's as the build writes it,
# and the non-redundant radix-2 fixture that srtgen does not make.
grid_tables() {
    local opts name src
    src=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    for opts in "${grid_designs[@]}"; do
        case $opts in
        plagen) echo "plagen|$build/divider/qsel_case.vh|-r 4 -a 2 -d 3 -f 4 -w 7" ;;
        "-r 2 -n -d 0 -f 0 -w 2") echo "r2_nonredundant|$src/tests/hdl/qsel_r2_nonredundant.vh|$opts" ;;
        *)
            name=$(tr -cd 'a-z0-9' <<<"$opts")
            echo "$name|$build/tests/grid/$name.vh|$opts"
            ;;
        esac
    done
}

# machine [TOOL...]: the line that says where the figures after it were
# measured: the architecture, the cores and the processor's name, and the
# version of each TOOL named (cc: the build's C++ compiler).
machine() {
    local cpu line t v cxx
    cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo 2>/dev/null | head -n 1)
    line="measured on $(uname -m), $(nproc) cores${cpu:+ ($cpu)}"
    for t in "$@"; do
        case $t in
        cc)
            cxx=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")
            v=$("${cxx:-c++}" --version | head -n 1)
            ;;
        yosys) v=$(yosys -V) ;;
        iverilog) v=$(iverilog -V 2>/dev/null | head -n 1) ;;
        *) v=$("$t" --version 2>/dev/null | head -n 1) ;;
        esac
        line+="; ${v:-$t}"
    done
    echo "$line"
}

# choose NAME...: the rows a bench runs, by the names it prints (none: every
# row); chosen NAME: whether to run row NAME; all_chosen: fails, with the
# names there are, when a name chosen matched no row.
choose() {
    chosen_names=" $* "
    seen_names=" "
}
chosen() {
    seen_names+="$1 "
    [ "$chosen_names" = "  " ] || [[ "$chosen_names" == *" $1 "* ]]
}
all_chosen() {
    local name
    for name in $chosen_names; do
        if [[ "$seen_names" != *" $name "* ]]; then
            echo "$name: no such row; the rows are:$seen_names" >&2
            exit 2
        fi
    done
}
