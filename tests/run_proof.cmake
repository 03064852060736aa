# The whole divider proven by Yosys's SAT solver at XLEN 8, the script
# srtprove's: the radix-2 table broken at a key that 8-bit divisions reach
# (as in rtl_tests.cmake) fails in seconds with a counterexample that
# srtdiv divides as the design does, read here on its own (label tools: its
# time is Yosys's). The proofs that hold, with the witnesses read on their
# own, are bench/run_proof.sh's (its shortest form runs in the suite).
shell_test(srtdiv_run_r2a1d0f1w4_broken run_proof.sh table ${grid_dir}/r2a1d0f1w4.vh "-r 2 -a 1 -d 0 -f 1 -w 4" 8 1
    0001 00 $<TARGET_FILE:srtdiv>)
set_tests_properties(srtdiv_run_r2a1d0f1w4_broken PROPERTIES LABELS tools)

# The same proof through srtprove --run: a broken table and a start lost
# as done rises disproven (label tools: the time is Yosys's; prove_test reads such
# logs under the sanitizers). Its proofs that hold are the bench's
# (bench/run_proof.sh; prove_run_test.sh proof and const_proof run one each):
# the whole divider's part proves what they prove, at every word length.
shell_test(srtprove_run_broken prove_run_test.sh broken $<TARGET_FILE:srtprove> ${grid_dir}/r2a1d0f1w4.vh
    ${PROJECT_SOURCE_DIR}/rtl)
set_tests_properties(srtprove_run_broken PROPERTIES LABELS tools)
# The constant-time design disproven on two slips of it (label tools, as above).
shell_test(srtprove_run_const prove_run_test.sh const $<TARGET_FILE:srtprove> ${grid_dir}/r2a1d0f1w4.vh
    ${PROJECT_SOURCE_DIR}/rtl)
set_tests_properties(srtprove_run_const PROPERTIES LABELS tools)
