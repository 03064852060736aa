// srtdiv_whole.vh: the whole divider's proof at any XLEN, included in
// srtdiv's module under `ifdef FORMAL_WHOLE; srtprove proves it with one
// clock of induction (sat -seq 2, formal_entry at the first step: the
// invariant formal_whole, or a reset from any state; every assertion and
// formal_whole itself proven at the second, every input free), the table
// left out and each digit free but for what the step's own proof
// guarantees (srt_iter.v's FORMAL_CONTRACT).
//
// What it states, on the ports, of every run that follows a reset, for
// every sequence of starts: a start is taken in each cycle in which the
// design is not busy (the cycle done rises included) and ignored while it
// is; busy stays high, and done low, until done rises L cycles after the
// start's cycle, L = ceil(n / K) + 2 with n = ceil((e + t_min) / RB), e
// the dividend's length less the divisor's, or 1 for a special case (by
// zero, or a dividend shorter than the divisor), or the worst case's with
// CONST_TIME, for which the results hold too from the start until done;
// the results hold from done until the next start, and are RISC-V's:
//   by zero, all ones and a; a dividend shorter than the divisor, 0 and a;
//   otherwise quotient = +-q and remainder = +-rm (the quotient negated
//   when the signs differ, the remainder when the dividend is negative),
//   with 0 <= rm < |b| and |a| 2^s = P + rm 2^s, s = XLEN - len(|b|) + G,
//   where P and q are the formal registers that follow each digit q_i the
//   iterations choose: P' = r P + q_i |b| 2^s and q' = r q + q_i.
// Two facts are not the solver's (docs/proofs.md gives them, and z3 checks
// them over unbounded integers in the suite): P = q |b| 2^s, since both
// start at 0 and follow the same recurrence; so |a| = q |b| + rm with
// 0 <= rm < |b|, which makes q and rm the quotient and remainder of |a| by
// |b| (q < 2^XLEN, so the register's XLEN bits hold it). The products stay
// on paper: every word the solver sees is a shift or a sum.
//
// The invariant formal_whole relates the design's registers to these
// formal ones and to the operands taken: phase by phase (f_age, the
// clocks since the start), the operand registers, the signs, the shift,
// B, n, j, the odd multiples, C (zero without carry-save), Q = q and
// QM = q - 1, the bound |w| <= rho d with w below d, and the division's
// meaning after dn iterations: |a| << (XLEN - len(|a|) + G - t + RB dn) =
// P + w, in XW bits, and P's s low bits zero. The shifted |a| is a formal
// register too, X, shifted RB bits a digit: the clause aligned states
// X = |a| << (XLEN - len(|a|) + G - t + RB dn), and at done that this
// shift is s, so that the meaning (X = P + w) and the results (X = P +
// rm 2^s) are sums alone; the solver proves each clause on its own in a
// fraction of the time the variable shift inside them took.
    localparam XW = 2 * XLEN + G + 8;
    localparam [XLEN-1:0] F_ONES = {XLEN{1'b1}};
    localparam integer F_MOST = (XLEN - 1 + T_MIN + RB - 1) / RB;
    localparam [7:0] F_WORST = (F_MOST + K - 1) / K + 2;
    localparam [7:0] F_T_UP = T_MIN + RB - 1, F_RB = RB, F_K = K, F_XLEN = XLEN, F_G = G;
    localparam [XW-1:0] F_R_LESS = (1 << RB) - 1, F_DIGITS = A;

    // Bits of x up to its leading one, 0..XLEN: written anew, not clz.
    function [7:0] f_length(input [XLEN-1:0] x);
        integer i;
        begin
            f_length = 8'd0;
            for (i = 0; i < XLEN; i = i + 1)
                if (x[i])
                    f_length = i + 1;
        end
    endfunction

    // What the ports show: the start taken (in a cycle not busy, without
    // a reset) and its operands, the clocks since (0 in the next cycle,
    // held at 255), the results a clock ago.
    reg            f_run;
    reg [7:0]      f_age;
    reg            f_s;
    reg [XLEN-1:0] f_a, f_b, f_q_was, f_r_was;
    reg            f_was_rst;
    always @(posedge clk) begin
        f_was_rst <= rst;
        f_q_was <= quotient;
        f_r_was <= remainder;
        if (rst) begin
            f_run <= 1'b0;
        end else if (start && !busy) begin
            f_run <= 1'b1;
            f_age <= 8'd0;
            f_s <= sign;
            f_a <= a;
            f_b <= b;
        end else if (f_age != 8'hff) begin
            f_age <= f_age + 1'b1;
        end
    end

    // The division those operands ask for.
    wire            f_neg_a = f_s && f_a[XLEN-1];
    wire            f_neg_b = f_s && f_b[XLEN-1];
    wire [XLEN-1:0] f_ma = f_neg_a ? -f_a : f_a;    // the most negative's is 2^(XLEN-1)
    wire [XLEN-1:0] f_mb = f_neg_b ? -f_b : f_b;
    wire [7:0]      f_la = f_length(f_ma);
    wire [7:0]      f_lb = f_length(f_mb);
    wire            f_by_zero = f_b == {XLEN{1'b0}};
    wire            f_short = f_lb > f_la;
    wire            f_special = f_by_zero || f_short;
    wire [7:0]      f_e = f_la - f_lb;
    wire [7:0]      f_n = (f_e + F_T_UP) / F_RB;
    wire [7:0]      f_t = f_n * F_RB - f_e;
    wire [7:0]      f_iters = (f_n + F_K - 1'b1) / F_K;     // clocks that iterate
    wire [7:0]      f_L = CONST_TIME != 0 ? F_WORST : f_special ? 8'd1 : f_iters + 8'd2;
    wire [7:0]      f_sb = F_XLEN - f_lb;
    wire [7:0]      f_s_all = f_sb + F_G;                   // s
    wire [XLEN-1:0] f_B = f_mb << f_sb;
    wire [W-1:0]    f_d = {{I{1'b0}}, f_B, {G{1'b0}}};
    wire [XW-1:0]   f_dw = {{(XW - W){1'b0}}, f_d};          // |b| 2^s

    // The clock within the run: iterated clocks before this one, and the
    // iterations done, dn, and those this clock runs.
    wire [7:0]      f_it = f_age - 1'b1;
    wire [15:0]     f_kit = F_K * f_it;
    wire [7:0]      f_dn = f_kit >= {8'd0, f_n} ? f_n : f_kit[7:0];
    wire [7:0]      f_left = f_n - f_dn;
    wire [7:0]      f_take = f_left < F_K ? f_left : F_K;
    wire [7:0]      f_done_it = f_it < f_iters ? f_it : f_iters;
    wire            f_busy = f_run && f_age < f_L;
    wire            f_finish = f_run && f_age == f_L - 1'b1 && f_age != 8'd0;

    // The formal registers P and q, after the digits chosen so far.
    reg  [XW-1:0]       f_p;
    reg  [XLEN-1:0]     f_q;
    wire [XW*(K+1)-1:0] f_p_ch;
    wire [XLEN*(K+1)-1:0] f_q_ch;
    assign f_p_ch[XW-1:0] = f_p;
    assign f_q_ch[XLEN-1:0] = f_q;
    generate
        for (k = 0; k < K; k = k + 1) begin : formal_slot
            // q_i |b| 2^s as |q_i| times it, three rows: no wide product.
            wire signed [3:0] q_i = digit_ch[4*k +: 4];
            wire [2:0]    q_mag = q_i < 0 ? -q_i[2:0] : q_i[2:0];
            wire [XW-1:0] q_d = f_dw * q_mag;
            assign f_p_ch[(k+1)*XW +: XW] = (f_p_ch[k*XW +: XW] << RB) + (q_i < 0 ? -q_d : q_d);
            assign f_q_ch[(k+1)*XLEN +: XLEN] = (f_q_ch[k*XLEN +: XLEN] << RB) + {{(XLEN - 4){q_i[3]}}, q_i};
        end
    endgenerate
    reg [XW-1:0]   f_p_n;
    reg [XLEN-1:0] f_q_n;
    integer f_i;
    always @* begin
        f_p_n = f_p;
        f_q_n = f_q;
        for (f_i = 1; f_i <= K; f_i = f_i + 1)
            if (f_take == f_i[7:0]) begin
                f_p_n = f_p_ch[f_i*XW +: XW];
                f_q_n = f_q_ch[f_i*XLEN +: XLEN];
            end
    end
    // The residual as the formal section reads it.
    wire [W-1:0]  f_w = S + C;
    wire [XW-1:0] f_ww = {{(XW - W){f_w[W-1]}}, f_w};
    always @(posedge clk)
        if (f_run && f_age == 8'd0) begin
            f_p <= {XW{1'b0}};
            f_q <= {XLEN{1'b0}};
        end else if (f_finish) begin
            // A negative residual takes one divisor back.
            if (f_w[W-1]) begin
                f_p <= f_p - f_dw;
                f_q <= f_q - 1'b1;
            end
        end else if (f_busy) begin
            f_p <= f_p_n;
            f_q <= f_q_n;
        end

    // X: |a| as the iterations have shifted it, set as the run prepares
    // (dn = 0), shifted RB bits a digit taken.
    reg  [XW-1:0] f_xr;
    wire [7:0]    f_shift0 = F_XLEN - f_la + F_G - f_t;
    always @(posedge clk)
        if (f_run && f_age == 8'd0)
            f_xr <= {{(XW - XLEN){1'b0}}, f_ma} << f_shift0;
        else if (f_busy && !f_finish)
            f_xr <= f_xr << (F_RB * f_take);

    // The meaning after dn iterations, and the bound.
    wire [7:0]    f_shift = F_XLEN - f_la + F_G - f_t + F_RB * f_dn;
    wire [XW-1:0] f_x = {{(XW - XLEN){1'b0}}, f_ma} << f_shift;
    wire [XW-1:0] f_low = ~({XW{1'b1}} << f_s_all);
    wire [W-1:0]  f_w_mag = f_w[W-1] ? -f_w : f_w;
    // Below d too, with rho = 1: a smaller rho keeps it so with the bound.
    wire          f_bounded = {{(XW - W){1'b0}}, f_w_mag} * F_R_LESS <= f_dw * F_DIGITS &&
                              (A != RADIX - 1 || f_w != f_d);
    wire          f_meaning = f_xr == f_p + f_ww && (f_p & f_low) == {XW{1'b0}};

    // The results RISC-V gives, read back through the signs.
    wire            f_neg_q = f_neg_a ^ f_neg_b;
    wire [XLEN-1:0] f_mq = f_neg_q ? -quotient : quotient;
    wire [XLEN-1:0] f_mr = f_neg_a ? -remainder : remainder;
    wire [XW-1:0]   f_rx = {{(XW - XLEN){1'b0}}, f_mr} << f_s_all;
    wire f_right = f_by_zero ? quotient == F_ONES && remainder == f_a :
                   f_short ? quotient == {XLEN{1'b0}} && remainder == f_a :
                   f_mq == f_q && f_mr < f_mb && f_xr == f_p + f_rx;

    // The invariant's clauses, each true where it does not apply; srtprove
    // names those that a counterexample breaks. In a clock of the run,
    // 0 < f_age < L, the registers; in the clock that prepares, the
    // operands taken; before the first start, IDLE; from done on, IDLE and
    // the results.
    wire f_dividing = f_run && f_age != 8'd0 && f_age < f_L;
    wire f_divides = f_dividing && !f_special;
    wire [1:0] f_state = !f_run || f_age >= f_L ? IDLE : f_age == 8'd0 ? PREP : f_finish ? FINISH : ITER;
    wire [15:0] f_j = 16'd1 + F_K * f_done_it;
    (* keep *) wire formal_k_state = state == f_state;
    (* keep *) wire formal_k_done = done == (f_run && f_age == f_L);
    (* keep *) wire formal_k_operands = !f_run || f_age >= f_L || a_r == f_a && b_r == f_b && sign_r == f_s;
    (* keep *) wire formal_k_signs = !f_dividing || neg_q == f_neg_q && neg_r == f_neg_a;
    (* keep *) wire formal_k_timed = CONST_TIME == 0 || !f_run || f_age >= f_L ||
                                     clocks == f_age + 1'b1 &&
                                     (f_age == 8'd0 || special == f_special && by_zero == f_by_zero);
    (* keep *) wire formal_k_count = !f_dividing || (f_special ? n == {NW{1'b0}} && j == 1 : n == f_n && j == f_j);
    (* keep *) wire formal_k_shift = !f_divides || sb == f_sb;
    (* keep *) wire formal_k_divisor = !f_divides || B == f_B;
    (* keep *) wire formal_k_odd = !f_divides ||
                                   (A < 3 || odd[0 +: OW] == {3'b0, f_B} * 3'd3) &&
                                   (A < 5 || odd[OW +: OW] == {3'b0, f_B} * 3'd5) &&
                                   (A < 7 || odd[2*OW +: OW] == {3'b0, f_B} * 3'd7);
    (* keep *) wire formal_k_carry = !f_divides || CARRY_SAVE != 0 || C == {W{1'b0}};
    (* keep *) wire formal_k_quotient = !f_divides || Q == f_q && QM == f_q - 1'b1;
    (* keep *) wire formal_k_bound = !f_divides || f_bounded;
    (* keep *) wire formal_k_meaning = !f_divides || f_meaning;
    wire f_at_done = f_run && f_age == f_L && !f_special;
    (* keep *) wire formal_k_aligned = !(f_divides || f_at_done) ||
                                       f_xr == f_x && (!f_at_done || f_shift == f_s_all);
    // At done; from then on the results hold (formal_k_held).
    (* keep *) wire formal_k_results = !f_run || f_age != f_L || f_right;
    wire formal_whole = formal_k_state && formal_k_done && formal_k_operands && formal_k_signs &&
                        formal_k_timed && formal_k_count && formal_k_shift && formal_k_divisor &&
                        formal_k_odd && formal_k_carry && formal_k_quotient && formal_k_bound &&
                        formal_k_meaning && formal_k_aligned && formal_k_results;
    // The results held: after done until the next start, and with
    // CONST_TIME from the start until done.
    (* keep *) wire formal_k_held = f_was_rst || !f_run ||
                                    !(f_age > f_L || CONST_TIME != 0 && f_age < f_L) ||
                                    quotient == f_q_was && remainder == f_r_was;

    // Where a clock of the proof starts: a state that meets the invariant,
    // or any state at all with a reset, so that the one proof shows both
    // that a reset makes the invariant and that a clock keeps it.
    (* keep *) wire formal_entry = formal_whole || rst;

    // A lemma: a fact of the clock's first step, held into the second by
    // a register of its own, proven first and then given to the solver
    // beside the invariant for every assertion (srtprove proves each
    // formal_lemma_* alone, from the invariant, before it takes it). With
    // K = 2 this is the meaning after the first of the clock's two
    // iterations, so that the clause's own proof has one iteration to
    // follow, as with K = 1 (measured at 64 bits: the clause in a minute,
    // against nine).
    wire [W-1:0]  f_w1 = S_ch[W +: W] + C_ch[W +: W];
    wire [XW-1:0] f_ww1 = {{(XW - W){f_w1[W-1]}}, f_w1};
    wire          f_mid = !formal_whole || !(f_divides && f_take > 8'd1) ||
                          (f_xr << RB) == f_p_ch[XW +: XW] + f_ww1;
    reg           f_mid_was;
    always @(posedge clk)
        f_mid_was <= f_mid;
    (* keep *) wire formal_lemma_mid = f_mid_was;

    // The premises, by name: srtprove finds a clock that meets each.
    reg f_was_taken, f_was_iter, f_was_finish, f_was_at_done, f_was_ignored;
    always @(posedge clk) begin
        f_was_taken <= !rst && start && !busy;
        f_was_iter <= !rst && f_busy && f_age != 8'd0 && !f_finish && !f_special;
        f_was_finish <= !rst && f_finish && !f_special;
        f_was_at_done <= !rst && start && done;
        f_was_ignored <= !rst && start && busy;
    end
    (* keep *) wire formal_from_reset = f_was_rst;
    (* keep *) wire formal_taken = f_was_taken;
    (* keep *) wire formal_iterates = f_was_iter;
    (* keep *) wire formal_finishes = f_was_finish;
    (* keep *) wire formal_at_done = f_was_at_done;
    (* keep *) wire formal_ignored = f_was_ignored;

    // Each clause its own assertion: srtprove hands each to the solver
    // apart (the conjunction's proof at 64 bits takes several times as long
    // as its clauses' one by one).
    always @* begin
        assert (formal_k_state);
        assert (formal_k_done);
        assert (formal_k_operands);
        assert (formal_k_signs);
        assert (formal_k_timed);
        assert (formal_k_count);
        assert (formal_k_shift);
        assert (formal_k_divisor);
        assert (formal_k_odd);
        assert (formal_k_carry);
        assert (formal_k_quotient);
        assert (formal_k_bound);
        assert (formal_k_meaning);
        assert (formal_k_aligned);
        assert (formal_k_results);
        // On the ports: busy, and the results held (formal_whole holds
        // the rest: the state, done, the results at done).
        assert (busy == f_busy);
        assert (formal_k_held);
        assert (formal_lemma_mid);
    end
