# srtgen and yosys-cells: end-to-end and library tests, and srtgen's tables in Icarus Verilog and Yosys.
srt_test(srtgen_test srtgen_test.cpp LIBS srt_search)
target_compile_definitions(srtgen_test PRIVATE SRTGEN_PATH="$<TARGET_FILE:srtgen>"
    SRTCHECK_PATH="$<TARGET_FILE:srtcheck>" YOSYS_CELLS_PATH="$<TARGET_FILE:yosys-cells>")
add_dependencies(srtgen_test srtgen srtcheck plagen yosys-cells)

srt_test(yosys_cells_test yosys_cells_test.cpp LIBS srt_search TIMEOUT 120)
target_compile_definitions(yosys_cells_test PRIVATE YOSYS_CELLS_PATH="$<TARGET_FILE:yosys-cells>")
add_dependencies(yosys_cells_test yosys-cells)

add_executable(srtgen_allowed srtgen_allowed.cpp)
target_link_libraries(srtgen_allowed PRIVATE srt_table)

shell_test(srtgen_iverilog_bench srtgen_hdl.sh sim $<TARGET_FILE:srtgen> $<TARGET_FILE:plagen> $<TARGET_FILE:srtgen_allowed>)
shell_test(srtgen_iverilog_compile srtgen_hdl.sh compile $<TARGET_FILE:srtgen>)
shell_test(srtgen_yosys_smaller srtgen_hdl.sh smaller $<TARGET_FILE:srtgen> $<TARGET_FILE:plagen>)
shell_test(srtgen_yosys_cost srtgen_hdl.sh cost $<TARGET_FILE:srtgen>)
set_tests_properties(srtgen_iverilog_bench srtgen_iverilog_compile srtgen_yosys_smaller srtgen_yosys_cost
                     PROPERTIES ENVIRONMENT "YOSYS_CELLS=$<TARGET_FILE:yosys-cells>")
# Its time is Yosys's: srtgen's cost runner runs sanitized in srtgen_test (label tools).
set_tests_properties(srtgen_yosys_cost PROPERTIES LABELS tools)

list(APPEND pages ${PROJECT_SOURCE_DIR}/search/srtgen.1 ${PROJECT_SOURCE_DIR}/search/yosys-cells.1)
list(APPEND programs srtgen yosys-cells)
