// The digits of a table's don't-care keys, those that no converging division reaches.
#ifndef TABLE_FILL_H
#define TABLE_FILL_H
#include "srt_table.h"

// Every unreachable key takes the digit of the nearest reachable key of its
// row (the lower one on a tie); a row with none keeps its digits.
void fill_safe(srt_table *t);

#endif
