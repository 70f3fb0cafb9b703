#include "board/make_move.h"

#include "board/castling.h"
#include "board/movegen.h"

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
        // The partners' squares of the castlings in force: the corners in
        // chess, wherever the rooks start in a shuffled array.
        bitboard partners = 0;
        for (int kind = 0; kind < 2; ++kind) {
            const bitboard ends = castling64.castle_unmoved_mask[kind][side];
            if (popcount(ends) == 2) partners |= ends & ~single_bit<bitboard>(castling_home_square(ends, kind));
        }
        return own_unmoved & partners;
    }
}

}  // namespace

bool can_castle(const board& b, int side) {
    if (b.has_castled[side]) return false;
    return b.large_board ? can_castle_layout<large_bitboard>(b, side) : can_castle_layout<bitboard>(b, side);
}

bool move_exposes_own_royals(board& b, move m) {
    return b.large_board ? move_exposes_royals<large_bitboard>(b, m, b.side_to_move)
                         : move_exposes_royals<bitboard>(b, m, b.side_to_move);
}

void generate_legal_moves(move_list& list, board& b) {
    move_list all;
    // The whole generation, then the test: the board's check flag would
    // narrow it to evasions, and may be stale between searches.
    const u8 board_flag = b.in_check;
    b.in_check = 0;
    generate_moves(all, b, b.side_to_move);
    b.in_check = board_flag;
    list.count = 0;
    for (int i = 0; i < all.count; ++i)
        if (!move_exposes_own_royals(b, all.moves[i])) append_move(list, all.moves[i]);
}

}  // namespace vexlar
