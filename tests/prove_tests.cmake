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

shell_test(srtprove_plagen prove_test.sh proof $<TARGET_FILE:srtprove>)
set_tests_properties(srtprove_plagen PROPERTIES LABELS hdl TIMEOUT 600)
shell_test(srtprove_broken prove_test.sh broken $<TARGET_FILE:srtprove> ${broken_qsel} ${grid_dir}/r2a1d0f1w4.vh)
shell_test(srtprove_vacuous prove_test.sh vacuous $<TARGET_FILE:srtprove> ${grid_dir}/r4a3d2f2w6.vh
    ${PROJECT_SOURCE_DIR}/rtl)
foreach(slip odd_from_old_b b_shifted b_in_iter carry_kept reset_kept idle_to_iter)
    shell_test(srtprove_slip_${slip} prove_test.sh slip $<TARGET_FILE:srtprove> ${grid_dir}
        ${PROJECT_SOURCE_DIR}/rtl ${slip})
endforeach()

list(APPEND pages ${PROJECT_SOURCE_DIR}/prove/srtprove.1)
list(APPEND programs srtprove)
