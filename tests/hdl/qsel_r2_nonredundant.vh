	case(Wmsbs)
		2'b00: q = 2'b01;
		2'b01: q = 2'b01;
		2'b10: q = 2'b11;
		2'b11: q = 2'b11;
	endcase
`define SRT_TABLE_RADIX 2
`define SRT_TABLE_A 1
`define SRT_TABLE_DBITS 0
`define SRT_TABLE_WBITS 2
`define SRT_TABLE_FBITS 0
`define SRT_TABLE_CARRY_SAVE 0
`define SRT_TABLE_ONE_HOT 0
`define SRT_TABLE_KEY_W 2
`define SRT_TABLE_CODE_W 2
