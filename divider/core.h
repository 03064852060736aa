// The model's iterations on a digit array, for the divider and the transitional radix-4 interface.
#ifndef DIVIDER_CORE_H
#define DIVIDER_CORE_H
#include "divider.h"

// srt_divide with the digits of d's model taken from digit (key_count entries, -a..a).
div_result divide_digits(const divider &d, const signed char *digit, uint64_t a, uint64_t b, bool is_signed,
                         step_fn on_step, void *ctx);

#endif
