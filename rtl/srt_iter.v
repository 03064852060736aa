// srt_iter: one SRT iteration, combinational: the digit from the selection
// table, the residual update and the on-the-fly quotient step.
//
// The residual words S and C are W bits of two's complement in units of
// 2^-F. The estimate shifts them left by RB (y = r w, r = 2^RB) and adds
// their bits [F - FBITS, F - FBITS + WBITS) in a WBITS-bit adder (S alone
// when CARRY_SAVE is 0): that is Wmsbs. D[5:-6] holds the twelve bits of the
// divisor after its leading one; the table reads its top DBITS as D[5:6-DBITS].
// The table, qsel_case.vh, is a case statement on {D[5:6-DBITS],Wmsbs} (on
// Wmsbs alone when DBITS is 0) that assigns the digit's code to q: ONE_HOT
// codes +2 1000, +1 0100, 0 0000, -1 0010, -2 0001, otherwise the digit in
// CODE_W-bit two's complement. A code of no digit in -A..A counts as 0.
//
// mult holds the multiples k d of the divisor, k = 1..A, W bits each, k d at
// bits [(k-1) W, k W). Carry-save: a 3:2 compressor adds -q d to the shifted
// pair, as ~(q d) with a carry-in of one for q > 0. Non-redundant: S' is
// r S - q d, and C' is zero.
//
// Quotient: Q' = q >= 0 ? r Q + q : r QM + (r + q), and
// QM' = q > 0 ? r Q + q - 1 : r QM + (r - 1 + q), mod 2^XLEN: the digit's low
// RB bits appended to Q or QM, so no carry propagates.
//
// Under `ifdef FORMAL, the step that srtprove proves for every input.
module srt_iter #(
    parameter RB = 2,          // log2 of the radix: 1, 2 or 3
    parameter A = 2,           // largest digit, up to 2^RB - 1
    parameter DBITS = 3,       // divisor bits of the key, 0..12
    parameter WBITS = 7,       // estimate width
    parameter FBITS = 4,       // estimate fraction bits
    parameter CARRY_SAVE = 1,
    parameter ONE_HOT = 1,     // the table's codes: 1 one-hot, 0 two's complement
    parameter CODE_W = 4,      // bits of a code
    parameter XLEN = 64,
    parameter W = 70,          // residual width
    parameter F = 67           // residual fraction bits
) (
    input  wire [W-1:0]       S,
    /* verilator lint_off UNUSED */
    input  wire [W-1:0]       C,      // unread without carry-save
    input  wire [W*A-1:0]     mult,   // k d for k = 1..A; D comes from 1 d
    input  wire [XLEN-1:0]    Q,      // the top RB bits shift out
    input  wire [XLEN-1:0]    QM,
    /* verilator lint_on UNUSED */
    output wire [W-1:0]       S_n,
    output wire [W-1:0]       C_n,
    output wire [XLEN-1:0]    Q_n,
    output wire [XLEN-1:0]    QM_n,
    output wire [DBITS+WBITS-1:0] key,
    output reg signed [3:0]   digit   // -A..A
);
    // The divisor's leading one sits at bit F - 1 of 1 d; D is the twelve
    // bits after it, zeros past d's last bit, of which the key takes DBITS.
    /* verilator lint_off UNUSED */
    wire [F+10:0] d_after = {mult[F-2:0], 12'b0}; // only its top twelve are read
    /* verilator lint_on UNUSED */
    wire [5:-6] D = d_after[F+10 -: 12] & ~(12'hfff >> DBITS);

    wire [W-1:0] Sy = S << RB;
    /* verilator lint_off UNUSED */
    wire [W-1:0] Cy = C << RB; // unread without carry-save
    /* verilator lint_on UNUSED */
    wire [WBITS-1:0] Wmsbs;
    generate
        if (CARRY_SAVE != 0)
            assign Wmsbs = Sy[F-FBITS +: WBITS] + Cy[F-FBITS +: WBITS];
        else
            assign Wmsbs = Sy[F-FBITS +: WBITS];
        if (DBITS > 0)
            assign key = {D[5:6-DBITS], Wmsbs};
        else
            assign key = Wmsbs;
    endgenerate

    wire [CODE_W-1:0] q;
    // The table stops the elaboration if it does not fit these.
    srt_qsel #(.CHECKED(1), .RADIX(1 << RB), .A(A), .DBITS(DBITS), .WBITS(WBITS), .FBITS(FBITS),
               .CARRY_SAVE(CARRY_SAVE), .ONE_HOT(ONE_HOT), .CODE_W(CODE_W)) table_ (
        .D(D), .Wmsbs(Wmsbs), .q(q));

    // The digit from its code.
    wire signed [3:0] value;
    generate
        if (ONE_HOT != 0) begin : hot
            assign value = q == 4'b1000 ? 4'sd2 : q == 4'b0100 ? 4'sd1 :
                           q == 4'b0010 ? -4'sd1 : q == 4'b0001 ? -4'sd2 : 4'sd0;
        end else if (CODE_W == 4) begin : full
            assign value = q;
        end else begin : narrow
            assign value = {{(4 - CODE_W){q[CODE_W-1]}}, q};
        end
    endgenerate
    // Magnitudes compared: a tool may hold A unsigned.
    localparam [3:0] LARGEST = A[3:0];
    wire [3:0] size = value < 0 ? -value : value;
    always @*
        digit = size > LARGEST ? 4'sd0 : value;

    // The multiple |q| d, added as -q d.
    wire [2:0] mag = digit < 0 ? -digit[2:0] : digit[2:0];
    reg  [W-1:0] M;
    integer k;
    always @* begin
        M = {W{1'b0}};
        for (k = 1; k <= A; k = k + 1)
            if (mag == k[2:0])
                M = mult[(k-1)*W +: W];
    end
    wire positive = digit > 0;
    generate
        if (CARRY_SAVE != 0) begin : csa
            wire [W-1:0] X = positive ? ~M : M;
            wire [W-2:0] maj = Sy[W-2:0] & Cy[W-2:0] | Sy[W-2:0] & X[W-2:0] | Cy[W-2:0] & X[W-2:0];
            assign S_n = Sy ^ Cy ^ X;
            assign C_n = {maj[W-2:0], positive};
        end else begin : cpa
            assign S_n = positive ? Sy - M : Sy + M;
            assign C_n = {W{1'b0}};
        end
    endgenerate

    // On the fly: r + q and r - 1 + q are q and q - 1 mod r.
    wire [RB-1:0] below = digit[RB-1:0] - 1'b1;
    assign Q_n  = {digit >= 0 ? Q[XLEN-RB-1:0] : QM[XLEN-RB-1:0], digit[RB-1:0]};
    assign QM_n = {positive ? Q[XLEN-RB-1:0] : QM[XLEN-RB-1:0], below};
`ifdef FORMAL
    // The step proven on this module, every input free but mult, whose
    // slots are assumed to hold k d for a normalised divisor B, d = B << G
    // (srtdiv proves that it forms them so): from |w| <= rho d, w = S + C
    // mod 2^W, the step keeps |w'| <= rho d and subtracts q d exactly, and
    // from QM = Q - 1 it appends q to Q and keeps QM = Q - 1; from w below
    // d, w' is below d (with rho = 1 the bound alone allows w' = d, which
    // no step leaves and which would end in a remainder of |b|). The bound
    // is (r - 1) |w| <= A d in BW bits (r - 1 and A are below 8).
    //
    // Under FORMAL_CONTRACT (the whole divider's proof, the table left out
    // and its digit free) the same statement turns round: its premises,
    // the slots and B included, are premises, and the bounds after the
    // step, which only the table keeps and which the step's own proof
    // proves, are assumed. Nothing else is: the residual's and the
    // quotient's updates are the logic's, which that proof reads itself.
    localparam G = F - XLEN;
    localparam BW = W + 3;
    localparam [BW-1:0] R_LESS = (1 << RB) - 1, DIGITS = A;
    wire [XLEN-1:0] B = mult[G +: XLEN];
    wire [W-1:0] d = {{(W - XLEN - G){1'b0}}, B, {G{1'b0}}};
    function bounded(input [W-1:0] s, input [W-1:0] c);
        reg [W-1:0] w, w_mag;
        begin
            w = s + c;
            w_mag = w[W-1] ? -w : w;
            bounded = {3'b0, w_mag} * R_LESS <= {3'b0, d} * DIGITS;
        end
    endfunction

    integer m;

    // The premises, by name: srtprove finds a state that meets each. Below
    // d matters only with rho = 1: a smaller rho keeps w below d with the bound.
    localparam FULL = A == (1 << RB) - 1;
    wire formal_within = bounded(S, C);
    wire formal_below = FULL && S + C != d;
    wire formal_chained = QM == Q - 1'b1;
`ifdef FORMAL_CONTRACT
    reg formal_given;
    always @* begin
        formal_given = B[XLEN-1] && (CARRY_SAVE != 0 || C == {W{1'b0}});
        for (m = 1; m <= A; m = m + 1)
            if (mult[(m-1)*W +: W] != d * m[3:0])
                formal_given = 1'b0;
    end
    always @*
        if (formal_given && formal_within) begin
            assume (bounded(S_n, C_n));
            if (formal_below)
                assume (S_n + C_n != d);
        end
`else
    always @* begin
        assume (B[XLEN-1]);
        for (m = 1; m <= A; m = m + 1)
            assume (mult[(m-1)*W +: W] == d * m[3:0]);
        if (CARRY_SAVE == 0)
            assume (C == {W{1'b0}});
    end

    wire [3:0] q_mag = digit < 0 ? -digit : digit;
    wire [W-1:0] qd = d * q_mag;
    wire [W-1:0] w_next = Sy + (CARRY_SAVE != 0 ? Cy : {W{1'b0}}) + (digit < 0 ? qd : -qd);
    always @* begin
        if (formal_within) begin
            assert (bounded(S_n, C_n));
            assert (S_n + C_n == w_next);
            if (formal_below)
                assert (S_n + C_n != d);
        end
        if (CARRY_SAVE == 0)
            assert (C_n == {W{1'b0}});
        if (formal_chained) begin
            assert (Q_n == (Q << RB) + {{(XLEN - 4){digit[3]}}, digit});
            assert (QM_n == Q_n - 1'b1);
        end
    end
`endif
`endif
endmodule
