// srt_qsel: the selection table qsel_case.vh on the names its case statement
// uses, in a module of its own so that the table's logic can be measured
// alone; and the check that the table is the one its parameters describe.
//
// srtgen writes after endcase what the design needs to know of a table:
// `define SRT_TABLE_RADIX, _A, _DBITS, _WBITS, _FBITS, _CARRY_SAVE and
// _ONE_HOT, its model as srtdiv.v's parameters name it, and _KEY_W and
// _CODE_W, the widths of its keys and codes. A table without them is
// plagen's model (srtgen writes none for it either): radix 4, digits -2..2,
// 3 divisor bits, a 7-bit estimate with 4 fraction bits, carry-save, the
// one-hot code. With CHECKED set (srt_iter sets it), a table that differs
// from the parameters in any of these stops the elaboration, in Icarus,
// Yosys and Verilator alike, with a message that says what differs: an
// instance of a module that does not exist, named for it. Icarus and Yosys
// look for qsel_case.vh in the current folder before the -I folders (Yosys
// beside this file too): a stale one there is read instead, and refused if
// it does not fit.
module srt_qsel #(
    parameter CHECKED = 0,     // 1: refuse a table that does not fit the parameters below
    parameter RADIX = 4,
    parameter A = 2,
    parameter DBITS = 3,
    parameter WBITS = 7,
    parameter FBITS = 4,
    parameter CARRY_SAVE = 1,
    parameter ONE_HOT = 1,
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

    // What the table says of itself, or plagen's model; the macros go, so
    // that no other table inherits them.
`ifdef SRT_TABLE_RADIX
    localparam integer T_RADIX = `SRT_TABLE_RADIX, T_A = `SRT_TABLE_A, T_DBITS = `SRT_TABLE_DBITS,
                       T_WBITS = `SRT_TABLE_WBITS, T_FBITS = `SRT_TABLE_FBITS,
                       T_CARRY_SAVE = `SRT_TABLE_CARRY_SAVE, T_ONE_HOT = `SRT_TABLE_ONE_HOT,
                       T_KEY_W = `SRT_TABLE_KEY_W, T_CODE_W = `SRT_TABLE_CODE_W;
`undef SRT_TABLE_RADIX
`undef SRT_TABLE_A
`undef SRT_TABLE_DBITS
`undef SRT_TABLE_WBITS
`undef SRT_TABLE_FBITS
`undef SRT_TABLE_CARRY_SAVE
`undef SRT_TABLE_ONE_HOT
`undef SRT_TABLE_KEY_W
`undef SRT_TABLE_CODE_W
`else
    localparam integer T_RADIX = 4, T_A = 2, T_DBITS = 3, T_WBITS = 7, T_FBITS = 4, T_CARRY_SAVE = 1,
                       T_ONE_HOT = 1, T_KEY_W = 10, T_CODE_W = 4;
`endif

    // SRT_QSEL_STOP(MODULE, TEXT): elaboration ends here, at the instance of
    // MODULE that no file defines; read its name as the message. Only
    // under Verilator does an $error say TEXT first: Icarus has none before
    // version 12, and Yosys would raise it while it derives the modules as
    // their defaults leave them, which it then drops. The missing module
    // stops Yosys at hierarchy -check, as synth and prep run it ("Module ...
    // is not part of the design"); without -check it keeps a black box.
`ifdef __ICARUS__
`define SRT_QSEL_STOP(module_, text) module_ stop ();
`elsif YOSYS
`define SRT_QSEL_STOP(module_, text) module_ stop ();
`else
`define SRT_QSEL_STOP(module_, text) $error(text); module_ stop ();
`endif
    generate
        if (CHECKED == 0) begin : unchecked
        end else if (T_RADIX != RADIX) begin : radix
            `SRT_QSEL_STOP(qsel_case_vh_is_a_table_of_another_radix_than_RADIX,
                           "qsel_case.vh is a table of another radix than RADIX")
        end else if (T_A != A) begin : digits
            `SRT_QSEL_STOP(qsel_case_vh_is_a_table_of_another_digit_set_than_A,
                           "qsel_case.vh is a table of another digit set than A")
        end else if (T_DBITS != DBITS) begin : divisor_bits
            `SRT_QSEL_STOP(qsel_case_vh_reads_another_number_of_divisor_bits_than_DBITS,
                           "qsel_case.vh reads another number of divisor bits than DBITS")
        end else if (T_WBITS != WBITS) begin : estimate_bits
            `SRT_QSEL_STOP(qsel_case_vh_reads_another_estimate_width_than_WBITS,
                           "qsel_case.vh reads another estimate width than WBITS")
        end else if (T_FBITS != FBITS) begin : fraction_bits
            `SRT_QSEL_STOP(qsel_case_vh_reads_another_number_of_fraction_bits_than_FBITS,
                           "qsel_case.vh reads another number of fraction bits than FBITS")
        end else if ((T_CARRY_SAVE != 0) != (CARRY_SAVE != 0)) begin : residual
            `SRT_QSEL_STOP(qsel_case_vh_is_a_table_of_another_residual_form_than_CARRY_SAVE,
                           "qsel_case.vh is a table of another residual form than CARRY_SAVE")
        end else if ((T_ONE_HOT != 0) != (ONE_HOT != 0) || T_CODE_W != CODE_W) begin : code
            `SRT_QSEL_STOP(qsel_case_vh_writes_another_digit_code_than_ONE_HOT,
                           "qsel_case.vh writes another digit code than ONE_HOT")
        end else if (T_KEY_W != T_DBITS + T_WBITS) begin : key_width
            `SRT_QSEL_STOP(qsel_case_vh_has_keys_of_another_width_than_DBITS_plus_WBITS,
                           "qsel_case.vh has keys of another width than DBITS plus WBITS")
        end
    endgenerate
`undef SRT_QSEL_STOP
endmodule
