// srtdiv_sim: one table's design at XLEN 8 and 64, with K = 1 and 2, for
// srtdiv_sim.cpp to Verilate once: instance i = 2 * (XLEN is 64) + (K - 1).
// Each takes its operands' low XLEN bits when start[i] is high; its results
// come out zero-extended to 64 bits. CONST_TIME goes to all four.
module srtdiv_sim #(
    parameter RADIX = 4,
    parameter A = 2,
    parameter DBITS = 3,
    parameter WBITS = 7,
    parameter FBITS = 4,
    parameter CARRY_SAVE = 1,
    parameter ONE_HOT = 1,
    parameter CONST_TIME = 0
) (
    input  wire         clk,
    input  wire         rst,
    input  wire [3:0]   start,
    input  wire         sign,
    input  wire [63:0]  a,
    input  wire [63:0]  b,
    output wire [3:0]   busy,
    output wire [3:0]   done,
    output wire [255:0] quotient,    // instance i's at bits [64 i, 64 i + 64)
    output wire [255:0] remainder
);
    genvar i;
    generate
        for (i = 0; i < 4; i = i + 1) begin : unit
            localparam XLEN = i < 2 ? 8 : 64;
            wire [XLEN-1:0] q, r;
            srtdiv #(.RADIX(RADIX), .A(A), .DBITS(DBITS), .WBITS(WBITS), .FBITS(FBITS),
                     .CARRY_SAVE(CARRY_SAVE), .ONE_HOT(ONE_HOT), .XLEN(XLEN), .K(i % 2 + 1),
                     .CONST_TIME(CONST_TIME)) dut (
                .clk(clk), .rst(rst), .start(start[i]), .sign(sign), .a(a[XLEN-1:0]), .b(b[XLEN-1:0]),
                .busy(busy[i]), .done(done[i]), .quotient(q), .remainder(r));
            if (XLEN < 64) begin : wide
                assign quotient[64*i +: 64] = {{(64 - XLEN){1'b0}}, q};
                assign remainder[64*i +: 64] = {{(64 - XLEN){1'b0}}, r};
            end else begin : full
                assign quotient[64*i +: 64] = q;
                assign remainder[64*i +: 64] = r;
            end
        end
    endgenerate
endmodule
