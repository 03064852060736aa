# divvec: its sets against exact arithmetic, the mutation score, the failure
# rules, and the divider design under Icarus on its vectors.
srt_test(divvec_test divvec_test.cpp LIBS srt_divider srt_table)
target_compile_definitions(divvec_test PRIVATE DIVVEC_PATH="$<TARGET_FILE:divvec>"
    FIXTURE_DIR="${CMAKE_CURRENT_SOURCE_DIR}" BROKEN_QSEL="${broken_qsel}")
add_dependencies(divvec_test divvec quotvec remvec broken_qsel)

add_test(NAME divvec_rtl COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/divvec_rtl.sh
    ${PROJECT_BINARY_DIR}/divider/qsel_case.vh $<TARGET_FILE:divvec>)
set_tests_properties(divvec_rtl PROPERTIES SKIP_RETURN_CODE 77)

list(APPEND pages ${PROJECT_SOURCE_DIR}/divider/divvec.1)
list(APPEND programs divvec)
list(APPEND bindirs $<TARGET_FILE_DIR:divvec>)
