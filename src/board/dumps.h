// Console dumps of the position and of the analysed piece types, and a few
// set printers kept for debugging. Everything goes straight to standard
// output.
#pragma once

#include "board/bitboard.h"

namespace vexlar {

struct board;
struct game;

// Side to move (8x8 only), the side, unmoved, royal and en-passant sets,
// each type's squares and the holdings.
void dump_board(const board& b);

// The table of piece types with their descriptors, flags, mating partners,
// pawn roles and king-attack weights.
void print_piece_info(const game* g);

// One rank of a set, file a first: "1" for a member, "." otherwise; 8
// squares on the 8x8 layout, board_width squares on the large one.
void print_bit_row_64(bitboard row);
void print_bit_row_128(large_bitboard row);

void print_bitboard_64(bitboard set);
void print_bitboard_128(large_bitboard set);
void print_bitboard_squares_64(bitboard set);
void print_bitboard_squares_128(large_bitboard set);
void print_board_diagram(const board& b);

}  // namespace vexlar
