// Attack sets for evaluation and analysis: the squares a subset of one
// side's pieces attacks (own pieces count as defended), and on the 8x8
// layout the empty squares they could move to without capturing.
#pragma once

#include "board/attacks.h"
#include "board/game.h"

namespace vexlar {

template <class S>
S attack_set(const board& b, S mask, int side) {
    const piece_set& ps = *b.pieces;
    const S own = slot<S>(b.side_set[side]);
    if (!(mask & own)) return 0;
    const S occupancy = own | slot<S>(b.side_set[side ^ 1]);
    S result = 0;
    for_each_type_group<S>(b, mask & own, [&](int t, S group) {
        const movement_descriptor cd = ps.capture_descriptor[t];
        if (stepper_index(cd)) result |= stepper_attacks<S>(cd, occupancy, group);
        u32 kind = cd & (slider_dirs_mask | has_leaper | side_dependent);
        if constexpr (is_large_v<S>) kind |= cd & hopper_dirs_mask;
        if (!kind) return;
        const movement_descriptor md = ps.move_descriptor[t];
        const int leap_side = (kind == (has_leaper | side_dependent)) ? side : 0;
        while (group) {
            const int s = pop_first_square(group);
            if (kind & slider_dirs_mask) result |= line_attacks<S>(slider_attacks, kind & 15, occupancy, s);
            if constexpr (is_large_v<S>)
                if (kind & hopper_dirs_mask) result |= line_attacks<S>(hopper_attacks, (kind >> 4) & 15, occupancy, s);
            if (kind & has_leaper) result |= leaper_targets<S>(md, occupancy, s, leap_side);
        }
    });
    return result & geo<S>().board_mask;
}

inline bitboard attack_set_64(const board& b, bitboard mask, int side) { return attack_set<bitboard>(b, mask, side); }
inline large_bitboard attack_set_128(const board& b, const large_bitboard& mask, int side) {
    return attack_set<large_bitboard>(b, mask, side);
}

bitboard quiet_move_targets_64(const board& b, bitboard mask, int side);

}  // namespace vexlar
