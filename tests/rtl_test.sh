#!/usr/bin/env bash
# The divider's Verilog design (rtl) in real HDL tools, on one table.
# TABLE is its case form (srtgen's or plagen's, as the build writes it) and
# MODEL its model options in one word ("" for the default), as srtgen and
# srtdiv take them.
#   rtl_test.sh lint TABLE MODEL     verilator --lint-only -Wall, XLEN 8 to 64,
#                                    K 1 and 2, with and without TRACE
#   rtl_test.sh synth TABLE MODEL    yosys synthesis, check -assert and no latch
#   rtl_test.sh trace TABLE MODEL SRTDIV
#                                    Icarus, K 1 and 2: the TRACE lines and
#                                    the results equal srtdiv -v's on edge pairs
#   rtl_test.sh vectors TABLE MODEL PARAMS QUOTVEC REMVEC DIVVEC_DIR
#                                    PARAMS the design's beyond the table's,
#                                    K=1 or K=2,CONST_TIME=1 say;
#                                    Icarus's bench on the files of quotvec
#                                    and remvec (signed) and the first lines
#                                    of divu.vec and remu.vec in DIVVEC_DIR
#   rtl_test.sh broken TABLE MODEL SRTDIV KEY CODE A B QUOTIENT REMAINDER
#                                    the table with KEY's code changed to CODE
#                                    divides A by B wrongly, as QUOTIENT and
#                                    REMAINDER, and as srtdiv -v does on it
#   rtl_test.sh bench TABLE MODEL    srtdiv_tb's counts and vvp's exit
#                                    status: 1 on a mismatch, without +file,
#                                    on a file it cannot open
#   rtl_test.sh refuse PLAGEN MODEL TOOL GRID_DIR
#                                    TOOL (iverilog, verilator or yosys)
#                                    stops at elaboration, naming what
#                                    differs, on each table of the cases
#                                    below with parameters that do not fit
#                                    it, and takes those that do; PLAGEN is
#                                    plagen's table, GRID_DIR srtgen's
#   rtl_test.sh verilator TABLE MODEL RECIPE COUNT [const|plain [DIR [RTL_VECTORS]]]
#                                    srtdiv_sim, Verilated: every 8-bit pair
#                                    and COUNT random 64-bit pairs against
#                                    the model; RECIPE is the build's
#                                    rtl/srtdiv_sim.sh, how to build it;
#                                    const: the design with CONST_TIME=1,
#                                    every division of the worst case's clocks;
#                                    then every line of DIR's div.vec, divu.vec,
#                                    rem.vec and remu.vec, and of RTL_VECTORS's
#                                    edge pairs, whose results the design's must be
# Exits 77 (skipped) when a tool is missing, except under CI=true, where that fails.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
rtl=$(cd "$(dirname "$0")/../rtl" && pwd)
what=$1
case_file=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
model=$3
shift 3
[ "$what" = refuse ] && grid=$(cd "$2" && pwd)

case $what in
lint | verilator) tools=(verilator) ;;
synth) tools=(yosys) ;;
refuse) tools=("$1") ;;
*) tools=(iverilog vvp) ;;
esac
need "${tools[@]}"

# The design's parameters for the table: names and values.
design_params "$case_file" "$model"
# shellcheck disable=SC2206
model_opts=($model)

scratch
mkdir table
cp "$case_file" table/qsel_case.vh
design=("$rtl/srtdiv.v" "$rtl/srt_iter.v" "$rtl/srt_qsel.v")

# Verilator's -G, Icarus's -P and Yosys's -chparam forms of the parameters.
g_params() { for p in "${params[@]}" "$@"; do echo "-G$p"; done; }
p_params() { for p in "${params[@]}" "$@"; do echo "-Psrtdiv_tb.$p"; done; }

# sim [-DTRACE] PARAM...: the design and its bench, on the case file in
# table/, with PARAMs (K=1, say) beyond the table's.
sim() {
    local defines=()
    [ "$1" = -DTRACE ] && { defines=(-DTRACE); shift; }
    # shellcheck disable=SC2046
    quiet iverilog -Wall -g2005 "${defines[@]}" $(p_params "$@") -Itable -o sim "${design[@]}" \
        "$rtl/srtdiv_tb.v"
}

