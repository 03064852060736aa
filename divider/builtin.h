// The built-in table's digits, plagen's, proven and written out by embed_table at build time.
#ifndef DIVIDER_BUILTIN_H
#define DIVIDER_BUILTIN_H

// One digit per key of plagen's model (3 divisor bits, a 7-bit estimate).
enum { BUILTIN_KEYS = 1 << (3 + 7) };
extern const signed char builtin_digits[BUILTIN_KEYS];

#endif
