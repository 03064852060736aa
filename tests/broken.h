// A table broken on purpose, the one way the C++ tests break one: a key's digit turned to another.
#ifndef TESTS_BROKEN_H
#define TESTS_BROKEN_H

#include "srt_table.h"

#include <gtest/gtest.h>
#include <string>

// t with key's digit turned to k. The key must hold another digit, or the
// test would pass on an unbroken table: a test failure otherwise.
inline srt_table broken_table(const srt_table &t, int key, int k)
{
    srt_table b = t;
    if (key < 0 || key >= (int)t.digit.size()) {
        ADD_FAILURE() << "no key " << key << " in a table of " << t.digit.size();
        return b;
    }
    EXPECT_NE(t.digit[(size_t)key], k) << key_name(t.m, key) << " holds " << k << " already";
    b.digit[(size_t)key] = k;
    return b;
}

// The key that key_name writes as name in t's model, or -1 (a test failure).
inline int key_named(const srt_table &t, const std::string &name)
{
    for (int key = 0; key < (int)t.digit.size(); key++)
        if (key_name(t.m, key) == name)
            return key;
    ADD_FAILURE() << "no key " << name;
    return -1;
}

// The same with the key as key_name writes it: "110_0001100".
inline srt_table broken_table(const srt_table &t, const std::string &name, int k)
{
    return broken_table(t, key_named(t, name), k);
}

#endif
