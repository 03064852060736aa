# cmake -DIN=qsel_case.vh -DOUT=broken_qsel.vh -P broken_qsel.cmake
# plagen's table with the reachable key 110_0001100 turned from +1 to 0, a
# digit that the exact check rejects there. Fails when plagen's arm is not
# the one expected, rather than writing plagen's table unchanged.
file(READ ${IN} text)
set(arm "\t\t10'b110_0001100: q = 4'b")
string(FIND "${text}" "${arm}0100;\n" at)
if(at LESS 0)
    message(FATAL_ERROR "${IN}: no arm ${arm}0100;")
endif()
string(REPLACE "${arm}0100;\n" "${arm}0000;\n" text "${text}")
file(WRITE ${OUT} "${text}")
