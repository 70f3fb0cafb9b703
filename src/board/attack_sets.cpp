/*
 * Merges the non-capturing destinations of one side's masked pieces, type by type.
 */
#include "board/attack_sets.h"

namespace vexlar {

bitboard quiet_move_targets_64(const board& b, bitboard mask, int side) {
    const bitboard own = b.side_set[side].small;
    if (!(mask & own)) return 0;
    // Both whole sides block, including own pieces left out of the mask.
    const bitboard occupancy = own | b.side_set[side ^ 1].small;
    bitboard result = 0;
    for_each_type_group<bitboard>(b, mask & own, [&](int t, bitboard group) {
        result |= quiet_group_targets_64(*b.pieces, t, group, side, occupancy);
    });
    return result & board_mask_64;
}

}  // namespace vexlar
