// Drives qsel over all 1024 keys of the default model; each must select a digit that the exact check admits.
module srtgen_tb;
    reg  [5:3] D;
    reg  [6:0] Wmsbs;
    wire [3:0] q;
    // Bit k + 2: digit k admissible (all five for an unreachable key); bit 7: reachable.
    reg  [7:0] allowed [0:1023];
    integer key, k, errors, reachable;

    qsel dut (.D(D), .Wmsbs(Wmsbs), .q(q));

    initial begin
        $readmemh("allowed.hex", allowed);
        errors = 0;
        reachable = 0;
        for (key = 0; key < 1024; key = key + 1) begin
            {D, Wmsbs} = key[9:0];
            #1;
            case (q)
                4'b1000: k = 2;
                4'b0100: k = 1;
                4'b0000: k = 0;
                4'b0010: k = -1;
                4'b0001: k = -2;
                default: k = 3;
            endcase
            if (allowed[key][7])
                reachable = reachable + 1;
            if (k == 3 || !allowed[key][k + 2]) begin
                $display("key %b_%b: q = %b is no admissible digit", D, Wmsbs, q);
                errors = errors + 1;
            end
        end
        $display("1024 keys, %0d reachable, %0d errors", reachable, errors);
        $finish;
    end
endmodule
