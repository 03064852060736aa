#!/usr/bin/env bash
# The whole divider (rtl/srtdiv.v) proven by Yosys's SAT solver at a
# small word length: the assertions of srtdiv_run.v, RISC-V's quotient and
# remainder at the promised cycle, over every operand pair, signed and
# unsigned, from a reset or any idle state (every register free but the
# state). The Yosys script is srtprove's (srtprove --run --script); the
# counterexample is checked
# here, on its own. TABLE is the case form (srtgen's or plagen's), MODEL
# its model options in one word ("" for the default), XLEN 8 or 16, K 1
# or 2.
#   run_proof.sh prove TABLE MODEL XLEN K      proven
#   run_proof.sh table TABLE MODEL XLEN K KEY CODE [SRTDIV]
#                                              KEY's arm turned to CODE: not
#                                              proven, and the counterexample
#                                              divides wrongly, as srtdiv
#                                              divides it on the same table
#   run_proof.sh design TABLE MODEL XLEN K FILE FROM TO
#                                              the line of FILE (srtdiv.v or
#                                              srt_iter.v) that holds FROM, with
#                                              FROM turned to TO: likewise
# srtprove is SRT_BIN's (see lib.sh). Prints the Yosys script's proof line,
# the counterexample's operands and results if there is one, and the time.
# RUN_PROOF_LIMIT (seconds, default none) stops Yosys and fails. Exits 77
# (skipped) when Yosys is missing, except under CI=true, where that fails.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
rtl=$(cd "$here/../rtl" && pwd)
what=$1 table=$2 model=$3 xlen=$4 k=$5
shift 5
. "$here/lib.sh"
srtprove=$(program srtprove)

need yosys
case_file=$(cd "$(dirname "$table")" && pwd)/$(basename "$table")
# The script, made before the table is broken: it depends on the model only.
# shellcheck disable=SC2086
script=$("$srtprove" --run --script $model -t "$case_file" --xlen "$xlen" -k "$k")
scratch
# Yosys runs here: the script reads the design and the table from here.
cp "$case_file" qsel_case.vh
cp "$rtl/srtdiv.v" "$rtl/srt_iter.v" "$rtl/srt_qsel.v" "$rtl/srtdiv_run.v" .
printf '%s\n' "$script" >proof.ys

case $what in
table)
    key=$1 code=$2 srtdiv=${3:-}
    break_table qsel_case.vh "$key" "$code" qsel_case.vh
    ;;
design)
    file=$1 from=$2 to=$3
    [ "$(grep -cF -- "$from" "$file")" = 1 ] || { echo "$file: not one line holds $from"; exit 1; }
    # The fault through awk's index: FROM and TO are plain text.
    awk -v from="$from" -v to="$to" '{
        at = index($0, from)
        if (at) $0 = substr($0, 1, at - 1) to substr($0, at + length(from))
        print }' "$file" >fault.v
    mv fault.v "$file"
    ;;
esac

grep '^sat ' proof.ys
limit=()
[ -n "${RUN_PROOF_LIMIT:-}" ] && limit=(timeout --foreground "$RUN_PROOF_LIMIT")
t0=$(date +%s%N)
status=0
"${limit[@]}" yosys -q -l proof.log proof.ys >yosys.out 2>&1 || status=$?
t1=$(date +%s%N)
seconds=$(awk -v ns=$((t1 - t0)) 'BEGIN { printf "%.1f", ns / 1e9 }')
if [ "$status" = 124 ]; then
    echo "not decided within $RUN_PROOF_LIMIT s"
    exit 1
fi
[ "$status" = 0 ] || { cat yosys.out; exit 1; }
# The script ends with witnesses (each after a line "srtprove witness:
# NAME"): the proof's own lines are those before them.
sed '/srtprove witness: /,$d' proof.log >proof.main
mv proof.log proof.all
mv proof.main proof.log

