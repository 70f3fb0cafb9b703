/*
 * Works out the key a move would lead to and whether a side may still castle, without changing the
 * board.
 */
#include "board/make_move.h"

#include "board/castling.h"

namespace vexlar {

// XOR both removes and adds a piece's key, so pick-ups and drops need no distinction; from the
// board's current key this gives the position_key that make_move_on_board leaves.
u64 compute_key_after_move(move m, u64 key) {
    const int elements = pickup_count(m) + drop_count(m);
    for (int i = 0; i < elements; ++i) {
        const move_element e = move_element_at(m, i);
        key ^= zobrist_keys[element_type(e)][element_colour(e)][element_square(e)];
    }
    if (!(m & move_keeps_side)) key ^= side_key;
    return key;
}

namespace {

template <class S>
bool can_castle_layout(const board& b, int side) {
    const S own_unmoved = slot<S>(b.unmoved_set) & slot<S>(b.side_set[side]);
    if (!(own_unmoved & slot<S>(b.royal_set))) return false;
    if constexpr (is_large_v<S>) {
        return (own_unmoved & castling128.castle_unmoved_mask[1][side]) &&
               (own_unmoved & castling128.castle_unmoved_mask[0][side]);
    } else {
        // These are the four corners; own_unmoved already holds only the side's pieces.
        return own_unmoved & 0x8100000000000081ULL;
    }
}

}  // namespace

bool can_castle(const board& b, int side) {
    if (b.has_castled[side]) return false;
    return b.large_board ? can_castle_layout<large_bitboard>(b, side) : can_castle_layout<bitboard>(b, side);
}

}  // namespace vexlar
