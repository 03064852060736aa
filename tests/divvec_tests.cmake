# divvec: its sets against exact arithmetic, the mutation score and the
# failure rules. The design runs divvec's vectors in rtl_tests.cmake
# (srtdiv_rtl_plagen_vectors and two more designs).
srt_test(divvec_test divvec_test.cpp LIBS srt_vectors srt_divider srt_table)
target_compile_definitions(divvec_test PRIVATE DIVVEC_PATH="$<TARGET_FILE:divvec>"
    FIXTURE_DIR="${CMAKE_CURRENT_SOURCE_DIR}" BROKEN_QSEL="${broken_qsel}"
    GOLDEN_DIR="${CMAKE_CURRENT_SOURCE_DIR}/golden" GRID_DIR="${grid_dir}")
add_dependencies(divvec_test divvec quotvec remvec broken_qsel grid_tables)

list(APPEND pages ${PROJECT_SOURCE_DIR}/vectors/divvec.1)
list(APPEND programs divvec)

# The solver's answers for single keys, held to every pair at 8 bits.
srt_test(sat_reach_test sat_reach_test.cpp LIBS srt_vector_sets srt_vectors srt_divider srt_table)
target_compile_definitions(sat_reach_test PRIVATE GRID_DIR="${grid_dir}")
add_dependencies(sat_reach_test grid_tables)

# The keys search's witnesses lifted from the table's narrower dividers.
srt_test(key_search_test key_search_test.cpp LIBS srt_vector_sets srt_vectors srt_divider srt_table)
target_compile_definitions(key_search_test PRIVATE GRID_DIR="${grid_dir}")
add_dependencies(key_search_test grid_tables)