# value STEP NAME: a shown signal at a step of the model, XLEN/4 hex digits.
value() {
    local hex
    hex=$(awk -v step="$1" -v name="$2" '$1 == step && $2 == "\\" name { print $4 }' proof.log)
    printf "%0*x\n" $((xlen / 4)) $((16#$hex))
}

# exact A B SIGNED: RISC-V's quotient and remainder, XLEN-bit hex each.
exact() {
    local x=$((16#$1)) y=$((16#$2)) q r mask=$(((1 << xlen) - 1)) top=$((1 << (xlen - 1)))
    if [ "$3" = 1 ]; then
        ((x >= top)) && x=$((x - 2 * top))
        ((y >= top)) && y=$((y - 2 * top))
    fi
    if ((y == 0)); then
        q=-1 r=$x
    elif [ "$3" = 1 ] && ((x == -top && y == -1)); then
        q=$x r=0
    else
        q=$((x / y)) r=$((x % y))
    fi
    printf "%0*x %0*x\n" $((xlen / 4)) $((q & mask)) $((xlen / 4)) $((r & mask))
}

if grep -q 'SAT proof finished - no model found: SUCCESS' proof.log; then
    # A success counts only if every witness found a state: its own check of
    # what srtprove checks, that nothing proven is vacuously so.
    witnesses=$(awk '/srtprove witness: / { if (name != "" && !found) print name; name = $NF; found = 0 }
                     /SAT solving finished - model found:|SAT proof finished - model found: FAIL/ { found = 1 }
                     END { if (name == "") print "none"; else if (!found) print name }' proof.all)
    [ -z "$witnesses" ] || { echo "proven, but no witness of:" $witnesses; exit 1; }
    echo "proven in $seconds s"
    [ "$what" = prove ] || { echo "the fault was proven harmless"; exit 1; }
    echo ok
    exit 0
fi
grep -q 'SAT proof finished - model found: FAIL' proof.log || { cat yosys.out; exit 1; }
dividend=$(value 2 a) divisor=$(value 2 b) signed=$((16#$(value 2 sign)))
done_at=$(awk '$1 ~ /^[0-9]+$/ && $1 > 2 && $2 == "\\done" && $4 == 1 { print $1; exit }' proof.log)
kind=$([ "$signed" = 1 ] && echo signed || echo unsigned)
read -r q_want r_want <<<"$(exact "$dividend" "$divisor" "$signed")"
if [ -n "$done_at" ]; then
    q_got=$(value "$done_at" quotient) r_got=$(value "$done_at" remainder)
    got="gives quotient $q_got remainder $r_got at step $done_at"
else
    q_got='' r_got=''
    got="never gives done"
fi
echo "counterexample: $kind $dividend / $divisor $got (RISC-V: $q_want $r_want)"
echo "not proven in $seconds s"
[ "$what" != prove ] || exit 1
[ "$what" = table ] || { echo ok; exit 0; }
# A table changes no timing: its fault must show in the results, and the
# model must divide as the design does.
[ "$q_got $r_got" != "$q_want $r_want" ] || { echo "the counterexample divides right"; exit 1; }
# srtdiv_on TABLE: srtdiv's quotient and remainder of the counterexample.
srtdiv_on() {
    local out unsigned=()
    [ "$signed" = 1 ] || unsigned=(-u)
    # shellcheck disable=SC2086
    out=$("$srtdiv" $model --xlen "$xlen" "${unsigned[@]}" -t "$1" "0x$dividend" "0x$divisor")
    echo "$(sed -n 's/^quotient  0x\([0-9a-f]*\) .*/\1/p' <<<"$out") $(sed -n 's/^remainder 0x\([0-9a-f]*\) .*/\1/p' <<<"$out")"
}
if [ -n "$srtdiv" ]; then
    expect "srtdiv, broken table: $(srtdiv_on qsel_case.vh)" "srtdiv, broken table: $q_got $r_got"
    # And RISC-V's results above are the model's on the table unbroken.
    expect "srtdiv: $(srtdiv_on "$case_file")" "srtdiv: $q_want $r_want"
fi
echo ok
