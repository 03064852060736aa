// srt_qsel: the selection table qsel_case.vh, on the names its case statement
// uses; a module of its own, so that the table's logic can be measured alone.
module srt_qsel #(
    parameter WBITS = 7,
    parameter CODE_W = 4
) (
    /* verilator lint_off UNUSED */
    input  wire [5:-6]       D,      // the table reads D[5:6-DBITS], DBITS 0..12
    /* verilator lint_on UNUSED */
    input  wire [WBITS-1:0]  Wmsbs,
    output reg  [CODE_W-1:0] q
);
    always @* begin
        q = {CODE_W{1'b0}}; // no latch, should a table leave a key out
`include "qsel_case.vh"
    end
endmodule
