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
