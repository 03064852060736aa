#!/usr/bin/env bash
# What each vector set is worth: the mutation score of divvec --set all, of
# quotvec's plus remvec's files and of 1000 random pairs alone, and the time
# that divvec --set all and the score of its own output take on one core.
#   bench/divvec.sh [BUILD_DIR]      (default: build)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
divvec=$build/divider/divvec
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
        NR == 2 { total = $1; exposable = $3; apart = $5 }
        NR == 3 { killed = $2; pct = $7; gsub(/[()]/, "", pct) }
        END { printf "| %s | %d | %d of %d | %d of %d | %s | %d | %d ms |\n",
                  name, lines, keys, reachable, killed, exposable, pct, apart, ms }' score.out
}

t0=$(now)
"$divvec" --set all -o all.vec 2>summary
t1=$(now)
echo "divvec --set all: $(((t1 - t0) / 1000000)) ms; $(cat summary)"
quotvec
remvec
"$divvec" --set random -o random.vec 2>/dev/null

echo
echo "| vectors | lines | keys reached | mutants killed | score | no division exposes | score time |"
echo "|---|---|---|---|---|---|---|"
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
