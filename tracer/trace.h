// The step-by-step SRT division trace shared by quadtrace and duotrace.
#ifndef SRT_TRACE_H
#define SRT_TRACE_H

#include "disp.h"

// How a negative remainder's correction takes from Q: the last digit's
// weight, or 2^-prec.
enum class remainder_correction { by_last_weight, by_unit_in_prec };
// The true quotient the summary prints: N/D, or flr(N/D, prec).
enum class reference_quotient { exact, rounded };

// What sets one tracer apart; the driver does everything else.
struct tracer {
    const char *name;              // program name for error messages
    int radix;                     // 4 or 2
    int (*digit)(double P, double D); // forms the estimates from P and D, selects
    remainder_correction negative_remainder;
    reference_quotient true_quotient;
};

// The two tracers, defined beside their selection functions.
extern const tracer quadtrace_tracer;
extern const tracer duotrace_tracer;

// The trace's standard output: append at most OUT_ROOM bytes at out_next(),
// then hand the new end to out_commit(), which writes at once unless the
// driver is gathering a larger piece; out_flush() writes what is pending.
// The largest piece, a step or the closing lines, holds at most 3 decimal
// numbers, 5 binary strings and OUT_TEXT bytes of labels and line starts.
enum { OUT_TEXT = 256, OUT_ROOM = 3 * DEC_MAX + 5 * BIN_ROOM + OUT_TEXT };
char *out_next();
void out_commit(char *end);
void out_flush();

// Runs the whole trace from the command line; returns the exit status.
int trace_main(int argc, char **argv, const tracer *t);

// Radix-4 selection: prem is 8*4W rounded down to 1/8, d is 16*D; +2..-2.
// Writes "d  --> " and "rw --> " lines first.
int qslc(double prem, double d);

// Radix-2 selection: prem is 2W; the digit ignores D. Writes "rw --> " first.
int qst(double D, double prem);

#endif
