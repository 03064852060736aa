	case(Wmsbs)
		2'b00: q = 2'b01;
		2'b01: q = 2'b01;
		2'b10: q = 2'b11;
		2'b11: q = 2'b11;
	endcase
