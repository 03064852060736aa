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
    # tests/run_proof.sh and tests/lib.sh find the programs there too.
    export SRT_BIN=$bin
    local p
    for p in "$@"; do
        if [ ! -x "$bin/$p" ]; then
            echo "$bin/$p: not built; build first: cmake --build $build -j" >&2
            exit 2
        fi
    done
}

# The designs of the test grid, as tests/grid.txt lists them: NAME TABLE
# MODEL a line (TABLE srtgen, plagen or a file under tests/), comments out.
grid_lines() {
    local src
    src=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    grep -v '^#' "$src/tests/grid.txt" | sed 's/  */ /g'
}

# grid_designs: in the grid's order, "plagen" for plagen's table, else
# srtgen's options for it (the grid's own tables too: srtgen makes one
# for any model).
mapfile -t grid_designs < <(grid_lines | awk '{ if ($2 == "plagen") print "plagen"; else { $1 = $2 = ""; sub(/^  /, ""); print } }')

# grid_tables: one line per grid design, "NAME|TABLE|MODEL", the tables that
# the test build wrote (build/tests/grid), plagen's as the build writes it,
# and the fixtures under tests/.
grid_tables() {
    local name source model src
    src=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    while read -r name source model; do
        case $source in
        srtgen) echo "$name|$build/tests/grid/$name.vh|$model" ;;
        plagen) echo "$name|$build/divider/qsel_case.vh|$model" ;;
        *) echo "$name|$src/tests/$source|$model" ;;
        esac
    done < <(grid_lines)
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
        nextpnr-*) v=$("$t" --version 2>&1 | head -n 1) ;;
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
