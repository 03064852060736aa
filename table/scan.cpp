// The comments that the table readers skip.
#include "scan.h"

// Moves the cursor past comments through step, which keeps its line count right, and fills in the
// readers' errors.
void skip_line(cursor *c)
{
    while (!c->done() && c->at() != '\n')
        c->step();
}

bool skip_block(cursor *c)
{
    c->step();
    c->step();
    while (!c->done() && !(c->at() == '*' && c->at(1) == '/'))
        c->step();
    if (c->done())
        return false;
    c->step();
    c->step();
    return true;
}

bool read_fail(read_error *e, int line, const std::string &what)
{
    e->line = line;
    e->what = what;
    return false;
}
