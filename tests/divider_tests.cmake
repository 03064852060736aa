# srtdiv and its model library.
list(APPEND pages ${PROJECT_SOURCE_DIR}/divider/srtdiv.1)
list(APPEND programs srtdiv)

# broken_qsel.vh is plagen's table, as this build generates it, with the
# reachable key 110_0001100 turned from +1 to 0 (inadmissible there, srtcheck
# rejects it); srtdiv -t with it divides 100 by 7 as 5 remainder 1 (correct:
# 14 remainder 2), and so must the design with the same file. lib.sh's
# break_table breaks it, as it breaks the shell tests' tables.
set(broken_qsel ${CMAKE_CURRENT_BINARY_DIR}/broken_qsel.vh)
add_custom_command(OUTPUT ${broken_qsel}
    COMMAND bash -c ". \"$1\" && break_table \"$2\" 110_0001100 0000 \"$3\"" - ${CMAKE_CURRENT_SOURCE_DIR}/lib.sh
        ${PROJECT_BINARY_DIR}/divider/qsel_case.vh ${broken_qsel}
    DEPENDS qsel_case ${PROJECT_BINARY_DIR}/divider/qsel_case.vh ${CMAKE_CURRENT_SOURCE_DIR}/lib.sh
    VERBATIM)
add_custom_target(broken_qsel ALL DEPENDS ${broken_qsel})

# The grid's tables (grid_dir, grid_tables) come from grid.cmake.

srt_test(divider_test divider_test.cpp LIBS srt_divider srt_vectors srt_table)
target_compile_definitions(divider_test PRIVATE
    BROKEN_QSEL="${broken_qsel}"
    QSEL_CASE="${PROJECT_BINARY_DIR}/divider/qsel_case.vh"
    GRID_DIR="${grid_dir}")
add_dependencies(divider_test qsel_case broken_qsel grid_tables)

srt_test(divider_e2e_test divider_e2e_test.cpp LIBS srt_divider srt_table)
target_compile_definitions(divider_e2e_test PRIVATE
    SRTDIV_PATH="$<TARGET_FILE:srtdiv>"
    BROKEN_QSEL="${broken_qsel}"
    GRID_DIR="${grid_dir}")
add_dependencies(divider_e2e_test srtdiv quotvec remvec broken_qsel grid_tables qsel_case)

# Two tables of wide estimates, whose proof needs more than cell by cell.
set(wide_tables)
foreach(wide "r2d0f12w15;-r;2;-d;0;-f;12;-w;15" "r4d3f12w15;-r;4;-d;3;-f;12;-w;15")
    list(POP_FRONT wide name)
    add_custom_command(OUTPUT ${grid_dir}/wide_${name}.vh
        COMMAND ${CMAKE_COMMAND} -E make_directory ${grid_dir}
        COMMAND srtgen ${wide} >${grid_dir}/wide_${name}.vh
        DEPENDS srtgen
        COMMENT "srtgen ${wide} > wide_${name}.vh")
    list(APPEND wide_tables ${grid_dir}/wide_${name}.vh)
endforeach()
add_custom_target(wide_tables DEPENDS ${wide_tables})
srt_test(reach_test reach_test.cpp LIBS srt_divider srt_table)
target_compile_definitions(reach_test PRIVATE GRID_DIR="${grid_dir}")
add_dependencies(reach_test grid_tables wide_tables)
