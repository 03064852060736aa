// Drives qsel over all 1024 keys against the test's own copy of the bounds.
module qsel_tb;
    reg  [5:3] D;
    reg  [6:0] Wmsbs;
    wire [3:0] q;
    integer key, r, errors, checked;
    reg [3:0] want;

    qsel dut (.D(D), .Wmsbs(Wmsbs), .q(q));

    // Lower bounds of +2, +1, 0 and -1 for divisor bits d; below them, -2.
    function [3:0] code(input [2:0] d, input integer r);
        integer b2, b1, b0, bm1;
        begin
            case (d)
                3'd0: begin b2 = 12; b1 = 4; b0 = -4; bm1 = -13; end
                3'd1: begin b2 = 14; b1 = 4; b0 = -6; bm1 = -15; end
                3'd2: begin b2 = 15; b1 = 4; b0 = -6; bm1 = -16; end
                3'd3: begin b2 = 16; b1 = 4; b0 = -6; bm1 = -18; end
                3'd4: begin b2 = 18; b1 = 6; b0 = -8; bm1 = -20; end
                3'd5: begin b2 = 20; b1 = 6; b0 = -8; bm1 = -20; end
                3'd6: begin b2 = 20; b1 = 8; b0 = -8; bm1 = -22; end
                default: begin b2 = 24; b1 = 8; b0 = -8; bm1 = -24; end
            endcase
            if (r >= b2)       code = 4'b1000;
            else if (r >= b1)  code = 4'b0100;
            else if (r >= b0)  code = 4'b0000;
            else if (r >= bm1) code = 4'b0010;
            else               code = 4'b0001;
        end
    endfunction

    initial begin
        errors = 0;
        checked = 0;
        for (key = 0; key < 1024; key = key + 1) begin
            {D, Wmsbs} = key[9:0];
            #1;
            r = Wmsbs;
            if (r >= 64)
                r = r - 128;
            want = code(D, r);
            if (q !== want) begin
                $display("key %b_%b: q = %b, want %b", D, Wmsbs, q, want);
                errors = errors + 1;
            end
            checked = checked + 1;
        end
        $display("%0d keys, %0d mismatches", checked, errors);
        $finish;
    end
endmodule
