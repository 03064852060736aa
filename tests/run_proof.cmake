# The whole divider proven by Yosys's SAT solver at XLEN 8: plagen's design
# with K 1 (label hdl: Yosys alone, on the Verilog and a file the build
# wrote), and plagen's table broken at a key that 8-bit divisions reach,
# whose counterexample srtdiv must divide as the design does. bench/run_proof.sh
# proves the grid.
set(run_plagen ${PROJECT_BINARY_DIR}/divider/qsel_case.vh)
shell_test(srtdiv_run_plagen_proof run_proof.sh prove ${run_plagen} "-r 4 -a 2 -d 3 -f 4 -w 7" 8 1)
set_tests_properties(srtdiv_run_plagen_proof PROPERTIES LABELS hdl TIMEOUT 600)
shell_test(srtdiv_run_plagen_broken run_proof.sh table ${run_plagen} "-r 4 -a 2 -d 3 -f 4 -w 7" 8 1
    110_0001100 0000 $<TARGET_FILE:srtdiv>)
