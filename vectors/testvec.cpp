// quotvec and remvec: signed 64-bit division test vectors for a divider test
// bench. Built with REMAINDER defined, the third field is the remainder.
#include <cstdio>
#include <cstdlib>

#ifdef REMAINDER
static const char file_name[] = "modtestvectors";
#else
static const char file_name[] = "inttestvectors";
#endif

// 16 lower-case hex digits of the value's 64 bits.
static void printhex(FILE *stream, long long value)
{
    fprintf(stream, "%016llx", (unsigned long long)value);
}

static void output(FILE *stream, long long dividend, long long divisor, long long result)
{
    printhex(stream, dividend);
    fputc('_', stream);
    printhex(stream, divisor);
    fputc('_', stream);
    printhex(stream, result);
    fputc('\n', stream);
}

// Also for a failed write or close: the bench must never read a short file
// that was reported as written.
static void fail()
{
    fputs("Couldn't write testvectors file\n", stderr);
    exit(1);
}

int main()
{
    // All positive and nonzero: no division by zero or overflow can arise.
    static const long long operands[10] = { 1, 3, 5, 18, 25, 33, 42, 65, 103, 255 };

    FILE *stream = fopen(file_name, "w");
    if (!stream)
        fail();
    for (long long divisor : operands) {
        for (long long dividend : operands) {
#ifdef REMAINDER
            output(stream, dividend, divisor, dividend % divisor);
#else
            output(stream, dividend, divisor, dividend / divisor);
#endif
        }
    }
    bool write_failed = ferror(stream);
    if (fclose(stream) != 0 || write_failed)
        fail();
    return 0;
}
