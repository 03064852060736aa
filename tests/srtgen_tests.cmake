# srtgen: end-to-end and library tests, and its tables in Icarus Verilog and Yosys.
srt_test(srtgen_test srtgen_test.cpp LIBS srt_table_gen)
target_compile_definitions(srtgen_test PRIVATE SRTGEN_PATH="$<TARGET_FILE:srtgen>"
    SRTCHECK_PATH="$<TARGET_FILE:srtcheck>")
add_dependencies(srtgen_test srtgen srtcheck plagen)

add_executable(srtgen_allowed srtgen_allowed.cpp)
target_link_libraries(srtgen_allowed PRIVATE srt_table)

# srtgen_hdl_test(name mode args...): skipped without the tool (failed instead under CI=true).
function(srtgen_hdl_test name)
    add_test(NAME ${name} COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/srtgen_hdl.sh ${ARGN})
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
endfunction()

srtgen_hdl_test(srtgen_iverilog_bench sim $<TARGET_FILE:srtgen> $<TARGET_FILE:plagen> $<TARGET_FILE:srtgen_allowed>)
srtgen_hdl_test(srtgen_iverilog_compile compile $<TARGET_FILE:srtgen>)
srtgen_hdl_test(srtgen_yosys_smaller smaller $<TARGET_FILE:srtgen> $<TARGET_FILE:plagen>)

list(APPEND pages ${PROJECT_SOURCE_DIR}/table/srtgen.1)
list(APPEND programs srtgen)
list(APPEND bindirs $<TARGET_FILE_DIR:srtgen>)
