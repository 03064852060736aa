// srtdiv_pnr: srtdiv inside ports that fit an FPGA's pins, for place and
// route (bench/pnr.sh). A 64-bit srtdiv has 262 ports, more than the pins of
// an iCE40 HX8K; here the operands come in one bit a clock and the results
// go out a byte at a time, 20 pins at any XLEN.
//
// Every bit stays live, so that synthesis keeps all of the divider: each
// operand bit comes from a flip-flop of the shift register, which the pin
// din feeds, and each result bit can reach dout through the byte select.
// The wrapper adds 2 XLEN + 8 flip-flops and the byte mux's LUTs to what
// the divider costs; its paths are one flip-flop to the next, or through the
// mux, none longer than the divider's own, and dout is registered so that
// no path runs from the divider to a pin. CONST_TIME passes to srtdiv, so
// that the constant-time design is measured in the same ports.
//
// Ports: while shift is high, din shifts into {a, b} at b's low bit, a
// bit a clock (a's top bit first); start, sign, busy and done are srtdiv's;
// dout is byte sel of {remainder, quotient}, one clock after sel.
module srtdiv_pnr #(
    parameter RADIX = 4,
    parameter A = 2,
    parameter DBITS = 3,
    parameter WBITS = 7,
    parameter FBITS = 4,
    parameter CARRY_SAVE = 1,
    parameter ONE_HOT = 1,
    parameter XLEN = 64,
    parameter K = 1,
    parameter CONST_TIME = 0,
    parameter SELW = XLEN == 64 ? 4 : XLEN == 32 ? 3 : XLEN == 16 ? 2 : 1
) (
    input  wire            clk,
    input  wire            rst,
    input  wire            start,
    input  wire            sign,
    input  wire            shift,
    input  wire            din,
    input  wire [SELW-1:0] sel,
    output wire            busy,
    output wire            done,
    output reg  [7:0]      dout
);
    reg  [2*XLEN-1:0] ops;
    wire [XLEN-1:0]   quotient, remainder;
    wire [2*XLEN-1:0] results = {remainder, quotient};

    always @(posedge clk)
        if (shift)
            ops <= {ops[2*XLEN-2:0], din};

    always @(posedge clk)
        dout <= results[sel*8 +: 8];

    srtdiv #(.RADIX(RADIX), .A(A), .DBITS(DBITS), .WBITS(WBITS), .FBITS(FBITS),
             .CARRY_SAVE(CARRY_SAVE), .ONE_HOT(ONE_HOT), .XLEN(XLEN), .K(K),
             .CONST_TIME(CONST_TIME)) divider (
        .clk(clk), .rst(rst), .start(start), .sign(sign),
        .a(ops[2*XLEN-1:XLEN]), .b(ops[XLEN-1:0]),
        .busy(busy), .done(done), .quotient(quotient), .remainder(remainder));
endmodule
