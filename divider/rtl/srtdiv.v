// srtdiv: a radix-4 SRT divider for 64-bit integers, signed and unsigned,
// its quotient digits chosen by plagen's selection table.
//
// How it divides
//   Special cases come first and take no iteration. A zero divisor gives a
//   quotient of all ones and the dividend as remainder. A dividend with fewer
//   significant bits than the divisor (zero included) gives quotient 0 and the
//   dividend as remainder. Signed operands are divided as magnitudes
//   (|-2^63| = 2^63 fits 64 unsigned bits); the quotient is negated when the
//   signs differ, the remainder when the dividend is negative. The most
//   negative value by -1 thus gives the most negative value, remainder 0, with
//   no case of its own.
//
//   Normalisation: sb = clz(|b|), sa = clz(|a|). The divisor B = |b| << sb has
//   its leading one at bit 63, so d = B / 2^64 lies in [1/2, 1); the table
//   reads the three bits after that one, B[62:60]. The dividend A = |a| << sa
//   likewise holds xa = A / 2^64 in [1/2, 1).
//
//   Alignment and iteration count: with e = sb - sa (0..63), the divider runs
//   n = (e + 3) / 2 iterations (1..33, rounded down) and starts from
//   w0 = xa / 2^t with t = 2n - e, 2 for even e and 3 for odd e. Then
//   4^n w0 / d = |a| / |b|, and |w0| <= 1/4 < (2/3) d.
//
//   Residual: 70-bit two's complement sum and carry words S and C, in units of
//   2^-67 (bit 69 weighs -4, bit 67 weighs 1), so they hold [-4, 4) and all
//   sums are taken mod 2^70. S starts as A << (3 - t), C as zero.
//
//   One iteration: y = 4w is the pair shifted left by two. The estimate Wmsbs
//   adds the two words truncated to 2^-4 (bits 67:61 before the shift) in a
//   7-bit adder; read as a signed number, the true y lies in
//   [Wmsbs / 16, Wmsbs / 16 + 2 / 16).
//   plagen's table maps {B[62:60], Wmsbs} to a digit q in -2..+2, and a 3:2
//   compressor adds -q d to the shifted pair (d = B << 3, 2d = B << 4; for a
//   positive q the inverted multiple and a carry-in of one). The table keeps
//   |w| <= (2/3) d after every step: 3 |S + C| <= 2 (B << 3) as integers.
//   So 4w stays within (8/3) d < 4 and never wraps the 70-bit words.
//
//   Quotient: on-the-fly conversion into Q and QM = Q - 1 (mod 2^64), each
//   digit appended to one of the two, so no carry ever propagates.
//
//   Finish: w = S + C; if negative, w + d is the remainder and QM the
//   quotient. The remainder's magnitude is w >> (3 + sb), exactly.
//
// Registers: the operands as given (64 bits each), the normalised divisor B
// (64), S and C (70 each), Q and QM (64 each), sb and the iteration count and
// number (6 bits each), the results (64 each).
//
// Timing: start is taken in idle; one cycle prepares the operands (a special
// case ends there), n cycles iterate and one finishes, so done rises n + 2
// cycles after the start cycle (1 for a special case) and stays high for one
// cycle; the results hold until the next start. Under `define TRACE, each
// iteration prints one line: its number, S and C before the step, the table
// key, the digit, and Q and QM after the step.
module srtdiv (
    input  wire        clk,
    input  wire        rst,      // synchronous, active high
    input  wire        start,    // one cycle; ignored while busy
    input  wire        sign,     // 1: signed operands
    input  wire [63:0] a,        // dividend
    input  wire [63:0] b,        // divisor
    output wire        busy,
    output reg         done,     // one cycle, results valid from then until next start
    output reg  [63:0] quotient,
    output reg  [63:0] remainder
);
    localparam [1:0] IDLE = 2'd0, PREP = 2'd1, ITER = 2'd2, FINISH = 2'd3;

    reg [1:0] state;
    reg        sign_r;
    reg [63:0] a_r, b_r;     // the operands as given
    reg        neg_q, neg_r; // signs of the results
    reg [5:0]  sb;           // the divisor's shift, for the remainder
    reg [5:0]  n, j;         // iteration count and the current iteration
    reg [63:0] B;            // normalised divisor, B[63] = 1
    reg [69:0] S, C;         // partial remainder, carry-save
    reg [63:0] Q, QM;        // quotient so far, and Q - 1

    assign busy = state != IDLE;

    // Leading zeros of x, 0..64.
    function [6:0] clz64(input [63:0] x);
        integer i;
        begin
            clz64 = 7'd64;
            for (i = 0; i < 64; i = i + 1)
                if (x[i])
                    clz64 = 7'd63 - i[6:0];
        end
    endfunction

    // Preparation, from the registered operands.
    wire [63:0] abs_a = sign_r && a_r[63] ? -a_r : a_r;
    wire [63:0] abs_b = sign_r && b_r[63] ? -b_r : b_r;
    wire [6:0]  sa_p = clz64(abs_a);
    wire [6:0]  sb_p = clz64(abs_b);
    wire [5:0]  e_p = sb_p[5:0] - sa_p[5:0];      // used only when sb_p >= sa_p
    wire [63:0] A_p = abs_a << sa_p[5:0];
    wire [69:0] S_p = e_p[0] ? {6'b0, A_p} : {5'b0, A_p, 1'b0};

    // Digit selection: plagen's case statement, on its own names.
    wire [5:3] D = B[62:60];
    wire [6:0] Wmsbs = S[67:61] + C[67:61];
    reg  [3:0] q;
    always @* begin
        q = 4'b0000; // no latch, should a table leave a key out
`include "qsel_case.vh"
    end

    // The digit from its code: one bit each for +2, +1, -1, -2, none for 0;
    // a code of two bits counts as 0.
    reg signed [2:0] digit;
    always @* begin
        case (q)
            4'b1000: digit = 3'sd2;
            4'b0100: digit = 3'sd1;
            4'b0010: digit = -3'sd1;
            4'b0001: digit = -3'sd2;
            default: digit = 3'sd0;
        endcase
    end

    // w' = 4w - q d, in carry-save form: M is the multiple to add.
    wire [69:0] S4 = {S[67:0], 2'b00};
    wire [69:0] C4 = {C[67:0], 2'b00};
    reg  [69:0] M;
    reg         cin;
    always @* begin
        case (digit)
            3'sd2:   begin M = ~{2'b0, B, 4'b0}; cin = 1'b1; end
            3'sd1:   begin M = ~{3'b0, B, 3'b0}; cin = 1'b1; end
            -3'sd1:  begin M =  {3'b0, B, 3'b0}; cin = 1'b0; end
            -3'sd2:  begin M =  {2'b0, B, 4'b0}; cin = 1'b0; end
            default: begin M = 70'b0;            cin = 1'b0; end
        endcase
    end
    wire [69:0] S_n = S4 ^ C4 ^ M;
    wire [68:0] maj = S4[68:0] & C4[68:0] | S4[68:0] & M[68:0] | C4[68:0] & M[68:0];
    wire [69:0] C_n = {maj, cin};

    // On-the-fly conversion: the digit's two low bits appended to Q or QM.
    reg [63:0] Q_n, QM_n;
    always @* begin
        case (digit)
            3'sd2:   begin Q_n = {Q[61:0],  2'd2}; QM_n = {Q[61:0],  2'd1}; end
            3'sd1:   begin Q_n = {Q[61:0],  2'd1}; QM_n = {Q[61:0],  2'd0}; end
            -3'sd1:  begin Q_n = {QM[61:0], 2'd3}; QM_n = {QM[61:0], 2'd2}; end
            -3'sd2:  begin Q_n = {QM[61:0], 2'd2}; QM_n = {QM[61:0], 2'd1}; end
            default: begin Q_n = {Q[61:0],  2'd0}; QM_n = {QM[61:0], 2'd3}; end
        endcase
    end

    // Finish: a negative residual takes one divisor back and QM as quotient.
    // The corrected residual lies in [0, d): its bits 69:67 are zero, and so
    // are its bits 2:0 and the sb bits above them, which the shift drops.
    wire [69:0] w = S + C;
    wire [69:0] w_c = w[69] ? w + {3'b0, B, 3'b0} : w;
    wire [63:0] q_mag = w[69] ? QM : Q;
    /* verilator lint_off UNUSED */
    wire [69:0] r_mag = w_c >> (7'd3 + {1'b0, sb});
    /* verilator lint_on UNUSED */

    always @(posedge clk) begin
        done <= 1'b0;
        if (rst) begin
            state <= IDLE;
            quotient <= 64'b0;
            remainder <= 64'b0;
        end else begin
            case (state)
                IDLE:
                    if (start) begin
                        sign_r <= sign;
                        a_r <= a;
                        b_r <= b;
                        state <= PREP;
                    end
                PREP: begin
                    neg_q <= sign_r & (a_r[63] ^ b_r[63]);
                    neg_r <= sign_r & a_r[63];
                    if (b_r == 64'b0 || sb_p < sa_p) begin
                        quotient <= b_r == 64'b0 ? {64{1'b1}} : 64'b0;
                        remainder <= a_r;
                        done <= 1'b1;
                        state <= IDLE;
                    end else begin
                        sb <= sb_p[5:0];
                        n <= {1'b0, e_p[5:1]} + 6'd1 + {5'b0, e_p[0]}; // (e + 3) / 2
                        j <= 6'd1;
                        B <= abs_b << sb_p[5:0];
                        S <= S_p;
                        C <= 70'b0;
                        Q <= 64'b0;
                        QM <= {64{1'b1}};
                        state <= ITER;
                    end
                end
                ITER: begin
`ifdef TRACE
                    $display("iter %0d: sum %h carry %h key %b_%b q %0d Q %h QM %h",
                             j, S, C, D, Wmsbs, digit, Q_n, QM_n);
`endif
                    S <= S_n;
                    C <= C_n;
                    Q <= Q_n;
                    QM <= QM_n;
                    j <= j + 6'd1;
                    if (j == n)
                        state <= FINISH;
                end
                FINISH: begin
                    quotient <= neg_q ? -q_mag : q_mag;
                    remainder <= neg_r ? -r_mag[63:0] : r_mag[63:0];
                    done <= 1'b1;
                    state <= IDLE;
                end
            endcase
        end
    end
endmodule
