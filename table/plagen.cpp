// plagen: print the radix-4 quotient-digit selection as a Verilog case statement.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The key of the arm being written. The fields wrap as the hardware's bits
// do: the divisor from 7 to 0, the signed residual from 63 to -64.
struct pla_key {
    unsigned divisor : 3;  // D[5:3]
    signed residual : 7;   // Wmsbs, two's complement
} pla;

// Inclusive lower bounds on the residual for the digits +2, +1, 0 and -1,
// one row per divisor field value; below the last, -2.
static const int bounds[8][4] = {
    /* D[5:3]     +2   +1    0   -1 */
    /* 000 */ {   12,   4,  -4, -13 },
    /* 001 */ {   14,   4,  -6, -15 },
    /* 010 */ {   15,   4,  -6, -16 },
    /* 011 */ {   16,   4,  -6, -18 },
    /* 100 */ {   18,   6,  -8, -20 },
    /* 101 */ {   20,   6,  -8, -20 },
    /* 110 */ {   20,   8,  -8, -22 },
    /* 111 */ {   24,   8,  -8, -24 },
};

// One bit per nonzero digit, for +2, +1, 0, -1, -2.
static const char *const codes[5] = { "1000", "0100", "0000", "0010", "0001" };

// Writes the L + R binary digits of x from weight 2^(L-1) down to 2^-R, two's
// complement, no point; the callers pass small whole L and R.
void disp_binary(double x, int L, int R)
{
    // Before the two's-complement offset, so a tiny negative prints as zeros.
    if (pow(2.0, -R) > fabs(x)) {
        for (int k = 0; k < L + R; k++)
            putchar('0');
        return;
    }
    if (x < 0)
        x = pow(2.0, L) + x;
    for (int i = 1 - L; i <= R; i++) {
        double w = pow(2.0, -i);
        if (x < w) {
            putchar('0');
        } else {
            putchar('1');
            x -= w;
        }
    }
}

#ifndef PLAGEN_NO_MAIN
// Says why when errno knows (a stream can fail without setting it); exit 1.
static int write_failed()
{
    int err = errno;
    if (err)
        fprintf(stderr, "plagen: write error: %s\n", strerror(err));
    else
        fprintf(stderr, "plagen: write error\n");
    return 1;
}

int main()
{
    pla.divisor = 0;
    pla.residual = 0;
    fputs("\tcase({D[5:3],Wmsbs})\n", stdout);
    for (int block = 0; block < 8; block++) {
        for (int arm = 0; arm < 128; arm++) {
            fputs("\t\t10'b", stdout);
            disp_binary(pla.divisor, 3, 0);
            putchar('_');
            disp_binary(pla.residual, 7, 0);
            int k = 0;
            while (k < 4 && pla.residual < bounds[pla.divisor][k])
                k++;
            printf(": q = 4'b%s;\n", codes[k]);
            pla.residual++;
        }
        pla.divisor++;
    }
    fputs("\tendcase\n", stdout);

    // The table goes into RTL: a short write must not pass for success.
    if (fflush(stdout) != 0 || ferror(stdout))
        return write_failed();
    return 0;
}
#endif
