# The divider's Verilog design (rtl) on every table of the grid:
# lint, synthesis, traces against srtdiv under Icarus, and the Verilated
# design against the model (the largest table synthesised only), with
# divvec's vector files on two of them; broken tables on three. Label hdl:
# a test that runs only the HDL tools, on the Verilog
# and on files the build wrote (and srtdiv --params for the design's
# parameters). The designs are the grid's (grid.txt, read by grid.cmake).
add_executable(rtl_vectors rtl_vectors.cpp)
target_link_libraries(rtl_vectors PRIVATE srt_divider srt_vectors)
add_dependencies(rtl_vectors grid_tables qsel_case)

# How the Verilated bench is built against the model (rtl/CMakeLists.txt).
set(rtl_sim_recipe ${PROJECT_BINARY_DIR}/rtl/srtdiv_sim.sh)
# Random 64-bit pairs for each Verilated design and K.
set(rtl_count 11200)

set(rtl_plagen ${PROJECT_BINARY_DIR}/divider/qsel_case.vh)
# The designs whose tables Icarus and Verilator take a minute or more to
# compile (65,536 arms): the suite synthesises them, and bench/rtl.sh runs
# the Verilated bench on them.
set(rtl_long_designs r8a4d5f7w11)
# The designs whose Verilated bench the suite builds: one of each radix and
# the divisor wider than 8 bits' key (the CI budget; bench/rtl.sh builds
# every design's). Every design is proven whole by srtprove and traced in
# Icarus here.
set(rtl_verilated_designs plagen r4a3d2f2w6 r8a7d3f3w8 r2a1d9f1w4)
# rtl_design(NAME TABLE MODEL): the four tests of one design; MODEL is its
# model options in one word, "" for the default.
function(rtl_design name table model)
    set(t srtdiv_rtl_${name})
    shell_test(${t}_synth rtl_test.sh synth ${table} "${model}")
    set_tests_properties(${t}_synth PROPERTIES LABELS hdl)
    if(name IN_LIST rtl_long_designs)
        return()
    endif()
    shell_test(${t}_lint rtl_test.sh lint ${table} "${model}")
    set_tests_properties(${t}_lint PROPERTIES LABELS hdl)
    shell_test(${t}_trace rtl_test.sh trace ${table} "${model}" $<TARGET_FILE:srtdiv>)
    # The model runs in these on pairs that its own tests divide too: the
    # sanitized run keeps plagen's design's and leaves the others (label sim).
    if(NOT name STREQUAL plagen)
        set_tests_properties(${t}_trace PROPERTIES LABELS sim)
    endif()
    if(NOT name IN_LIST rtl_verilated_designs)
        return()
    endif()
    shell_test(${t}_verilator rtl_test.sh verilator ${table} "${model}" ${rtl_sim_recipe} ${rtl_count}
        ${rtl_verilator_files_${name}})
    if(NOT name STREQUAL plagen)
        set_tests_properties(${t}_verilator PROPERTIES LABELS sim)
    endif()
endfunction()

# divvec's files of plagen's table (the default), written once by the build:
# the Verilated bench runs them, and rtl_vectors' edge pairs, on plagen's
# design with CONST_TIME=1 (its table's lookups those of the design
# without it) and on radix 8 with digits -7..7, both unsanitized.
set(rtl_divvec_dir ${CMAKE_CURRENT_BINARY_DIR}/rtl_divvec)
set(rtl_divvec_files)
foreach(op div divu rem remu)
    add_custom_command(OUTPUT ${rtl_divvec_dir}/${op}.vec
        COMMAND ${CMAKE_COMMAND} -E make_directory ${rtl_divvec_dir}
        COMMAND ${CMAKE_COMMAND} -P ${PROJECT_SOURCE_DIR}/tools/quiet.cmake $<TARGET_FILE:divvec> --op ${op}
            -o ${rtl_divvec_dir}/${op}.vec
        DEPENDS divvec ${PROJECT_SOURCE_DIR}/tools/quiet.cmake
        COMMENT "divvec --op ${op} -o ${op}.vec")
    list(APPEND rtl_divvec_files ${rtl_divvec_dir}/${op}.vec)
