# divvec: its sets against exact arithmetic, the mutation score, the failure
# rules, and the divider design under Icarus on its vectors.
srt_test(divvec_test divvec_test.cpp LIBS srt_vectors srt_divider srt_table)
target_compile_definitions(divvec_test PRIVATE DIVVEC_PATH="$<TARGET_FILE:divvec>"
    FIXTURE_DIR="${CMAKE_CURRENT_SOURCE_DIR}" BROKEN_QSEL="${broken_qsel}")
add_dependencies(divvec_test divvec quotvec remvec broken_qsel)

shell_test(divvec_rtl divvec_rtl.sh ${PROJECT_BINARY_DIR}/divider/qsel_case.vh $<TARGET_FILE:divvec>)

list(APPEND pages ${PROJECT_SOURCE_DIR}/divider/divvec.1)
list(APPEND programs divvec)
list(APPEND bindirs $<TARGET_FILE_DIR:divvec>)
