// embed_table: the build's check of plagen's table, written out as the divider's built-in digits.
//   embed_table IN.vh OUT.cpp
// Fails (exit 2, and the build with it) when IN is no table of plagen's model
// or any reachable key holds a digit that the exact check rejects.
#include "srt_table.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: embed_table IN.vh OUT.cpp\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const srt_model m{};
    srt_table t;
    read_error e;
    if (!in || !read_table(text.str(), m, &t, &e)) {
        fprintf(stderr, "%s:%d: %s\n", argv[1], in ? e.line : 0, in ? e.what.c_str() : "cannot be read");
        return 2;
    }
    for (int key = 0; key < key_count(m); key++) {
        if (!digit_admissible(m, key, t.digit[key], nullptr)) {
            fprintf(stderr, "%s: key %s: digit %d is not admissible\n", argv[1], key_name(m, key).c_str(),
                    t.digit[key]);
            return 2;
        }
    }
    std::string out = "// Generated at build time by embed_table from " + std::string(argv[1]) + ".\n"
                      "#include \"builtin.h\"\n\n"
                      "const signed char builtin_digits[BUILTIN_KEYS] = {\n";
    for (int key = 0; key < key_count(m); key++)
        out += (key % 16 ? " " : "    ") + std::to_string(t.digit[key]) + (key % 16 == 15 ? ",\n" : ",");
    out += "};\n";
    FILE *f = fopen(argv[2], "w");
    if (!f || fwrite(out.data(), 1, out.size(), f) != out.size() || fclose(f) != 0) {
        fprintf(stderr, "%s: cannot be written\n", argv[2]);
        return 2;
    }
    return 0;
}
