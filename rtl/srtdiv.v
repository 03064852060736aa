// srtdiv: an SRT divider for XLEN-bit integers, signed and unsigned, of any
// radix 2, 4 or 8, its quotient digits chosen by a selection table that
// srtgen (or plagen, for the default) writes; K iterations a clock.
//
// How it divides (the arithmetic of srtdiv(1), bit for bit)
//   Special cases come first and take no iteration. A zero divisor gives a
//   quotient of all ones and the dividend as remainder. A dividend with fewer
//   significant bits than the divisor (zero included) gives quotient 0 and the
//   dividend as remainder. Signed operands are divided as magnitudes
//   (|-2^(XLEN-1)| fits XLEN unsigned bits); the quotient is negated when the
//   signs differ, the remainder when the dividend is negative. The most
//   negative value by -1 thus gives the most negative value, remainder 0, with
//   no case of its own.
//
//   Normalisation: sb = clz(|b|), sa = clz(|a|). B = |b| << sb has its
//   leading one at bit XLEN - 1, so d = B / 2^XLEN lies in [1/2, 1); the
//   table reads the DBITS bits after that one. A = |a| << sa likewise.
//
//   Alignment: with r = 2^RB, rho = A / (r - 1), t_min = 1 when rho is 1,
//   else 2, and e = sb - sa, the divider runs n = ceil((e + t_min) / RB)
//   iterations from w0 = A / 2^(XLEN + t), t = RB n - e, so that
//   r^n w0 / d = |a| / |b| and |w0| <= rho d.
//
//   Residual: W-bit two's complement sum and carry words S and C in units of
//   2^-F, F = XLEN + G with G = t_min + RB - 1 (at least FBITS - XLEN), and
//   I = max(RB + 1, WBITS - FBITS) integer bits, W = I + F; d = B << G.
//   S starts as A << (G - t), C as zero. Each iteration is srt_iter; the
//   table keeps |w| <= rho d after every step, so r w never wraps.
//
//   Multiples: 1 d, 2 d, 4 d are shifts of B; 3 B, 5 B and 7 B, as far as
//   the digits reach, are formed once, in the cycle that prepares.
//
//   Finish: w = S + C; if negative, w + d is the remainder and QM the
//   quotient. The remainder's magnitude is w >> (G + sb), exactly.
//
// Timing: start is taken in idle; one cycle prepares the operands (a special
// case ends there), ceil(n / K) cycles iterate, K iterations each (the last
// cycle of an odd n with K = 2 runs one), and one finishes, so done rises
// ceil(n / K) + 2 cycles after the start cycle (1 for a special case) and
// stays high for one cycle; the results hold until the next start. With
// CONST_TIME = 1 every division takes the worst case of its XLEN, radix,
// digit set and K, the special cases included: done rises
// ceil(ceil((XLEN - 1 + t_min) / RB) / K) + 2 cycles after the start cycle,
// busy stays high until then, and quotient and remainder change only as done
// rises, so neither the clocks nor the outputs tell the operands apart. The
// iterations end as they would; the cycles left wait in ITER, the registers
// held, and a special case waits there too, its results written by FINISH
// from a_r. Under
// `define TRACE each iteration prints srtdiv -v's line: its number, S and C
// before the step, the table key, the digit, and Q and QM after the step.
// Under `ifdef FORMAL, the assertions that srtprove proves with Yosys's SAT
// solver: the registers the iterations are given, over a clock (with
// FORMAL_REGISTERS), the multiples it forms and its first residual.
//
// The table: qsel_case.vh on the include path, the case form of srtgen or
// plagen for the same RADIX, A, DBITS, WBITS, FBITS, CARRY_SAVE and code;
// srt_qsel stops the elaboration, naming what differs, when it is not.
module srtdiv #(
    parameter RADIX = 4,       // 2, 4 or 8
    parameter A = 2,           // digits -A..A, r / 2 <= A <= r - 1
    parameter DBITS = 3,       // divisor bits after the leading one, 0..12
    parameter WBITS = 7,       // estimate width
    parameter FBITS = 4,       // estimate fraction bits
    parameter CARRY_SAVE = 1,  // 0: a non-redundant residual
    parameter ONE_HOT = 1,     // the table's codes: one-hot (radix 4, A = 2 only) or two's complement
    parameter XLEN = 64,       // 8, 16, 32 or 64
    parameter K = 1,           // iterations a clock, 1 or 2
    parameter CONST_TIME = 0   // 1: every division takes the worst case's clocks
) (
    input  wire            clk,
    input  wire            rst,      // synchronous, active high
    input  wire            start,    // one cycle; ignored while busy
    input  wire            sign,     // 1: signed operands
    input  wire [XLEN-1:0] a,        // dividend
    input  wire [XLEN-1:0] b,        // divisor
    output wire            busy,
    output reg             done,     // one cycle, results valid from then until next start
    output reg  [XLEN-1:0] quotient,
    output reg  [XLEN-1:0] remainder
);
    // Bits of a value up to x, 0 < x.
    function integer bits_for(input integer x);
        begin
            bits_for = 1;
            while ((1 << bits_for) <= x)
                bits_for = bits_for + 1;
        end
    endfunction

    localparam RB = RADIX == 2 ? 1 : RADIX == 4 ? 2 : 3;
    localparam T_MIN = A == RADIX - 1 ? 1 : 2;
    // No differences compared: a tool may hold the parameters unsigned.
    localparam G = FBITS > XLEN + T_MIN + RB - 1 ? FBITS - XLEN : T_MIN + RB - 1;
    localparam I = WBITS > FBITS + RB + 1 ? WBITS - FBITS : RB + 1;
    localparam F = XLEN + G;
    localparam W = I + F;
    localparam CODE_W = ONE_HOT != 0 ? 4 : A > 3 ? 4 : A > 1 ? 3 : 2;
    localparam KEY_W = DBITS + WBITS;
    localparam LZW = bits_for(XLEN);   // a count of leading zeros, 0..XLEN
    localparam NW = LZW + 1;           // e, n, t and the iteration number

    localparam [1:0] IDLE = 2'd0, PREP = 2'd1, ITER = 2'd2, FINISH = 2'd3;
    // The same numbers NW bits wide.
    localparam integer ROUND_ = T_MIN + RB - 1, STEP_ = RB, G_ = G, K_ = K;
    localparam [NW-1:0] ROUND = ROUND_[NW-1:0];
    localparam [NW-1:0] STEP = STEP_[NW-1:0];
    localparam [NW-1:0] SHIFT_G = G_[NW-1:0];
    localparam [NW-1:0] PER_CLOCK = K_[NW-1:0];
    // With CONST_TIME, the age at which ITER gives way to FINISH: one less
    // than the worst case's clocks, ceil(MOST_ / K) + 2 for MOST_ iterations
    // (e = XLEN - 1); at most 66 < 2^NW.
    localparam integer MOST_ = (XLEN - 1 + T_MIN + RB - 1) / RB;
    localparam integer TO_FINISH_ = (MOST_ + K - 1) / K + 1;
    localparam [NW-1:0] TO_FINISH = TO_FINISH_[NW-1:0];

    reg [1:0]        state;
    reg              sign_r;
    reg [XLEN-1:0]   a_r, b_r;   // the operands as given
    reg              neg_q, neg_r;
    reg [LZW-1:0]    sb;         // the divisor's shift, for the remainder
    reg [NW-1:0]     n, j;       // iteration count and the first of this cycle's
    reg [XLEN-1:0]   B;          // normalised divisor, B[XLEN-1] = 1
    reg [W-1:0]      S, C;       // partial remainder, carry-save
    reg [XLEN-1:0]   Q, QM;      // quotient so far, and Q - 1
    // With CONST_TIME: the wait is over (ITER gives way to FINISH), the
    // division is a special case, its quotient all ones (by zero) or zero.
    wire             waited, special, by_zero;
    /* verilator lint_off UNUSED */
    wire [NW-1:0]    clocks;     // the age, with CONST_TIME; 0 without (the proof reads it)
    /* verilator lint_on UNUSED */

    assign busy = state != IDLE;

    // Leading zeros of x, 0..XLEN.
    function [LZW-1:0] clz(input [XLEN-1:0] x);
        integer i;
        begin
            clz = XLEN[LZW-1:0];
            for (i = 0; i < XLEN; i = i + 1)
                if (x[i])
                    clz = XLEN[LZW-1:0] - 1'b1 - i[LZW-1:0];
        end
    endfunction

    // Preparation, from the registered operands.
    wire [XLEN-1:0] abs_a = sign_r && a_r[XLEN-1] ? -a_r : a_r;
    wire [XLEN-1:0] abs_b = sign_r && b_r[XLEN-1] ? -b_r : b_r;
    wire [LZW-1:0]  sa_p = clz(abs_a);
    wire [LZW-1:0]  sb_p = clz(abs_b);
    wire [NW-1:0]   e_p = {1'b0, sb_p - sa_p};        // used only when sb_p >= sa_p
    wire [NW-1:0]   n_p = (e_p + ROUND) / STEP;
    wire [NW-1:0]   t_p = n_p * STEP - e_p;
    wire [XLEN-1:0] A_p = abs_a << sa_p;
    wire [XLEN-1:0] B_p = abs_b << sb_p;
    wire [W-1:0]    S_p = {{(W - XLEN){1'b0}}, A_p} << (SHIFT_G - t_p);

    // 3 B, 5 B and 7 B as far as the digits reach, formed once, in the
    // cycle that prepares; odd holds (2 i + 3) B at bits [i (XLEN + 3), ...).
    localparam OW = XLEN + 3;
    /* verilator lint_off UNUSED */
    wire [3*OW-1:0] odd; // zero, and unread, beyond A
    /* verilator lint_on UNUSED */
    genvar k;
    generate
        for (k = 0; k < 3; k = k + 1) begin : odd_multiple
            localparam integer M_ = 2 * k + 3;
            localparam [2:0] M = M_[2:0];
            if (M_ <= A) begin : held
                reg [OW-1:0] x;
                always @(posedge clk)
                    if (state == PREP)
                        x <= {3'b0, B_p} * M;
                assign odd[k*OW +: OW] = x;
            end else begin : none
                assign odd[k*OW +: OW] = {OW{1'b0}};
            end
        end
    endgenerate

    // The multiples k d = (k B) << G, k = 1..A, W bits each: shifts of B,
    // 3 B, 5 B and 7 B.
    wire [W*A-1:0] mult;
    generate
        for (k = 1; k <= A; k = k + 1) begin : multiple
            localparam integer SHIFT = k % 2 == 1 ? 0 : k % 4 == 2 ? 1 : 2;
            localparam integer BASE = k >> SHIFT;
            wire [OW-1:0] kb;
            if (BASE == 1) begin : one
                assign kb = {3'b0, B};
            end else begin : other
                assign kb = odd[(BASE - 3) / 2 * OW +: OW];
            end
            /* verilator lint_off UNUSED */
            wire [W+2:0] wide = {{I{1'b0}}, kb, {G{1'b0}}} << SHIFT; // k d < 2^W
            /* verilator lint_on UNUSED */
            assign mult[(k-1)*W +: W] = wide[W-1:0];
        end
    endgenerate

    // K iterations in a chain; slot i's words go into slot i + 1.
    wire [W*(K+1)-1:0]    S_ch, C_ch;
    wire [XLEN*(K+1)-1:0] Q_ch, QM_ch;
    /* verilator lint_off UNUSED */
    wire [KEY_W*K-1:0]    key_ch;    // for the trace
    wire [4*K-1:0]        digit_ch;
    /* verilator lint_on UNUSED */
    assign S_ch[W-1:0] = S;
    assign C_ch[W-1:0] = C;
    assign Q_ch[XLEN-1:0] = Q;
    assign QM_ch[XLEN-1:0] = QM;
    generate
        for (k = 0; k < K; k = k + 1) begin : iteration
            srt_iter #(.RB(RB), .A(A), .DBITS(DBITS), .WBITS(WBITS), .FBITS(FBITS),
                       .CARRY_SAVE(CARRY_SAVE), .ONE_HOT(ONE_HOT), .CODE_W(CODE_W),
                       .XLEN(XLEN), .W(W), .F(F)) step (
                .S(S_ch[k*W +: W]), .C(C_ch[k*W +: W]), .mult(mult),
                .Q(Q_ch[k*XLEN +: XLEN]), .QM(QM_ch[k*XLEN +: XLEN]),
                .S_n(S_ch[(k+1)*W +: W]), .C_n(C_ch[(k+1)*W +: W]),
                .Q_n(Q_ch[(k+1)*XLEN +: XLEN]), .QM_n(QM_ch[(k+1)*XLEN +: XLEN]),
                .key(key_ch[k*KEY_W +: KEY_W]), .digit(digit_ch[4*k +: 4]));
        end
    endgenerate

    // This cycle's iterations: K, or those left; the last slot that runs
    // gives the registers.
    wire [NW-1:0] left = n - j + 1'b1;
    wire last = left <= PER_CLOCK;
    // Iterations are left this cycle: always so in ITER but while waiting
    // with CONST_TIME.
    wire iterating;

    // CONST_TIME's registers, none without it: the clocks since the start
    // (1 as PREP runs), and what PREP found.
    generate
        if (CONST_TIME != 0) begin : constant
            reg [NW-1:0] age;
            reg          special_r, by_zero_r;
            always @(posedge clk) begin
                if (state == IDLE)
                    age <= {{(NW - 1){1'b0}}, 1'b1};
                else
                    age <= age + 1'b1;
                if (state == PREP) begin
                    special_r <= b_r == {XLEN{1'b0}} || sb_p < sa_p;
                    by_zero_r <= b_r == {XLEN{1'b0}};
                end
            end
            assign clocks = age;
            assign waited = age == TO_FINISH;
            assign special = special_r;
            assign by_zero = by_zero_r;
            assign iterating = j <= n;
        end else begin : variable
            assign clocks = {NW{1'b0}};
            assign waited = 1'b0;
            assign special = 1'b0;
            assign by_zero = 1'b0;
            assign iterating = 1'b1;
        end
    endgenerate
    reg  [W-1:0] S_n, C_n;
    reg  [XLEN-1:0] Q_n, QM_n;
    integer i;
    always @* begin
        S_n = S_ch[K*W +: W];
        C_n = C_ch[K*W +: W];
        Q_n = Q_ch[K*XLEN +: XLEN];
        QM_n = QM_ch[K*XLEN +: XLEN];
        for (i = 1; i < K; i = i + 1)
            if (left == i[NW-1:0]) begin
                S_n = S_ch[i*W +: W];
                C_n = C_ch[i*W +: W];
                Q_n = Q_ch[i*XLEN +: XLEN];
                QM_n = QM_ch[i*XLEN +: XLEN];
            end
    end

    // Finish: a negative residual takes one divisor back and QM as quotient.
    // The corrected residual lies in [0, d): its bits above F are zero, and
    // so are its G low bits and the sb bits above them, which the shift drops.
    wire [W-1:0] w = S + C;
    wire [W-1:0] w_c = w[W-1] ? w + mult[W-1:0] : w;
    wire [XLEN-1:0] q_mag = w[W-1] ? QM : Q;
    /* verilator lint_off UNUSED */
    wire [W-1:0] r_mag = w_c >> (SHIFT_G + {{(NW - LZW){1'b0}}, sb});
    /* verilator lint_on UNUSED */

    always @(posedge clk) begin
        done <= 1'b0;
        if (rst) begin
            state <= IDLE;
            quotient <= {XLEN{1'b0}};
            remainder <= {XLEN{1'b0}};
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
                    neg_q <= sign_r & (a_r[XLEN-1] ^ b_r[XLEN-1]);
                    neg_r <= sign_r & a_r[XLEN-1];
                    if (CONST_TIME != 0 && (b_r == {XLEN{1'b0}} || sb_p < sa_p)) begin
                        // No iteration (j > n): the wait alone, to FINISH.
                        n <= {NW{1'b0}};
                        j <= 1;
                        state <= ITER;
                    end else if (b_r == {XLEN{1'b0}} || sb_p < sa_p) begin
                        quotient <= b_r == {XLEN{1'b0}} ? {XLEN{1'b1}} : {XLEN{1'b0}};
                        remainder <= a_r;
                        done <= 1'b1;
                        state <= IDLE;
                    end else begin
                        sb <= sb_p;
                        n <= n_p;
                        j <= 1;
                        B <= B_p;
                        S <= S_p;
                        C <= {W{1'b0}};
                        Q <= {XLEN{1'b0}};
                        QM <= {XLEN{1'b1}};
                        state <= ITER;
                    end
                end
                ITER: begin
                    if (iterating) begin
                        S <= S_n;
                        C <= C_n;
                        Q <= Q_n;
                        QM <= QM_n;
                        j <= j + PER_CLOCK;
                    end
                    if (CONST_TIME != 0 ? waited : last)
                        state <= FINISH;
                end
                FINISH:
                    if (special) begin
                        quotient <= by_zero ? {XLEN{1'b1}} : {XLEN{1'b0}};
                        remainder <= a_r;
                        done <= 1'b1;
                        state <= IDLE;
                    end else begin
                        quotient <= neg_q ? -q_mag : q_mag;
                        remainder <= neg_r ? -r_mag[XLEN-1:0] : r_mag[XLEN-1:0];
                        done <= 1'b1;
                        state <= IDLE;
                    end
            endcase
        end
    end

`ifdef TRACE
    localparam KEY_CHARS = KEY_W + (DBITS > 0 ? 1 : 0);

    // The key as srtdiv -v names it: the divisor bits, '_', the estimate.
    function [8*KEY_CHARS-1:0] key_text(input [KEY_W-1:0] key);
        integer bit_, at;
        begin
            key_text = {KEY_CHARS{8'd0}};
            at = 0;
            for (bit_ = 0; bit_ < KEY_W; bit_ = bit_ + 1) begin
                key_text[8*at +: 8] = key[bit_] ? "1" : "0";
                at = at + 1;
                if (bit_ == WBITS - 1 && DBITS > 0) begin
                    key_text[8*at +: 8] = "_";
                    at = at + 1;
                end
            end
        end
    endfunction

    // Nonblocking updates leave this cycle's registers to be read here.
    integer slot;
    always @(posedge clk)
        if (!rst && state == ITER && iterating)
            for (slot = 0; slot < K; slot = slot + 1)
                if (slot < left)
                    $display("iter %0d: sum %h carry %h key %0s q %0d Q %h QM %h",
                             j + slot[NW-1:0], S_ch[slot*W +: W], C_ch[slot*W +: W],
                             key_text(key_ch[slot*KEY_W +: KEY_W]), $signed(digit_ch[4*slot +: 4]),
                             Q_ch[(slot+1)*XLEN +: XLEN], QM_ch[(slot+1)*XLEN +: XLEN]);
`endif
`ifdef FORMAL
    // What the iterations are given: B normalised, the odd multiples'
    // registers holding 3 B, 5 B and 7 B, and C zero without carry-save,
    // in every cycle that iterates or finishes. Its two proofs, each one
    // run of srtprove's:
    //   FORMAL_REGISTERS  an inductive invariant over two clocks: from any
    //     state in which it holds, it holds a clock later, whatever the
    //     inputs (sat -seq 2, assumed at step 1, asserted at step 2); a
    //     reset leaves IDLE, and IDLE leads only to IDLE or PREP, where it
    //     holds vacuously. So it holds in every cycle after a reset.
    //     Nothing is assumed: C' without carry-save is srt_iter's, zero.
    //   otherwise  the design's part, with the registers free (no -seq):
    //     it assumes only that invariant and proves that the multiples
    //     lie in their slots, which with B and C are all that srt_iter's
    //     section assumes of each of the K instances (slot i + 1 takes
    //     slot i's words, whose C srt_iter proves zero without
    //     carry-save); and the base, the first residual at PREP.
    // A special case in constant time waits in ITER with B unwritten.
    wire formal_running = (state == ITER || state == FINISH) && !special;
    wire formal_prepared = B[XLEN-1] &&
                           (A < 3 || odd[0 +: OW] == {3'b0, B} * 3'd3) &&
                           (A < 5 || odd[OW +: OW] == {3'b0, B} * 3'd5) &&
                           (A < 7 || odd[2*OW +: OW] == {3'b0, B} * 3'd7) &&
                           (CARRY_SAVE != 0 || C == {W{1'b0}});
    wire formal_invariant = !formal_running || formal_prepared;
`ifdef FORMAL_WHOLE
`include "srtdiv_whole.vh"
`elsif FORMAL_REGISTERS
    // The clock before's reset and state, for the step's assertions.
    reg       formal_was_rst;
    reg [1:0] formal_was_state;
    always @(posedge clk) begin
        formal_was_rst <= rst;
        formal_was_state <= state;
    end
    // The premises, by name: srtprove finds a step that meets each.
    (* keep *) wire formal_prepares = !formal_was_rst && formal_was_state == PREP && state == ITER;
    (* keep *) wire formal_iterates = !formal_was_rst && formal_was_state == ITER;
    (* keep *) wire formal_idled = !formal_was_rst && formal_was_state == IDLE;
    always @* begin
        assert (formal_invariant);
        if (formal_was_rst) assert (state == IDLE);
        if (formal_idled) assert (state == IDLE || state == PREP);
    end
`else
    always @*
        assume (formal_invariant);

    // The multiples k d, d = B << G, in their slots; the bound
    // |w| <= rho d as (r - 1) |w| <= A d, in BW bits.
    localparam BW = W + 3;
    localparam [BW-1:0] R_LESS = RADIX - 1, DIGITS = A;
    wire [W-1:0] d = {{I{1'b0}}, B, {G{1'b0}}};
    integer m;
    always @*
        if (formal_running)
            for (m = 1; m <= A; m = m + 1)
                assert (mult[(m-1)*W +: W] == d * m[3:0]);

    // Base: from any operands that are no special case, a normalised
    // divisor and a first residual within the bound.
    wire formal_base = state == PREP && b_r != {XLEN{1'b0}} && sb_p >= sa_p;
    wire [W-1:0] d_p = {{I{1'b0}}, B_p, {G{1'b0}}};
    wire [W-1:0] first_mag = S_p[W-1] ? -S_p : S_p;
    always @*
        if (formal_base) begin
            assert (B_p[XLEN-1]);
            assert ({3'b0, first_mag} * R_LESS <= {3'b0, d_p} * DIGITS);
        end
`endif
`endif
endmodule
