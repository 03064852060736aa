# The table library and srtcheck.
srt_test(table_test table_test.cpp LIBS srt_table)
