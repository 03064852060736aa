# srtdiv and its model library.
list(APPEND pages ${PROJECT_SOURCE_DIR}/divider/srtdiv.1)
list(APPEND programs srtdiv)
list(APPEND bindirs $<TARGET_FILE_DIR:srtdiv>)

# fixtures/broken_qsel.vh is plagen's table with the reachable key 110_0001100
# turned from +1 to 0 (inadmissible there, srtcheck rejects it); srtdiv -t with
# it divides 100 by 7 as 5 remainder 1 (correct: 14 remainder 2), and so must
# the design with the same file.
srt_test(divider_test divider_test.cpp LIBS srt_divider srt_table)
target_compile_definitions(divider_test PRIVATE
    FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures"
    QSEL_CASE="${PROJECT_BINARY_DIR}/divider/qsel_case.vh")
add_dependencies(divider_test qsel_case)

srt_test(divider_e2e_test divider_e2e_test.cpp)
target_compile_definitions(divider_e2e_test PRIVATE
    SRTDIV_PATH="$<TARGET_FILE:srtdiv>"
    FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures")
add_dependencies(divider_e2e_test srtdiv quotvec remvec)
