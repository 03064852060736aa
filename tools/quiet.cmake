# A build step that says nothing unless it fails:
#   cmake -P quiet.cmake PROGRAM ARG...
# runs PROGRAM with its output held back, and on failure shows it and fails.
if(CMAKE_ARGC LESS 4)
    message(FATAL_ERROR "quiet.cmake: no program to run")
endif()
set(cmd)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE 3 ${last})
    # a semicolon inside an argument stays in it
    string(REPLACE ";" "\\;" arg "${CMAKE_ARGV${i}}")
    list(APPEND cmd "${arg}")
endforeach()
execute_process(COMMAND ${cmd} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
    list(JOIN cmd " " line)
    message(FATAL_ERROR "${line}: ${status}\n${out}")
endif()
