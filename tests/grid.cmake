# The grid of divider designs (tests/grid.txt), read once here: the tables
# that srtgen makes for it, grid_names with grid_table_NAME and
# grid_model_NAME for the tests registered after this, and grid_rows.h,
# one GRID_ROW a design, for the C++ tests (tests/grid.h).
set(grid_txt ${CMAKE_CURRENT_SOURCE_DIR}/grid.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${grid_txt})
set(grid_dir ${CMAKE_CURRENT_BINARY_DIR}/grid)
file(STRINGS ${grid_txt} grid_lines REGEX "^[^#]")
set(grid_names)
set(grid_tables)
set(rows "// Made by tests/grid.cmake from tests/grid.txt: GRID_ROW(NAME, TABLE, MODEL, FILE).\n")
foreach(line IN LISTS grid_lines)
    if(NOT line MATCHES "^([a-z0-9_]+) +([^ ]+) +(-[^\"]*[^ ]) *$")
        message(FATAL_ERROR "${grid_txt}: not NAME TABLE MODEL: ${line}")
    endif()
    set(name ${CMAKE_MATCH_1})
    set(source ${CMAKE_MATCH_2})
    set(model "${CMAKE_MATCH_3}")
    if(source STREQUAL srtgen)
        set(table ${grid_dir}/${name}.vh)
        separate_arguments(args UNIX_COMMAND "${model}")
        add_custom_command(OUTPUT ${table}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${grid_dir}
            COMMAND srtgen ${args} >${table}
            DEPENDS srtgen
            COMMENT "srtgen ${model} > ${name}.vh")
        list(APPEND grid_tables ${table})
    elseif(source STREQUAL plagen)
        set(table ${PROJECT_BINARY_DIR}/divider/qsel_case.vh)
    else()
        set(table ${CMAKE_CURRENT_SOURCE_DIR}/${source})
    endif()
    list(APPEND grid_names ${name})
    set(grid_table_${name} ${table})
    set(grid_model_${name} "${model}")
    string(APPEND rows "GRID_ROW(\"${name}\", \"${source}\", \"${model}\", \"${table}\")\n")
endforeach()
add_custom_target(grid_tables DEPENDS ${grid_tables})
# Rewritten only when it changes, so that a new configure rebuilds nothing.
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/grid_rows.h.new "${rows}")
configure_file(${CMAKE_CURRENT_BINARY_DIR}/grid_rows.h.new ${CMAKE_CURRENT_BINARY_DIR}/grid_rows.h COPYONLY)
include_directories(${CMAKE_CURRENT_BINARY_DIR})
