# Each bench in its shortest form, as bench/README.md shows it, on this
# build: a script that no longer runs as documented fails here. They run the
# programs that the other tests hold to their output, so they are left out
# of the sanitized run (label bench); those that need Yosys, Verilator or
# valgrind skip without them. About 40 s each at most, side by side.
# bench_test(name tools script args...): tools "yosys verilator", or - for none
function(bench_test name tools script)
    shell_test(bench_${name} bench_test.sh "${tools}" ${script} ${PROJECT_BINARY_DIR} ${ARGN})
    set_tests_properties(bench_${name} PROPERTIES LABELS bench TIMEOUT 600)
endfunction()
bench_test(tracer - bench.sh)
bench_test(srtcheck - srtcheck.sh)
bench_test(srtdiv - srtdiv.sh 1000)
bench_test(divvec - divvec.sh r2a1d0f1w4)
bench_test(reach - reach.sh 1000)
bench_test(srtgen yosys srtgen.sh "-r 2 -d 0 -f 1 -w 4")
bench_test(explore "yosys nextpnr-ice40 rsvg-convert" explore.sh 1000 r2a1d0f1w4 --short)
bench_test(rtl verilator rtl.sh 1000 r2a1d0f1w4)
bench_test(prove "yosys cadical" prove.sh --xlen 8 r2nd0f0w2)
bench_test(run_proof yosys run_proof.sh 5 r2_nonredundant)
