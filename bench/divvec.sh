#!/usr/bin/env bash
# What each vector set is worth: the mutation score of divvec --set all, of
# quotvec's plus remvec's files and of 1000 random pairs alone, and the time
# that divvec --set all and the score of its own output take on one core,
# for plagen's table and for every design of the test grid.
#   bench/divvec.sh [BUILD_DIR [DESIGN...]]      (default: build)
# DESIGN names a design of the grid's table as it prints it, without its
# spaces (plagen, r2a1d0f1w4, r2nd0f0w2, ...), to measure only those there.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
builddir "${1:-}" divvec quotvec remvec srtgen srtdiv
shift || true
choose "$@"
divvec=$bin/divvec
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"

now() { date +%s%N; }

# score NAME FILE...: one row of the table from divvec --score's first lines.
score() {
    local name=$1
    shift
    local t0 t1
    t0=$(now)
    "$divvec" --score "$@" >score.out || [ $? = 1 ]
    t1=$(now)
    awk -v name="$name" -v ms=$(((t1 - t0) / 1000000)) '
        NR == 1 { lines = $1; keys = $4; reachable = $6 }
        NR == 2 { exposable = $3; proven = $5; match($0, /, [0-9]+ undecided/)
                  undecided = substr($0, RSTART + 2, RLENGTH - 12) }
        NR == 3 { killed = $2; pct = $7; gsub(/[()]/, "", pct) }
        END { printf "| %s | %d | %d of %d | %d of %d | %s | %d | %d | %d ms |\n",
                  name, lines, keys, reachable, killed, exposable, pct, proven, undecided, ms }' score.out
}

machine
t0=$(now)
"$divvec" --set all -o all.vec 2>summary
t1=$(now)
echo "divvec --set all: $(((t1 - t0) / 1000000)) ms; $(cat summary)"
"$bin/quotvec"
"$bin/remvec"
"$divvec" --set random -o random.vec 2>/dev/null

echo
echo "| vectors | lines | keys reached | mutants killed | score | proven harmless | undecided | score time |"
echo "|---|---|---|---|---|---|---|---|"
score "\`divvec --set all\`" div:all.vec
score "\`quotvec\` + \`remvec\`" div:inttestvectors rem:modtestvectors
score "\`divvec --set random\` (1000 pairs)" div:random.vec

echo
echo "Every op, divvec --set all and its score:"
for op in div divu rem remu divw divuw remw remuw; do
    t0=$(now)
    "$divvec" --op "$op" -o "$op.vec" 2>summary
    t1=$(now)
    "$divvec" --op "$op" --score "$op.vec" >score.out
    t2=$(now)
    printf '%-6s %5d ms, score %5d ms: %s; %s\n' "$op" $(((t1 - t0) / 1000000)) $(((t2 - t1) / 1000000)) \
        "$(sed -n 3p score.out)" "$(sed 's/^divvec: //' summary)"
done

# Every design of the test grid (tests/grid.h) at XLEN 64: the time of
# divvec --set all and of the score of its own output, and whether its keys
# set (the lines after the corner and random sets) reaches every key that a
# million log-uniform random pairs reach (srtdiv -c counts the keys of the
# keys set alone and with the random pairs); of the
# mutants that no division of the search exposes, those proven harmless and
# those undecided; and how many of those proven harmless 3.6 million random
# pairs of other seeds (more than the suite's million; three files, as a
# file holds at most 64 MiB) kill, which would be a false proof.
echo
echo "The test grid at XLEN 64, one core:"
echo
echo "| design | lines | keys reached | --set all | score | killed | random keys missed by the keys set | proven harmless | undecided | proven harmless yet killed by 3.6 million random pairs |"
echo "|---|---|---|---|---|---|---|---|---|---|"
"$divvec" --set random --count 1000000 -s 99 -o million.vec 2>/dev/null
for seed in 27 28 29; do
    "$divvec" --set random --count 1200000 -s $seed -o more$seed.vec 2>/dev/null
done
reached() { "$bin/srtdiv" "$@" | sed -n 's/.*; \([0-9]*\) of [0-9]* reachable keys reached; .*/\1/p'; }
for opts in "${grid_designs[@]}"; do
    chosen "$(tr -cd 'a-z0-9' <<<"$opts")" || continue
    table=()
    if [ "$opts" != plagen ]; then
        # shellcheck disable=SC2086
        "$bin/srtgen" $opts >grid.vh
        table=(-t grid.vh)
    fi
    t0=$(now)
    "$divvec" "${table[@]}" -o grid.vec 2>summary
    t1=$(now)
    "$divvec" "${table[@]}" --score div:grid.vec >score.out || [ $? = 1 ]
    t2=$(now)
    tail -n +5901 grid.vec >keys.vec
    cat keys.vec million.vec >both.vec
    missed=$(($(reached "${table[@]}" -c div:both.vec) - $(reached "${table[@]}" -c div:keys.vec)))
    # A mutant proven harmless that the random pairs kill would be a false
    # proof: each must stay harmless in their own score.
    { grep '^proven harmless: ' score.out || true; } | sort >harmless.all
    : >false.proofs
    for seed in 27 28 29; do
        "$divvec" "${table[@]}" --score div:more$seed.vec >more.out || [ $? = 1 ]
        { grep '^proven harmless: ' more.out || true; } | sort >harmless.more
        comm -23 harmless.all harmless.more >>false.proofs
    done
    false_proofs=$(sort -u false.proofs | wc -l)
    printf '| `%s` | %s | %s | %d ms | %d ms | %s | %d | %s |\n' "$opts" "$(sed 's/^divvec: \([0-9]*\) lines.*/\1/' summary)" \
        "$(sed 's/.* lines reach \([0-9]* of [0-9]*\) reachable keys$/\1/' summary)" $(((t1 - t0) / 1000000)) \
        $(((t2 - t1) / 1000000)) "$(sed -n 3p score.out | sed 's/^killed \([0-9]* of [0-9]*\).*/\1/')" "$missed" \
        "$(awk 'NR == 2 { match($0, /, [0-9]+ undecided/); print $5 " | " substr($0, RSTART + 2, RLENGTH - 12) }' score.out) | $false_proofs"
done
all_chosen
