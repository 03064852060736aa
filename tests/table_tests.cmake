# The table library, srtcheck and yosys-cells.
srt_test(table_test table_test.cpp LIBS srt_table)
srt_test(srtcheck_test srtcheck_test.cpp LIBS srt_table)
target_compile_definitions(srtcheck_test PRIVATE SRTCHECK_PATH="$<TARGET_FILE:srtcheck>"
    SRT_SOURCE_DIR="${PROJECT_SOURCE_DIR}" SRT_BUILD_DIR="${PROJECT_BINARY_DIR}" SRTGEN_PATH="$<TARGET_FILE:srtgen>")
add_dependencies(srtcheck_test srtcheck plagen srtgen)
add_dependencies(table_test plagen)
srt_test(yosys_cells_test yosys_cells_test.cpp)
target_compile_definitions(yosys_cells_test PRIVATE YOSYS_CELLS_PATH="$<TARGET_FILE:yosys-cells>")
add_dependencies(yosys_cells_test yosys-cells)

list(APPEND pages ${PROJECT_SOURCE_DIR}/table/srtcheck.1)
list(APPEND programs srtcheck)