# The pairs of the trace test: signed or unsigned, dividend, divisor.
trace_pairs='
s 0000000000000064 0000000000000007  100 / 7
s ffffffffffffff9c 0000000000000007  negative quotient and remainder
s 0000000000000064 fffffffffffffff9  negative quotient
s ffffffffffffff9c fffffffffffffff9  negative remainder
s 0000000000000005 0000000000000003  corrected: the last residual is negative
s fffffffffffffffb 0000000000000003  corrected, negative results
u 000000000000000a 0000000000000004  corrected, unsigned
s 0000000000000002 0000000000000003  corrected to quotient 0
s 7fffffffffffffff 0000000000000003  corrected after many iterations
s 0000000000000000 0000000000000005  zero dividend
s 0000000000000000 0000000000000000  zero by zero
s 0000000000000005 0000000000000000  by zero
s fffffffffffffffb 0000000000000000  negative by zero
u fffffffffffffffb 0000000000000000  by zero, unsigned
s 8000000000000000 ffffffffffffffff  overflow
u 8000000000000000 ffffffffffffffff  the same bits, unsigned
s 8000000000000000 0000000000000001  the most iterations, signed
u ffffffffffffffff 0000000000000001  the most iterations, unsigned
u ffffffffffffffff 0000000000000003  the most iterations, odd divisor
u 7fffffffffffffff 0000000000000001  one iteration fewer
s 0000000000000003 0000000000000007  dividend shorter than divisor
s fffffffffffffffd 0000000000000007  shorter and negative
u 0000000000000007 fffffffffffffff9  shorter, unsigned
s 0000000000000007 fffffffffffffff9  quotient -1
s 8000000000000000 8000000000000000  most negative by itself
s 8000000000000000 0000000000000002  most negative by 2
u aaaaaaaaaaaaaaaa 5555555555555555  alternating bits
s 5555555555555555 aaaaaaaaaaaaaaaa  alternating bits, signed
u 7fffffffffffffff 8000000000000000  equal lengths, quotient 0
u 0000000100000000 00000000ffffffff  2^32 by 2^32 - 1
u 0123456789abcdef 0000000000fedcba  random-looking
s fedcba9876543210 0000000000012345  random-looking, signed
s 0000000000003039 0000000000000043  12345 / 67
s 0000000000000001 0000000000000001  one iteration
s 0000000000000002 0000000000000001  two iterations at radix 2
s 0000000000000004 0000000000000001  odd iteration count at radix 4
'

# model_trace SRTDIV FLAG FILE [-t TABLE]: srtdiv -v on every pair of FILE
# (dividend and divisor, one pair a line): its lines into FLAG.model, and
# the pairs with srtdiv's quotients into FLAG.vec, with its remainders into
# FLAG.rem.
model_trace() {
    local prog=$1 flag=$2 file=$3 a b out q r
    shift 3
    local opts=(-v "${model_opts[@]}" "$@")
    [ "$flag" = u ] && opts+=(-u)
    : >"$flag.model"
    : >"$flag.vec"
    : >"$flag.rem"
    while read -r a b; do
        out=$("$prog" "${opts[@]}" "0x$a" "0x$b")
        grep '^iter ' <<<"$out" >>"$flag.model" || true
        q=$(sed -n 's/^quotient  0x\([0-9a-f]*\) .*/\1/p' <<<"$out")
        r=$(sed -n 's/^remainder 0x\([0-9a-f]*\) .*/\1/p' <<<"$out")
        echo "${a}_${b}_$q" >>"$flag.vec"
        echo "${a}_${b}_$r" >>"$flag.rem"
    done <"$file"
}

# words N: how the bench counts N words.
words() { [ "$1" = 1 ] && echo "1 word" || echo "$1 words"; }

# same_trace FLAG: the design (sim built with TRACE) on FLAG.vec prints the
# lines of FLAG.model, and its quotients and remainders are srtdiv's.
same_trace() {
    local flag=$1 n signed
    signed=$([ "$flag" = s ] && echo 1 || echo 0)
    n=$(wc -l <"$flag.vec")
    vvp -n sim +file="$flag.rem" +signed=$signed +rem=1 >tool.out 2>&1 || { cat tool.out; exit 1; }
    expect "remainders: $(grep -v '^iter ' tool.out)" "remainders: $(words "$n"), 0 mismatches"
    vvp -n sim +file="$flag.vec" +signed=$signed >tool.out 2>&1 || { cat tool.out; exit 1; }
    if [ "$(grep -v '^iter ' tool.out)" != "$(words "$n"), 0 mismatches" ] ||
        ! diff "$flag.model" <(grep '^iter ' tool.out) >trace.diff; then
        echo "$flag pairs: the design and srtdiv -v ${model_opts[*]} differ"
        grep -v '^iter ' tool.out
        head -20 trace.diff
        exit 1
    fi
}

