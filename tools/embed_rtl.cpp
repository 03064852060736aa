// embed_rtl: the design's Verilog sources written into a C++ file, so that srtprove proves the sources it was built from.
//   embed_rtl OUT.cpp IN.v...
// Each IN is kept under its base name. Exit 2 when one cannot be read or OUT written.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

// text as a C++ string literal, one source line per line.
static std::string literal(const std::string &text)
{
    std::string s = "        \"";
    for (unsigned char c : text) {
        if (c == '\\' || c == '"') {
            s += '\\';
            s += (char)c;
        } else if (c == '\n') {
            s += "\\n\"\n        \"";
        } else if (c < 0x20 || c > 0x7e) {
            char oct[8];
            snprintf(oct, sizeof oct, "\\%03o", c);
            s += oct;
        } else {
            s += (char)c;
        }
    }
    return s + "\"";
}

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: embed_rtl OUT.cpp IN.v...\n");
        return 2;
    }
    std::string out = "// Generated at build time by embed_rtl from the design's sources.\n"
                      "#include \"prove.h\"\n\n"
                      "const source_text built_rtl[] = {\n";
    for (int i = 2; i < argc; i++) {
        std::ifstream in(argv[i], std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        if (!in) {
            fprintf(stderr, "%s: cannot be read\n", argv[i]);
            return 2;
        }
        std::string path = argv[i];
        std::string name = path.substr(path.find_last_of('/') + 1);
        out += "    { \"" + name + "\",\n" + literal(text.str()) + " },\n";
    }
    out += "};\nconst int built_rtl_count = " + std::to_string(argc - 2) + ";\n";
    FILE *f = fopen(argv[1], "w");
    if (!f || fwrite(out.data(), 1, out.size(), f) != out.size() || fclose(f) != 0) {
        fprintf(stderr, "%s: cannot be written\n", argv[1]);
        return 2;
    }
    return 0;
}
