# srtprove: its library and program with fake Yosyses (both builds), and
# Yosys's real proofs in prove_test.sh: plagen's design proven (hdl, about a
# minute), two broken tables disproven at their keys (3 s in all), a design
# without its 3 B register and one that never iterates not proven, and
# one-line slips in the registers' preparation and upkeep disproven (2 to 7 s
# each).
srt_test(prove_test prove_test.cpp LIBS srt_prove srt_divider srt_table)
target_compile_definitions(prove_test PRIVATE SRTPROVE_PATH="$<TARGET_FILE:srtprove>"
    RTL_DIR="${PROJECT_SOURCE_DIR}/rtl" BROKEN_QSEL="${broken_qsel}" GRID_DIR="${grid_dir}"
    PLAGEN_TABLE="${PROJECT_BINARY_DIR}/divider/qsel_case.vh")
add_dependencies(prove_test srtprove broken_qsel grid_tables qsel_case)

# plagen's whole divider at 16 bits, half a minute (at 64, two and a half on two
# cores: bench/prove.sh build plagen; the CI budget leaves it out): started
# first.
shell_test(srtprove_plagen prove_test.sh proof $<TARGET_FILE:srtprove>)
set_tests_properties(srtprove_plagen PROPERTIES LABELS hdl TIMEOUT 1800 COST 10000)

# The whole divider's part: one-line slips of a designer's kind that only
# this part refuses (the registers' slips are srtprove_slip_*'s): a lost
# start, a start taken while busy, the K slots miswired, the finish wrong,
# each at XLEN 8 (15 s each) with the clause it breaks named; a contract that
# contradicts itself refused as vacuous; the constant-time design proven;
# the facts left to z3 checked, and seen to fail when slipped (label tools:
# the time is Yosys's and CaDiCaL's). prove_whole_test.sh has four slips
# more (S unaligned, srt_iter given another F, FINISH a clock early, B
# unnormalised, C kept, the odd multiples from |b| or not built) and the
# divisor's shift too narrow for 64 bits, which only 64 bits show:
#   prove_whole_test.sh slip build/bin/srtprove build/tests/grid rtl 64 sb_too_narrow
# bench/prove.sh makes them all at 64 bits.
foreach(slip start_at_done start_while_busy second_slot_from_register finish_without_correction)
    shell_test(srtprove_whole_slip_${slip} prove_whole_test.sh slip $<TARGET_FILE:srtprove> ${grid_dir}
        ${PROJECT_SOURCE_DIR}/rtl 8 ${slip})
    set_tests_properties(srtprove_whole_slip_${slip} PROPERTIES LABELS tools)
endforeach()
shell_test(srtprove_whole_vacuous prove_whole_test.sh vacuous $<TARGET_FILE:srtprove> ${PROJECT_SOURCE_DIR}/rtl)
set_tests_properties(srtprove_whole_vacuous PROPERTIES LABELS tools)
shell_test(srtprove_whole_const prove_whole_test.sh const $<TARGET_FILE:srtprove> ${grid_dir}/r2a1d0f1w4.vh)
set_tests_properties(srtprove_whole_const PROPERTIES LABELS hdl TIMEOUT 600)
shell_test(srtprove_whole_facts prove_whole_test.sh facts ${PROJECT_SOURCE_DIR}/rtl/srtdiv_whole.smt2)
shell_test(srtprove_broken prove_test.sh broken $<TARGET_FILE:srtprove> ${broken_qsel} ${grid_dir}/r2a1d0f1w4.vh)
shell_test(srtprove_vacuous prove_test.sh vacuous $<TARGET_FILE:srtprove> ${grid_dir}/r4a3d2f2w6.vh
    ${PROJECT_SOURCE_DIR}/rtl)
foreach(slip odd_from_old_b b_shifted b_in_iter carry_kept reset_kept idle_to_iter)
    shell_test(srtprove_slip_${slip} prove_test.sh slip $<TARGET_FILE:srtprove> ${grid_dir}
        ${PROJECT_SOURCE_DIR}/rtl ${slip})
endforeach()

list(APPEND pages ${PROJECT_SOURCE_DIR}/prove/srtprove.1)
list(APPEND programs srtprove)
