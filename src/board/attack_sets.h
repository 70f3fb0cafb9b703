// Attack sets for evaluation and analysis: the squares a subset of one
// side's pieces attacks (own pieces count as defended), and on the 8x8
// layout the empty squares they could move to without capturing.
#pragma once

#include "board/attacks.h"
#include "board/game.h"

namespace vexlar {

// What one piece of a type on a square attacks, before the board mask.
template <class S>
inline S piece_attacks(const piece_set& ps, int type, int square, int side, S occupancy) {
    const movement_descriptor cd = ps.capture_descriptor[type];
    S result = 0;
    if (const int index = stepper_index(cd)) result |= stepper_attacks_from<S>(index, occupancy, square);
    u32 kind = cd & (slider_dirs_mask | has_leaper | side_dependent);
    if constexpr (is_large_v<S>) kind |= cd & hopper_dirs_mask;
    if (!kind) return result;
    if (kind & slider_dirs_mask) result |= line_attacks<S>(slider_attacks, kind & 15, occupancy, square);
    if constexpr (is_large_v<S>)
        if (kind & hopper_dirs_mask) result |= line_attacks<S>(hopper_attacks, (kind >> 4) & 15, occupancy, square);
    if (kind & has_leaper) {
        const int leap_side = (kind == (has_leaper | side_dependent)) ? side : 0;
        result |= leaper_targets<S>(ps.move_descriptor[type], occupancy, square, leap_side);
    }
    return result;
}

template <class S>
S attack_set(const board& b, S mask, int side) {
    const S own = slot<S>(b.side_set[side]);
    const S occupancy = own | slot<S>(b.side_set[side ^ 1]);
    S result = 0;
    for_each_square(mask & own, [&](int q) { result |= piece_attacks<S>(*b.pieces, b.square_piece[q], q, side, occupancy); });
    return result & geo<S>().board_mask;
}

inline bitboard attack_set_64(const board& b, bitboard mask, int side) { return attack_set<bitboard>(b, mask, side); }
inline large_bitboard attack_set_128(const board& b, const large_bitboard& mask, int side) {
    return attack_set<large_bitboard>(b, mask, side);
}

bitboard quiet_move_targets_64(const board& b, bitboard mask, int side);

// Slider and leaper targets of a descriptor from a square, occupied or not.
inline bitboard line_and_leap_targets_64(movement_descriptor d, int square, int side, bitboard occupancy) {
    bitboard targets = 0;
    if (d & slider_dirs_mask) targets |= line_attacks<bitboard>(slider_attacks, d & 15, occupancy, square);
    if (d & has_leaper) {
        const u32 kind = d & (slider_dirs_mask | has_leaper | side_dependent);
        const int leap_side = kind == (has_leaper | side_dependent) ? side : 0;
        targets |= leaper_targets<bitboard>(d, occupancy, square, leap_side);
    }
    return targets;
}

// The empty squares some pieces of one type and side could move to, before
// the board mask. Inline, so that the evaluation's per-piece mobility pays
// no call and no type lookup.
inline bitboard quiet_group_targets_64(const piece_set& ps, int t, bitboard group, int side, bitboard occupancy) {
    const bitboard empty = ~occupancy;
    const movement_descriptor md = ps.move_descriptor[t];
    const movement_descriptor sd = ps.special_descriptor[t];
    const bitboard zone = ps.special_zone[t].small;
    bitboard result = 0;
    if (stepper_index(md)) {
        const stepper_pattern p = stepper_patterns[stepper_index(md)];
        for_each_step(p, [&](int dir, int n) {
            bitboard x = group;
            for (; n > 0; --n) {
                x = step_set(x, dir) & empty;
                result |= x;
            }
        });
    }
    if (zone && stepper_index(sd)) result |= stepper_moves<bitboard>(sd, occupancy, group & zone);
    if (!((md | (zone ? sd : 0)) & (slider_dirs_mask | has_leaper))) return result;
    while (group) {
        const int s = pop_first_square(group);
        result |= line_and_leap_targets_64(has_bit(zone, s) ? sd : md, s, side, occupancy) & empty;
    }
    return result;
}

// The same for one piece on a square: one-step moves come from the table.
inline bitboard quiet_piece_targets_64(const piece_set& ps, int t, int square, int side, bitboard occupancy) {
    const bitboard empty = ~occupancy;
    const movement_descriptor md = ps.move_descriptor[t];
    bitboard result = 0;
    if (const int index = stepper_index(md)) {
        result = stepper_forward_64[index][square] & empty;
        const stepper_pattern p = stepper_patterns[index];
        for (unsigned dirs = stepper_long_dirs[index]; dirs; dirs &= dirs - 1) {
            const int dir = std::countr_zero(dirs);
            bitboard x = single_bit<bitboard>(square);
            for (int n = step_count(p, dir); n > 0; --n) {
                x = step_set(x, dir) & empty;
                result |= x;
            }
        }
    }
    const bool in_zone = has_bit(ps.special_zone[t].small, square);
    movement_descriptor d = md;
    if (in_zone) {
        d = ps.special_descriptor[t];
        if (stepper_index(d)) result |= stepper_moves<bitboard>(d, occupancy, single_bit<bitboard>(square));
    }
    if (d & (slider_dirs_mask | has_leaper)) result |= line_and_leap_targets_64(d, square, side, occupancy) & empty;
    return result;
}

}  // namespace vexlar
