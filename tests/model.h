// An estimate model in one expression, its widths in the order of srtgen's options -d -f -w.
#ifndef TESTS_MODEL_H
#define TESTS_MODEL_H

#include "srt_table.h"

inline srt_model model(int radix, int a, int dbits, int fbits, int wbits, bool carry_save, bool signed_code = false)
{
    srt_model m;
    m.radix = radix;
    m.a = a;
    m.dbits = dbits;
    m.fbits = fbits;
    m.wbits = wbits;
    m.carry_save = carry_save;
    m.signed_code = signed_code;
    return m;
}

#endif
