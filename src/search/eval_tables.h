// Process-wide evaluation tables rebuilt by every variant set-up: the
// king-safety curve, per-square geometry tables and the piece-square table.
#pragma once

#include "board/bitboard.h"
#include "board/geometry.h"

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

template <class S>
struct king_zone {
    S shelter;   // the row in front of the royal pieces
    S ring;      // the squares around them
    S extended;  // the ring and the row two ranks ahead
};

template <class S>
king_zone<S> king_zone_of(S royals, int side) {
    const int forward = side == 0 ? dir_n : dir_s;
    const int back = side == 0 ? dir_s : dir_n;
    const S band = royals | step_set(royals, dir_e) | step_set(royals, dir_w);
    const S ahead = step_set(band, forward);
    const S ring = ((band | step_set(band, back)) & ~royals) | ahead;
    return {ahead, ring, ring | step_set(ahead, forward)};
}

// The zone of a single royal piece per side and square, for the layout in use.
extern king_zone<bitboard> king_zone_table_64[2][64];
extern king_zone<large_bitboard> king_zone_table_128[2][128];

template <class S>
inline const king_zone<S>& single_king_zone(int side, int square) {
    if constexpr (is_large_v<S>) return king_zone_table_128[side][square];
    else return king_zone_table_64[side][square];
}

void init_evaluation_tables(game* g);
void build_piece_square_tables(game* g);

}  // namespace vexlar
