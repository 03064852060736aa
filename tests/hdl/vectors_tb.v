// quotvec's and remvec's bench: reads a vector file with $readmemh, one 192-bit
// word a line, and checks every result against Verilog's own signed division.
// A file of more or fewer than 100 words makes $readmemh warn, which fails the
// test too.
module vectors_tb;
    reg [191:0] vec [0:99];
    reg signed [63:0] a, b, want;
    integer i, errors, loaded;
    reg remainder;
    reg [1023:0] file;

    initial begin
        if (!$value$plusargs("file=%s", file)) begin
            $display("usage: +file=NAME +rem=0|1");
            $finish;
        end
        if (!$value$plusargs("rem=%d", remainder))
            remainder = 0;
        for (i = 0; i < 100; i = i + 1)
            vec[i] = {192{1'bx}};
        $readmemh(file, vec);
        errors = 0;
        loaded = 0;
        for (i = 0; i < 100; i = i + 1) begin
            if (^vec[i] !== 1'bx)
                loaded = loaded + 1;
            a = vec[i][191:128];
            b = vec[i][127:64];
            want = remainder ? a % b : a / b;
            if (vec[i][63:0] !== want) begin
                $display("line %0d: %h / %h gives %h, want %h", i + 1, a, b, vec[i][63:0], want);
                errors = errors + 1;
            end
        end
        $display("%0d words, %0d mismatches", loaded, errors);
        $finish;
    end
endmodule
