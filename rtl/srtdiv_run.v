// srtdiv_run: a formal wrapper round srtdiv, unchanged, that states on its
// ports what a whole run from start to done must give: RISC-V's quotient
// and remainder, at the cycle the design's timing promises. Yosys's own SAT
// solver proves it over every operand pair, for a division that begins in
// any idle state (every register free but the state, done high or low as
// in the cycle a division ends) or after a reset; every division of every
// sequence of starts begins in such a state, so the proof covers starts
// back to back, in the cycle done rises, and while busy. For plagen's design at XLEN 8, K 1 (TABLE the
// directory that holds qsel_case.vh, RTL this one):
//
//   read_verilog -I TABLE RTL/srtdiv.v RTL/srt_iter.v RTL/srt_qsel.v
//   read_verilog -formal RTL/srtdiv_run.v
//   hierarchy -top srtdiv_run -chparam RADIX 4 -chparam A 2 -chparam DBITS 3 -chparam WBITS 7 -chparam FBITS 4 -chparam CARRY_SAVE 1 -chparam ONE_HOT 1 -chparam XLEN 8 -chparam K 1
//   proc -norom
//   flatten
//   opt -full
//   wreduce
//   opt_clean
//   opt -full
//   sat -seq 11 -set-at 1 steps 0 -set-at 2 start 1 -set-assumes -prove-asserts -prove-skip 1 -show a -show b -show sign -show quotient -show remainder -show done -show busy
//
// "SAT proof finished - no model found: SUCCESS!" says proven; "model
// found: FAIL!" is followed by the counterexample, whose operands are a, b
// and sign at step 2. The design is read without -formal, so that no
// assertion or assumption of its own (`ifdef FORMAL) enters this proof; the
// passes after flatten only simplify (they save a quarter of the time), and no
// directory searched before TABLE may hold a qsel_case.vh (Yosys looks in
// the working directory first).
//
// Steps: 1 resets or ends what ran before (steps, the wrapper's own count,
// is 0 there), 2 starts, 3 prepares; done must rise at step 3 + L, L = 1
// for a special case, else ceil(n / K) + 2 with n = ceil((e + t_min) / r_bits)
// and e the dividend's length less the divisor's. -seq is L's largest value
// plus 4, so that the results are seen to hold one step after the latest
// done: ceil(ceil((XLEN - 1 + t_min) / r_bits) / K) + 6. Starts are free
// while busy (and ignored), none after the first taken.
//
// With CONST_TIME = 1 (hierarchy's -chparam CONST_TIME 1, given to the
// design too) L is that largest value for every operand pair, the special
// cases included, and quotient and remainder must hold from the start until
// done: neither the clocks nor the outputs tell one division from another.
module srtdiv_run #(
    parameter RADIX = 4,
    parameter A = 2,
    parameter DBITS = 3,
    parameter WBITS = 7,
    parameter FBITS = 4,
    parameter CARRY_SAVE = 1,
    parameter ONE_HOT = 1,
    parameter XLEN = 8,
    parameter K = 1,
    parameter CONST_TIME = 0
) (
    input  wire            clk,
    input  wire            rst,
    input  wire            start,
    input  wire            sign,
    input  wire [XLEN-1:0] a,
    input  wire [XLEN-1:0] b,
    output wire            busy,
    output wire            done,
    output wire [XLEN-1:0] quotient,
    output wire [XLEN-1:0] remainder
);
    srtdiv #(.RADIX(RADIX), .A(A), .DBITS(DBITS), .WBITS(WBITS), .FBITS(FBITS),
             .CARRY_SAVE(CARRY_SAVE), .ONE_HOT(ONE_HOT), .XLEN(XLEN), .K(K),
             .CONST_TIME(CONST_TIME)) dut (
        .clk(clk), .rst(rst), .start(start), .sign(sign), .a(a), .b(b),
        .busy(busy), .done(done), .quotient(quotient), .remainder(remainder));

    localparam RB = RADIX == 2 ? 1 : RADIX == 4 ? 2 : 3;
    localparam T_MIN = A == RADIX - 1 ? 1 : 2;
    localparam [XLEN-1:0] ONES = {XLEN{1'b1}};
    localparam [XLEN-1:0] MIN = {1'b1, {(XLEN - 1){1'b0}}};

    // Bits of x up to its leading one, 0..XLEN.
    function [7:0] length(input [XLEN-1:0] x);
        integer i;
        begin
            length = 8'd0;
            for (i = 0; i < XLEN; i = i + 1)
                if (x[i])
                    length = i + 1;
        end
    endfunction

    // From the operands at the start: their magnitudes and the latency
    // promised.
    wire [XLEN-1:0] mag_a = sign && a[XLEN-1] ? -a : a;
    wire [XLEN-1:0] mag_b = sign && b[XLEN-1] ? -b : b;
    wire [7:0] len_a = length(mag_a);
    wire [7:0] len_b = length(mag_b);
    wire [7:0] n = (len_a - len_b + T_MIN + RB - 1) / RB;
    localparam integer MOST = (XLEN - 1 + T_MIN + RB - 1) / RB;
    localparam [7:0] WORST = (MOST + K - 1) / K + 2;
    wire [7:0] latency = CONST_TIME != 0 ? WORST :
                         b == 0 || len_b > len_a ? 8'd1 : (n + K - 1) / K + 8'd2;

    // The run so far: the start taken and what it took, registered once
    // so that every later cycle reads the same values; the cycles since (0
    // in the cycle that prepares), held at 255; the results a cycle ago.
    reg            taken;
    reg [7:0]      age, cycles;
    reg            s0;
    reg [XLEN-1:0] a0, b0, ma, mb, q_was, r_was;
    always @(posedge clk) begin
        q_was <= quotient;
        r_was <= remainder;
        if (rst) begin
            taken <= 1'b0;
        end else if (start && !busy) begin
            taken <= 1'b1;
            age <= 8'd0;
            s0 <= sign;
            a0 <= a;
            b0 <= b;
            ma <= mag_a;
            mb <= mag_b;
            cycles <= latency;
        end else if (age != 8'hff) begin
            age <= age + 1'b1;
        end
    end

    // Where a run begins: a reset in step 1, or none and any state whose
    // next, without a start, is idle (so that done may be high as the start
    // comes); no reset after step 1. The wrapper follows nothing before
    // step 2.
    reg [1:0] steps;
    reg       rst_was, idle_was;
    always @(posedge clk) begin
        steps <= steps == 2'd3 ? steps : steps + 2'd1;
        rst_was <= rst;
        idle_was <= !busy && !taken;
    end
    // Once a start is taken, none comes but while busy: a division after
    // this one begins in an idle state too, which step 1 covers.
    always @* begin
        assume(!start || busy || !taken);
        if (steps != 2'd0)
            assume(!rst);
        if (steps == 2'd0)
            assume(!taken && !start);
        if (steps == 2'd1 && !rst_was)
            assume(!busy);
    end

    // RISC-V's results: by zero, the signed overflow, else |a| = |q| |b| + |r|
    // as integers with |r| < |b|, q zero or of the sign of a / b and r zero
    // or of the dividend's: that is a = q b + r with r truncated toward zero.
    wire neg_q = s0 && quotient[XLEN-1];
    wire neg_r = s0 && remainder[XLEN-1];
    wire [XLEN:0] mag_q = neg_q ? -{1'b1, quotient} : {1'b0, quotient};
    wire [XLEN:0] mag_r = neg_r ? -{1'b1, remainder} : {1'b0, remainder};
    wire [2*XLEN+1:0] whole = mag_q * {1'b0, mb} + mag_r;
    wire exact = whole == {{(XLEN + 2){1'b0}}, ma};
    wire q_sign = quotient == 0 || neg_q == (s0 && (a0[XLEN-1] ^ b0[XLEN-1]));
    wire r_sign = remainder == 0 || neg_r == (s0 && a0[XLEN-1]);
    wire right = b0 == 0 ? quotient == ONES && remainder == a0 :
                 s0 && a0 == MIN && b0 == ONES ? quotient == MIN && remainder == 0 :
                 exact && mag_r < {1'b0, mb} && q_sign && r_sign;

    // The results hold from done on: right then, right for good. The
    // premises, by name: srtprove finds a run that meets each.
    wire formal_due = taken && age == cycles;
    wire formal_held = taken && age > cycles;
    (* keep *) wire formal_from_reset = steps == 2'd1 && rst_was;
    (* keep *) wire formal_from_idle = steps == 2'd1 && !rst_was;
    (* keep *) wire formal_at_done = start && done;
    always @*
        if (rst_was) begin
            assert(!busy);
            assert(!done);
        end else if (!taken) begin
            // done stays low after a cycle with nothing to finish
            assert(!busy);
            if (idle_was)
                assert(!done);
        end else begin
            assert(busy == (age < cycles));
            assert(done == (age == cycles));
            if (formal_due)
                assert(right);
            if (formal_held || (CONST_TIME != 0 && age < cycles)) begin
                assert(quotient == q_was);
                assert(remainder == r_was);
            end
        end
endmodule
