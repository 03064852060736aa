#!/usr/bin/env bash
# A bench in its shortest form, as bench/README.md shows it: it must exit 0
# and name the machine that its figures were measured on before them, with
# no table row holding an empty figure.
#   bench_test.sh "TOOL..." SCRIPT BUILD_DIR ARGS...
# TOOLS are the outside tools it needs, - for none: exit 77 (skipped)
# without one, except under CI=true.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
# shellcheck disable=SC2086
[ "$1" = - ] || need $1
script=$2
shift 2
out=$(bash "$here/../bench/$script" "$@" 2>&1) || { echo "$out"; echo "bench/$script $*: failed"; exit 1; }
echo "$out"
first=$(head -n 1 <<<"$out")
expect "${first%%,*}" "measured on $(uname -m)"
[ "$(wc -l <<<"$out")" -gt 1 ] || { echo "bench/$script $*: no figures"; exit 1; }
# A figure read from the wrong line of a program's output comes out empty:
# "0 of 0" keys or mutants in a table row, or a cell with nothing in it.
if grep -En '^\|.*(\| 0 of 0 \||\|  *\|)' <<<"$out"; then
    echo "bench/$script $*: a row above holds an empty figure"
    exit 1
fi
