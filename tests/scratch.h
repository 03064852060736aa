// A folder of a test program's own under $TMPDIR (or /tmp) for fixtures and outputs, gone at exit.
#ifndef TESTS_SCRATCH_H
#define TESTS_SCRATCH_H

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// $TMPDIR, or /tmp when it is unset or empty.
inline std::string temp_root()
{
    const char *tmp = getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

struct scratch_dir {
    std::string path;
    scratch_dir()
    {
        std::string name = temp_root() + "/table_test.XXXXXX";
        path = mkdtemp(&name[0]) ? name : "";
    }
    ~scratch_dir()
    {
        if (!path.empty())
            std::filesystem::remove_all(path);
    }
};

inline const std::string &scratch()
{
    static scratch_dir dir;
    return dir.path;
}

// text as the file name in the scratch folder, executable when asked.
inline void put_file(const std::string &name, const std::string &text, bool executable = false)
{
    std::string path = scratch() + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    if (executable)
        chmod(path.c_str(), 0755);
}

inline std::string file_text(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

#endif
