// Check detection: a side is in check when it has royal pieces and every one
// of them is attacked.
#pragma once

#include "board/castling.h"
#include "board/game.h"

namespace vexlar {

template <class S>
inline bool royals_attacked(const board& b, int side) {
    const S royals = slot<S>(b.side_set[side]) & slot<S>(b.royal_set);
    if (!royals) return false;
    const S reach = super_piece_reach<S>(royals);
    const int opponent = side ^ 1;
    S attacked = capture_targets<S>(b, S{0}, reach, opponent);
    if constexpr (is_large_v<S>) {
        // Royal pieces facing each other on an open file attack each other.
        if (b.rule_flags & rule_taboo) {
            const S facing = slot<S>(b.side_set[opponent]) & slot<S>(b.royal_set) & reach;
            if (facing) {
                const S occupancy = slot<S>(b.side_set[0]) | slot<S>(b.side_set[1]);
                attacked |= file_attacks_128(column_slider_attacks_128, occupancy, first_square(facing));
            }
        }
    }
    return (royals & ~attacked) == 0;
}

inline bool is_in_check(const game* g, int side) {
    return g->large_board_copy ? royals_attacked<large_bitboard>(g->board, side)
                               : royals_attacked<bitboard>(g->board, side);
}

}  // namespace vexlar
