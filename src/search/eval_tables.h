// Process-wide evaluation tables rebuilt by every variant set-up: the
// king-safety curve, per-square geometry tables and the piece-square table.
#pragma once

#include "board/bitboard.h"

namespace vexlar {

struct game;

extern i32 king_safety_table[65];
// [type][colour][square]; black entries are stored negated so that the sum
// over all pieces is from white's point of view.
extern i16 piece_square_table[16][2][128];
extern i32 rank_table[128];
extern i32 centre_table[128];
extern i32 second_rank_table[128];
extern i32 rank_power_table[128];
extern u8 diagonal_distance_table[128];
extern i32 centre_distance_table[128];
extern i32 side_square_map[2][128];

void init_evaluation_tables(game* g);
void build_piece_square_tables(game* g);

}  // namespace vexlar
