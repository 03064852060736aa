// Test bench: divides every pair of a vector file on srtdiv (XLEN 64) and checks the result.
//   iverilog -P srtdiv_tb.RADIX=8 ... (the design's parameters, as srtdiv --params prints them)
//   vvp sim +file=NAME [+signed=0|1] [+rem=0|1]
// The file holds one 192-bit word a line, dividend_divisor_result in hex as
// quotvec and remvec write them, at most MAX lines; +signed=1 (the default)
// divides signed, +rem=1 checks the remainder instead of the quotient. The
// lines are counted first, so that $readmemh reads exactly that many words and
// any short or unreadable line makes it warn. Prints "N words, M mismatches"
// ("1 word", "1 mismatch"); ends by $fatal, which makes vvp exit 1, on a
// mismatch, without +file, on a file it cannot open or one of too many lines,
// and at an XLEN other than 64.
module srtdiv_tb #(
    parameter RADIX = 4,
    parameter A = 2,
    parameter DBITS = 3,
    parameter WBITS = 7,
    parameter FBITS = 4,
    parameter CARRY_SAVE = 1,
    parameter ONE_HOT = 1,
    parameter XLEN = 64,             // the vectors' words are 64 bits: no other is taken
    parameter K = 1,
    parameter CONST_TIME = 0         // the design's: every division takes the worst case's clocks
);
    localparam MAX = 1 << 16;
    localparam LIMIT = 70;           // cycles from start to done, at most 67 (radix 2)
    reg [191:0] vec [0:MAX-1];
    reg         clk, rst, start, sign;
    reg  [63:0] a, b;
    wire        busy, done;
    wire [63:0] quotient, remainder;
    reg  [63:0] got;
    reg  [8191:0] file;              // a name of up to 1024 bytes
    reg  [1023:0] line;              // 128 bytes: a 52-byte line is read whole
    integer fd, lines, loaded, errors, i, cycles, signed_ops, rem;

    srtdiv #(.RADIX(RADIX), .A(A), .DBITS(DBITS), .WBITS(WBITS), .FBITS(FBITS),
             .CARRY_SAVE(CARRY_SAVE), .ONE_HOT(ONE_HOT), .XLEN(64), .K(K),
             .CONST_TIME(CONST_TIME)) dut (.clk(clk), .rst(rst), .start(start), .sign(sign), .a(a), .b(b),
                .busy(busy), .done(done), .quotient(quotient), .remainder(remainder));

    always #5 clk = ~clk;

    initial begin
        if (XLEN != 64) begin
            $fatal(1, "XLEN=%0d: the vector words are 64 bits, the bench divides at XLEN 64 only", XLEN);
        end
        if (!$value$plusargs("file=%s", file)) begin
            $fatal(1, "usage: vvp SIM +file=NAME [+signed=0|1] [+rem=0|1]");
        end
        if (!$value$plusargs("signed=%d", signed_ops))
            signed_ops = 1;
        if (!$value$plusargs("rem=%d", rem))
            rem = 0;
        fd = $fopen(file, "r");
        if (fd == 0) begin
            $fatal(1, "cannot open %0s", file);
        end
        lines = 0;
        while ($fgets(line, fd) != 0)
            lines = lines + 1;
        $fclose(fd);
        if (lines > MAX) begin
            $fatal(1, "%0s: %0d lines, more than %0d", file, lines, MAX);
        end
        for (i = 0; i < lines; i = i + 1)
            vec[i] = {192{1'bx}};
        if (lines > 0)
            $readmemh(file, vec, 0, lines - 1);

        clk = 0;
        start = 0;
        sign = signed_ops != 0;
        a = 0;
        b = 0;
        rst = 1;
        @(negedge clk);
        @(negedge clk);
        rst = 0;
        loaded = 0;
        errors = 0;
        for (i = 0; i < lines; i = i + 1) begin
            if (^vec[i] !== 1'bx)
                loaded = loaded + 1;
            a = vec[i][191:128];
            b = vec[i][127:64];
            start = 1;
            @(negedge clk);
            start = 0;
            cycles = 1;
            while (!done && cycles < LIMIT) begin
                @(negedge clk);
                cycles = cycles + 1;
            end
            got = rem ? remainder : quotient;
            if (!done || busy) begin
                $display("line %0d: %h / %h: no result after %0d cycles", i + 1, a, b, cycles);
                errors = errors + 1;
            end else if (got !== vec[i][63:0]) begin
                $display("line %0d: %h / %h gives %h, want %h", i + 1, a, b, got, vec[i][63:0]);
                errors = errors + 1;
            end
        end
        $display("%0d word%0s, %0d mismatch%0s", loaded, loaded == 1 ? "" : "s", errors, errors == 1 ? "" : "es");
        if (errors != 0)
            $fatal(1, "%0s: the design's results differ from the file's", file);
        $finish;
    end
endmodule
