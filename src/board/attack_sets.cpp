#include "board/attack_sets.h"

namespace vexlar {

bitboard quiet_move_targets_64(const board& b, bitboard mask, int side) {
    const piece_set& ps = *b.pieces;
    const bitboard own = b.side_set[side].small;
    if (!(mask & own)) return 0;
    const bitboard occupancy = own | b.side_set[side ^ 1].small;
    const bitboard empty = ~occupancy;
    bitboard result = 0;
    for_each_type_group<bitboard>(b, mask & own, [&](int t, bitboard group) {
        const movement_descriptor md = ps.move_descriptor[t];
        const movement_descriptor sd = ps.special_descriptor[t];
        const bitboard zone = ps.special_zone[t].small;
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
        if (!((md | (zone ? sd : 0)) & (slider_dirs_mask | has_leaper))) return;
        while (group) {
            const int s = pop_first_square(group);
            const movement_descriptor d = has_bit(zone, s) ? sd : md;
            bitboard targets = 0;
            if (d & slider_dirs_mask) targets |= line_attacks<bitboard>(slider_attacks, d & 15, occupancy, s);
            if (d & has_leaper) {
                const u32 kind = d & (slider_dirs_mask | has_leaper | side_dependent);
                const int leap_side = kind == (has_leaper | side_dependent) ? side : 0;
                targets |= leaper_targets<bitboard>(d, occupancy, s, leap_side);
            }
            result |= targets & empty;
        }
    });
    return result & board_mask_64;
}

}  // namespace vexlar