endforeach()
add_custom_target(rtl_divvec_files ALL DEPENDS ${rtl_divvec_files})
set(rtl_verilator_files_r8a7d3f3w8 plain ${rtl_divvec_dir})

foreach(name IN LISTS grid_names)
    rtl_design(${name} ${grid_table_${name}} "${grid_model_${name}}")
endforeach()

# The radix-2 design with CONST_TIME=1, Verilated: every division of the
# worst case's clocks (67 at XLEN 64), the results and traces the model's.
shell_test(srtdiv_rtl_r2a1d0f1w4_const_verilator rtl_test.sh verilator ${grid_dir}/r2a1d0f1w4.vh
    "-r 2 -a 1 -d 0 -f 1 -w 4" ${rtl_sim_recipe} ${rtl_count} const)
set_tests_properties(srtdiv_rtl_r2a1d0f1w4_const_verilator PROPERTIES LABELS sim)
# plagen's constant-time design: the same results, late, on the files too.
shell_test(srtdiv_rtl_plagen_const_verilator rtl_test.sh verilator ${rtl_plagen} "-r 4 -a 2 -d 3 -f 4 -w 7"
    ${rtl_sim_recipe} ${rtl_count} const ${rtl_divvec_dir} $<TARGET_FILE:rtl_vectors>)
set_tests_properties(srtdiv_rtl_plagen_const_verilator PROPERTIES LABELS sim)
# Icarus's bench (srtdiv_tb.v) reading files, each way it reads them.
shell_test(srtdiv_rtl_plagen_vectors rtl_test.sh vectors ${rtl_plagen} "-r 4 -a 2 -d 3 -f 4 -w 7" K=1
    $<TARGET_FILE:quotvec> $<TARGET_FILE:remvec> ${rtl_divvec_dir})
set_tests_properties(srtdiv_rtl_plagen_vectors PROPERTIES LABELS tools)

# A table that srtcheck rejects at one reachable key divides these operands
# wrongly, in the design as in the model: key, its new code, a, b, quotient,
# remainder.
shell_test(srtdiv_rtl_plagen_broken rtl_test.sh broken ${rtl_plagen} "-r 4 -a 2 -d 3 -f 4 -w 7" $<TARGET_FILE:srtdiv>
    110_0001100 0000 0000000000000064 0000000000000007 0000000000000005 0000000000000001)
shell_test(srtdiv_rtl_r2a1d0f1w4_broken rtl_test.sh broken ${grid_dir}/r2a1d0f1w4.vh "-r 2 -a 1 -d 0 -f 1 -w 4"
    $<TARGET_FILE:srtdiv> 0001 00 0000000000000001 0000000000000001 0000000000000000 0000000000000001)
shell_test(srtdiv_rtl_r8a7d3f3w8_broken rtl_test.sh broken ${grid_dir}/r8a7d3f3w8.vh "-r 8 -a 7 -d 3 -f 3 -w 8"
    $<TARGET_FILE:srtdiv> 000_00011011 0110 0000000000000037 0000000000000001 0000000000000036 0000000000000001)

# Tables and parameters that do not fit each other stop the elaboration,
# in each tool, with the difference named: one case of each kind.
foreach(tool iverilog verilator yosys)
    shell_test(srtdiv_rtl_refuse_${tool} rtl_test.sh refuse ${rtl_plagen} "-r 4 -a 2 -d 3 -f 4 -w 7" ${tool}
        ${grid_dir})
    set_tests_properties(srtdiv_rtl_refuse_${tool} PROPERTIES LABELS hdl)
endforeach()

# The bench's counts, and vvp's exit status on a mismatch and bad calls.
shell_test(srtdiv_rtl_bench rtl_test.sh bench ${rtl_plagen} "-r 4 -a 2 -d 3 -f 4 -w 7")
set_tests_properties(srtdiv_rtl_bench PROPERTIES LABELS hdl)
