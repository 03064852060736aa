# The divider's Verilog design (divider/rtl) on plagen's table as the build
# generates it: lint, synthesis, vector files under Icarus, traces and a
# broken table against srtdiv, and the Verilated design against the model.
add_executable(rtl_vectors rtl_vectors.cpp)
target_include_directories(rtl_vectors PRIVATE ${PROJECT_SOURCE_DIR}/divider/rtl)
target_link_libraries(rtl_vectors PRIVATE srt_divider)

set(rtl_case ${PROJECT_BINARY_DIR}/divider/qsel_case.vh)
# The model as the Verilated bench links it, in link order; the sanitizer
# build's archives need the sanitizers' runtime too.
set(rtl_model "$<TARGET_FILE:srt_divider> $<TARGET_FILE:srt_table> ${CMAKE_EXE_LINKER_FLAGS}")

# rtl_test(name mode args...): one run of rtl_test.sh, skipped without its tool.
function(rtl_test name)
    add_test(NAME ${name} COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/rtl_test.sh ${ARGN})
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
endfunction()

rtl_test(srtdiv_rtl_lint lint ${rtl_case})
rtl_test(srtdiv_rtl_synth synth ${rtl_case})
rtl_test(srtdiv_rtl_vectors vectors ${rtl_case} $<TARGET_FILE:quotvec> $<TARGET_FILE:remvec> $<TARGET_FILE:rtl_vectors>)
rtl_test(srtdiv_rtl_trace trace ${rtl_case} $<TARGET_FILE:srtdiv>)
rtl_test(srtdiv_rtl_broken broken ${rtl_case} $<TARGET_FILE:srtdiv> ${broken_qsel})
rtl_test(srtdiv_rtl_verilator verilator ${rtl_case} ${rtl_model} 200000)