case $what in
lint)
    # Every XLEN with TRACE, each with one K (Verilator lints the table once
    # for each copy, seconds for a large one), and the design without TRACE.
    for xk in "8 1 -DTRACE" "16 2 -DTRACE" "32 1 -DTRACE" "64 2 -DTRACE" "64 1"; do
        read -r xlen k trace <<<"$xk"
        # shellcheck disable=SC2046
        quiet verilator --lint-only -Wall $trace -Itable $(g_params XLEN="$xlen" K="$k") \
            --top-module srtdiv "${design[@]}"
    done
    ;;
synth)
    # check -assert passes a latch: look for latch cells as well.
    chparams=
    for p in "${params[@]}" K=2; do chparams+=" -chparam ${p%%=*} ${p#*=}"; done
    quiet yosys -q -p "read_verilog -Itable ${design[*]}; hierarchy -top srtdiv $chparams;
        synth -top srtdiv; check -assert; select -assert-none t:\$_DLATCH* t:\$*dlatch*"
    ;;
trace)
    grep -v '^$' <<<"$trace_pairs" | awk '$1 == "s" { print $2, $3 }' >signed.pairs
    grep -v '^$' <<<"$trace_pairs" | awk '$1 == "u" { print $2, $3 }' >unsigned.pairs
    model_trace "$1" s signed.pairs -t "$case_file"
    model_trace "$1" u unsigned.pairs -t "$case_file"
    for k in 1 2; do
        sim -DTRACE K="$k"
        same_trace s
        same_trace u
    done
    ;;
vectors)
    # The bench's four ways to read a file, on a few hundred lines: the
    # Verilated bench (verilator below) runs the whole files.
    IFS=, read -ra extra <<<"$1"
    sim "${extra[@]}"
    "$2"
    "$3"
    files=(inttestvectors:1:0 modtestvectors:1:1)
    for op in divu:0:0 remu:0:1; do
        head -n 100 "$4/${op%%:*}.vec" >"${op%%:*}.vec"
        files+=("${op%%:*}.vec:${op#*:}")
    done
    for entry in "${files[@]}"; do
        IFS=: read -r f signed rem <<<"$entry"
        expect "$f: $(vvp -n sim "+file=$f" "+signed=$signed" "+rem=$rem" 2>&1)" "$f: $(words "$(wc -l <"$f")"), 0 mismatches"
    done
    ;;
