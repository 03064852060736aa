# srtdiv and its model library.
list(APPEND pages ${PROJECT_SOURCE_DIR}/divider/srtdiv.1)
list(APPEND programs srtdiv)

# broken_qsel.vh is plagen's table, as this build generates it, with the
# reachable key 110_0001100 turned from +1 to 0 (inadmissible there, srtcheck
# rejects it); srtdiv -t with it divides 100 by 7 as 5 remainder 1 (correct:
# 14 remainder 2), and so must the design with the same file.
set(broken_qsel ${CMAKE_CURRENT_BINARY_DIR}/broken_qsel.vh)
add_custom_command(OUTPUT ${broken_qsel}
    COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_BINARY_DIR}/divider/qsel_case.vh -DOUT=${broken_qsel}
        -P ${CMAKE_CURRENT_SOURCE_DIR}/broken_qsel.cmake
    DEPENDS qsel_case ${PROJECT_BINARY_DIR}/divider/qsel_case.vh ${CMAKE_CURRENT_SOURCE_DIR}/broken_qsel.cmake)
add_custom_target(broken_qsel ALL DEPENDS ${broken_qsel})

# srtgen's tables of the designs in tests/grid.h, one file each, named by
# their options' letters and digits.
set(grid_dir ${CMAKE_CURRENT_BINARY_DIR}/grid)
set(grid_tables)
foreach(opts "-r 2 -a 1 -d 0 -f 1 -w 4" "-r 4 -d 3 -f 4 -w 7" "-r 4 -n -d 3 -f 3 -w 6"
        "-r 4 -a 3 -d 2 -f 2 -w 6" "-r 8 -a 4 -d 5 -f 7 -w 11" "-r 8 -a 6 -d 4 -f 4 -w 8"
        "-r 8 -a 7 -d 3 -f 3 -w 8" "-r 2 -a 1 -d 9 -f 1 -w 4")
    string(REGEX REPLACE "[^a-z0-9]" "" name "${opts}")
    separate_arguments(args UNIX_COMMAND "${opts}")
    add_custom_command(OUTPUT ${grid_dir}/${name}.vh
        COMMAND ${CMAKE_COMMAND} -E make_directory ${grid_dir}
        COMMAND srtgen ${args} >${grid_dir}/${name}.vh
        DEPENDS srtgen
        COMMENT "srtgen ${opts} > ${name}.vh")
    list(APPEND grid_tables ${grid_dir}/${name}.vh)
endforeach()
add_custom_target(grid_tables DEPENDS ${grid_tables})

srt_test(divider_test divider_test.cpp LIBS srt_divider srt_vectors srt_table)
target_compile_definitions(divider_test PRIVATE
    BROKEN_QSEL="${broken_qsel}"
    QSEL_CASE="${PROJECT_BINARY_DIR}/divider/qsel_case.vh"
    GRID_DIR="${grid_dir}")
add_dependencies(divider_test qsel_case broken_qsel grid_tables)

srt_test(divider_e2e_test divider_e2e_test.cpp)
target_compile_definitions(divider_e2e_test PRIVATE
    SRTDIV_PATH="$<TARGET_FILE:srtdiv>"
    BROKEN_QSEL="${broken_qsel}"
    GRID_DIR="${grid_dir}")
add_dependencies(divider_e2e_test srtdiv quotvec remvec broken_qsel grid_tables)

srt_test(reach_test reach_test.cpp LIBS srt_divider srt_table)
target_compile_definitions(reach_test PRIVATE GRID_DIR="${grid_dir}")
add_dependencies(reach_test grid_tables)
