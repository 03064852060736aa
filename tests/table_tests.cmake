# The table library and srtcheck.
srt_test(table_test table_test.cpp LIBS srt_table)
srt_test(srtcheck_test srtcheck_test.cpp LIBS srt_table)
target_compile_definitions(srtcheck_test PRIVATE SRTCHECK_PATH="$<TARGET_FILE:srtcheck>"
    SRT_SOURCE_DIR="${PROJECT_SOURCE_DIR}" SRT_BUILD_DIR="${PROJECT_BINARY_DIR}" SRTGEN_PATH="$<TARGET_FILE:srtgen>")
add_dependencies(srtcheck_test srtcheck plagen srtgen)
add_dependencies(table_test plagen)

list(APPEND pages ${PROJECT_SOURCE_DIR}/table/srtcheck.1)
list(APPEND programs srtcheck)
