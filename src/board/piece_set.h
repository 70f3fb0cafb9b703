// The piece-type definition interface through which a variant set-up fills
// the piece set of its game.
#pragma once

#include "board/game.h"

namespace vexlar {

// First character of each type's notation letter, zero after the last type.
extern char notation_letter_table[17];
extern i32 piece_sort_key[16];

// Fills notation_letter_table from the piece set's notation letters.
void load_notation_letters(const piece_set& ps);

// The first type, in definition order, whose symbols contain the letter;
// -1 when none. `white` (optional) tells whether the match was at the first
// position of the symbols.
int find_type_by_symbol(const piece_set& ps, char letter, bool* white = nullptr);

int add_piece_type(game* g, movement_descriptor move_d, movement_descriptor capture_d, u8 flags,
                   large_bitboard promotion_zone, const char* promotion_letters, const char* name,
                   const char* symbols, const char* notation);
int set_piece_special_move(game* g, const char* letters, large_bitboard zone, movement_descriptor d);
int set_piece_value(game* g, const char* letters, i16 value);
void sort_piece_types_by_value(game* g);
int compare_piece_values(const void* a, const void* b);
void set_royal_piece_limit(game* g, int side, u8 limit);
void set_piece_limit(game* g, int side, const char* letters, u8 limit);
void set_rule_flags(game* g, u32 bits);
void clear_rule_flags(game* g, u32 bits);
int set_piece_drop_zone(game* g, const char* letters, bitboard zone);
void set_side_drop_zone(game* g, int side, bitboard zone);
int confine_piece_to_zone(game* g, const char* letters, large_bitboard zone);
int find_piece_type_by_letter(game* g, const char* letters);
int set_piece_square_weights(game* g, const char* letters, i32 advance, i32 second_rank, i32 centre);
void exclude_square(game* g, int square);
void add_flag_square(game* g, int side, int square);

}  // namespace vexlar
