// The Verilated design's $display output, taken by srtdiv_sim instead of printed:
// verilated.cpp prints through VL_PRINTF, which the build points here.
#ifndef DIVIDER_RTL_CAPTURE_H
#define DIVIDER_RTL_CAPTURE_H

int capture_print(const char *format, ...);

#endif