broken)
    prog=$1 key=$2 code=$3 dividend=$4 divisor=$5 quotient=$6 remainder=$7
    # The arm must be there and hold another code; else the test would
    # pass on an unbroken table.
    arm="'b${key}: q = [0-9]*'b"
    [ "$(grep -c "$arm" table/qsel_case.vh)" = 1 ] || { echo "no arm for key $key"; exit 1; }
    grep "$arm$code;" table/qsel_case.vh && { echo "key $key holds $code already"; exit 1; }
    sed -i "/'b${key}:/s/'b[01]*;/'b$code;/" table/qsel_case.vh
    printf '%s %s\n' "$dividend" "$divisor" >pair
    model_trace "$prog" s pair -t table/qsel_case.vh
    for k in 1 2; do
        sim K="$k"
        echo "${dividend}_${divisor}_$quotient" >quot
        echo "${dividend}_${divisor}_$remainder" >rem
        expect "$(vvp -n sim +file=quot)" "1 word, 0 mismatches"
        expect "$(vvp -n sim +file=rem +rem=1)" "1 word, 0 mismatches"
        # Wrong in the same way as the model on the same table, step by step.
        sim -DTRACE K="$k"
        same_trace s
    done
    # And wrong indeed: exact division disagrees.
    [ $((16#$dividend / 16#$divisor)) != $((16#$quotient)) ] || { echo "the quotient is right"; exit 1; }
    ;;
bench)
    sim K=1
    # file, its lines, vvp's status and the bench's last line
    right=0000000000000064_0000000000000007_000000000000000e
    wrong=0000000000000064_0000000000000007_000000000000000f
    printf '%s\n' "$right" >right1
    printf '%s\n' "$right" "$right" >right2
    printf '%s\n' "$wrong" >wrong1
    printf '%s\n' "$right" "$wrong" "$wrong" >wrong2
    : >empty
    while read -r args status last; do
        [ -n "$args" ] || continue
        plus=()
        [ "$args" = - ] || IFS=, read -ra plus <<<"$args"
        got=0
        vvp -n sim "${plus[@]}" >bench.out 2>&1 || got=$?
        expect "$args: status $got" "$args: status $status"
        grep -qF "${last//_/ }" bench.out || { echo "$args: no ${last//_/ }"; cat bench.out; exit 1; }
    done <<<'
+file=right1             0  1_word,_0_mismatches
+file=right2             0  2_words,_0_mismatches
+file=empty              0  0_words,_0_mismatches
+file=wrong1             1  1_word,_1_mismatch
+file=wrong2             1  3_words,_2_mismatches
+file=wrong1,+rem=1      1  1_word,_1_mismatch
+file=nonesuch           1  cannot_open_nonesuch
-                        1  usage:
'
    ;;
refuse)
    tool=$1
    # The table (plagen's, srtgen's from the grid by name), the parameters
    # that differ from its model's, and what the design names as differing:
    # its missing module's name after "qsel_case_vh_", "-" for a table that
    # fits. "stale": plagen's table in the current folder besides srtgen's on
    # the -I path, which Icarus and Yosys read first. "key_w": srtgen's with
    # its key width edited.
    cases='
plagen      -                         -
r8a7d3f3w8  -                         -
r4a3d2f2w6  -                         -
r4nd3f3w6   -                         -
r8a7d3f3w8  RADIX=4                   is_a_table_of_another_radix_than_RADIX
plagen      RADIX=8,A=7,WBITS=8,FBITS=3,ONE_HOT=0  is_a_table_of_another_radix_than_RADIX
r4a3d2f2w6  A=2                       is_a_table_of_another_digit_set_than_A
r4a3d2f2w6  DBITS=3                   reads_another_number_of_divisor_bits_than_DBITS
plagen      DBITS=4                   reads_another_number_of_divisor_bits_than_DBITS
r4a3d2f2w6  WBITS=7                   reads_another_estimate_width_than_WBITS
r4a3d2f2w6  FBITS=3                   reads_another_number_of_fraction_bits_than_FBITS
r4a3d2f2w6  CARRY_SAVE=0              is_a_table_of_another_residual_form_than_CARRY_SAVE
r4nd3f3w6   CARRY_SAVE=1              is_a_table_of_another_residual_form_than_CARRY_SAVE
r8a7d3f3w8  ONE_HOT=1                 writes_another_digit_code_than_ONE_HOT
plagen      ONE_HOT=0                 writes_another_digit_code_than_ONE_HOT
key_w       -                         has_keys_of_another_width_than_DBITS_plus_WBITS
stale       -                         is_a_table_of_another_radix_than_RADIX
'
    declare -A models=([plagen]="" [r8a7d3f3w8]="-r 8 -a 7 -d 3 -f 3 -w 8" [r4a3d2f2w6]="-r 4 -a 3 -d 2 -f 2 -w 6"
        [r4nd3f3w6]="-r 4 -n -d 3 -f 3 -w 6" [key_w]="-r 4 -a 3 -d 2 -f 2 -w 6" [stale]="-r 8 -a 7 -d 3 -f 3 -w 8")
    # elaborate PARAM...: the tool on the design and table/qsel_case.vh, its
    # output in tool.out; the tool's status.
    elaborate() {
        local p flags=() chparams=
        for p in "$@"; do
            flags+=("$([ "$tool" = iverilog ] && echo "-Psrtdiv_tb.$p" || echo "-G$p")")
            chparams+=" -chparam ${p%%=*} ${p#*=}"
        done
        case $tool in
        iverilog) iverilog -g2005 -Itable "${flags[@]}" -o sim "${design[@]}" "$rtl/srtdiv_tb.v" ;;
        # Its $error is a warning, fatal unless -Wno-fatal: the missing
        # module stops it all the same.
        verilator) verilator --lint-only -Wno-fatal -Itable "${flags[@]}" --top-module srtdiv "${design[@]}" ;;
        yosys) yosys -q -p "read_verilog -Itable ${design[*]}; hierarchy -check -top srtdiv$chparams" ;;
        esac >tool.out 2>&1
    }
    while read -r table differ named; do
        [ -n "$table" ] || continue
        [ "$table" = stale ] && [ "$tool" = verilator ] && continue # it reads the -I folders first
        what="$table ${differ/-/}"
        rm -f qsel_case.vh
        case $table in
        plagen) source_table=$case_file ;;
        key_w) source_table=$grid/r4a3d2f2w6.vh ;;
        stale) source_table=$grid/r8a7d3f3w8.vh ;;
        *) source_table=$grid/$table.vh ;;
        esac
        case $table in
        key_w) sed "s/^\`define SRT_TABLE_KEY_W 8\$/\`define SRT_TABLE_KEY_W 9/" "$source_table" >table/qsel_case.vh
            grep -q 'KEY_W 9$' table/qsel_case.vh || { echo "$what: the edit did not apply"; exit 1; } ;;
        stale) cp "$source_table" table/qsel_case.vh
            cp "$case_file" qsel_case.vh ;;
        *) cp "$source_table" table/qsel_case.vh ;;
        esac
        # The parameters that fit the table, as srtdiv --params gives them.
        design_params "$source_table" "${models[$table]}"
        declare -A p=()
        for c in "${params[@]}"; do p[${c%%=*}]=${c#*=}; done
        IFS=, read -ra changes <<<"${differ/-/}"
        for c in "${changes[@]}"; do p[${c%%=*}]=${c#*=}; done
        args=()
        for k in "${!p[@]}"; do args+=("$k=${p[$k]}"); done
        if elaborate "${args[@]}"; then
            [ "$named" = - ] || { echo "$what: $tool took it"; cat tool.out; exit 1; }
        else
            [ "$named" != - ] || { echo "$what: $tool refused it"; cat tool.out; exit 1; }
            module=qsel_case_vh_$named
            case $tool in
            iverilog) said="Unknown module type: $module" ;;
            verilator) said="Cannot find file containing module: '$module'" ;;
            yosys) said="Module \`\\$module' referenced in module" ;;
            esac
            grep -qF "$said" tool.out || { echo "$what: $tool did not say $said"; cat tool.out; exit 1; }
            # Verilator says it in words first: the name with blanks.
            if [ "$tool" = verilator ]; then
                words=$(sed -n 's/^%Warning-USERERROR: .*: qsel_case\.vh //p' tool.out)
                [ "${words// /_}" = "$named" ] || { echo "$what: no \$error"; cat tool.out; exit 1; }
            fi
        fi
    done <<<"$cases"
    ;;
