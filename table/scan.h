// The text scanning that the table readers share: a position with its line, and the comments they skip.
#ifndef TABLE_SCAN_H
#define TABLE_SCAN_H
#include <string>

#include "srt_table.h"

// A position in the text, and its line (1-based).
struct cursor {
    const std::string &s;
    size_t i = 0;
    int line = 1;

    char at(size_t k = 0) const { return i + k < s.size() ? s[i + k] : '\0'; }
    bool done() const { return i >= s.size(); }
    void step()
    {
        if (s[i] == '\n')
            line++;
        i++;
    }
};

// At "//" or "#": to the end of the line (the newline stays).
void skip_line(cursor *c);
// At "/*": past the closing "*/"; false, at the end, when there is none.
bool skip_block(cursor *c);

// Fills *e with the line and what is wrong: false, for the readers to return.
bool read_fail(read_error *e, int line, const std::string &what);

#endif
