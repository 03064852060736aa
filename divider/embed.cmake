# Writes the text of IN into OUT as the C++ string constant NAME:
#   cmake -DIN=file -DOUT=file.cpp -DNAME=ident -P embed.cmake
file(READ ${IN} text)
file(WRITE ${OUT} "// Generated from ${IN} at build time.\n"
    "extern const char ${NAME}[];\n"
    "const char ${NAME}[] = R\"qsel(${text})qsel\";\n")
