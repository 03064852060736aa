# The whole divider proven by Yosys's SAT solver at XLEN 8: plagen's design
# with K 1, about a minute (label hdl: Yosys alone, on the Verilog and a file
# the build wrote); and the radix-2 table broken at a key that 8-bit
# divisions reach (as in rtl_tests.cmake), which fails in seconds with a
# counterexample that srtdiv divides as the design does. plagen's broken
# table fails too, but its counterexample takes the solver 10 to 40 s:
# bench/run_proof.sh runs it, and proves the grid.
shell_test(srtdiv_run_plagen_proof run_proof.sh prove ${PROJECT_BINARY_DIR}/divider/qsel_case.vh
    "-r 4 -a 2 -d 3 -f 4 -w 7" 8 1)
set_tests_properties(srtdiv_run_plagen_proof PROPERTIES LABELS hdl TIMEOUT 600)
shell_test(srtdiv_run_r2a1d0f1w4_broken run_proof.sh table ${grid_dir}/r2a1d0f1w4.vh "-r 2 -a 1 -d 0 -f 1 -w 4" 8 1
    0001 00 $<TARGET_FILE:srtdiv>)

# The same proof through srtprove --run: a broken table and a design fault
# disproven (seconds, both builds), and the radix-2 design proven with K 2.
shell_test(srtprove_run_broken prove_run_test.sh broken $<TARGET_FILE:srtprove> ${grid_dir}/r2a1d0f1w4.vh
    ${PROJECT_SOURCE_DIR}/rtl)
shell_test(srtprove_run_proof prove_run_test.sh proof $<TARGET_FILE:srtprove> ${grid_dir}/r2a1d0f1w4.vh)
set_tests_properties(srtprove_run_proof PROPERTIES LABELS hdl TIMEOUT 600)
# The constant-time design: proven (K 2), and disproven on two slips of it.
shell_test(srtprove_run_const prove_run_test.sh const $<TARGET_FILE:srtprove> ${grid_dir}/r2a1d0f1w4.vh
    ${PROJECT_SOURCE_DIR}/rtl)
shell_test(srtprove_run_const_proof prove_run_test.sh const_proof $<TARGET_FILE:srtprove> ${grid_dir}/r2a1d0f1w4.vh)
set_tests_properties(srtprove_run_const_proof PROPERTIES LABELS hdl TIMEOUT 600)
