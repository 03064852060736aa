// plagen's case statement, included unchanged, as a combinational module.
module qsel (
    input  wire [5:3] D,
    input  wire [6:0] Wmsbs,
    output reg  [3:0] q
);
    always @* begin
`include "qsel_case.vh"
    end
endmodule
