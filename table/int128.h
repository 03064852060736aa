// The toolkit's one name for each 128-bit integer: the exact products of the check and the model's residual words.
#ifndef TABLE_INT128_H
#define TABLE_INT128_H

__extension__ typedef unsigned __int128 u128; // -Wpedantic needs __extension__
__extension__ typedef __int128 s128;

#endif