verilator)
    count=$2
    const=() sim_flags=() files=()
    [ "${3-}" = const ] && { const=(CONST_TIME=1); sim_flags=(-c); }
    if [ $# -gt 3 ]; then
        for op in div divu rem remu; do files+=("$op:$4/$op.vec"); done
    fi
    if [ $# -gt 4 ]; then
        "$5" 2000
        files+=(div:signed_quot rem:signed_rem divu:unsigned_quot remu:unsigned_rem)
    fi
    lines=0
    for f in "${files[@]}"; do lines=$((lines + $(wc -l <"${f#*:}"))); done
    # shellcheck disable=SC1090
    . "$1"
    loud_on_failure() { "$@" >build.out 2>&1 || { cat build.out; exit 1; }; }
    # -fno-table: a large table's lookup array takes Verilator a minute to fill.
    # shellcheck disable=SC2046,SC2154
    loud_on_failure verilator --cc --exe --build -j 2 -fno-table -DTRACE -Itable --Mdir obj $(g_params "${const[@]}") \
        -MAKEFLAGS "CXX=$sim_cxx" -CFLAGS "$sim_cflags" -LDFLAGS "$sim_libs" \
        --top-module srtdiv_sim "$rtl/srtdiv_sim.v" "${design[@]}" "$rtl/srtdiv_sim.cpp"
    expect "$(obj/Vsrtdiv_sim "${model_opts[@]}" "${sim_flags[@]}" -t table/qsel_case.vh "$count" "${files[@]}")" \
        "xlen 8, K 1: 131072 divisions, 0 mismatches
xlen 8, K 2: 131072 divisions, 0 mismatches
xlen 64, K 1: $((count + lines)) divisions, 0 mismatches
xlen 64, K 2: $((count + lines)) divisions, 0 mismatches"
    ;;
esac
echo ok
