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

shell_test(srtdiv_rtl_lint rtl_test.sh lint ${rtl_case})
shell_test(srtdiv_rtl_synth rtl_test.sh synth ${rtl_case})
shell_test(srtdiv_rtl_vectors rtl_test.sh vectors ${rtl_case} $<TARGET_FILE:quotvec> $<TARGET_FILE:remvec> $<TARGET_FILE:rtl_vectors>)
shell_test(srtdiv_rtl_trace rtl_test.sh trace ${rtl_case} $<TARGET_FILE:srtdiv>)
shell_test(srtdiv_rtl_broken rtl_test.sh broken ${rtl_case} $<TARGET_FILE:srtdiv> ${broken_qsel})
shell_test(srtdiv_rtl_verilator rtl_test.sh verilator ${rtl_case} ${rtl_model} 200000)
