// Printing a selection table in the two forms that read_table reads back:
// case_form and constants_form, each with its own reader in its module.
#ifndef TABLE_PRINT_H
#define TABLE_PRINT_H

#include "case_form.h"
#include "constants_form.h"

#endif
