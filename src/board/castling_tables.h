// The castling definitions in force. They are process-wide: the set-ups
// write them, and so does a position that names its castling partners by
// file.
#pragma once

#include "board/bitboard.h"

namespace vexlar {

// [kind][side]: kind 0 queen side, 1 king side.
template <class S>
struct castling_masks {
    S castle_unmoved_mask[2][2];
    S castle_empty_mask[2][2];
    S castle_safe_mask[2][2];
};

extern castling_masks<bitboard> castling64;
extern castling_masks<large_bitboard> castling128;
extern int castle_king_target[2][2];

// All of them at once, to bring a set-up's definitions back after a
// position has rewritten them.
struct castling_definitions {
    castling_masks<bitboard> small;
    castling_masks<large_bitboard> large;
    int king_target[2][2];
};

castling_definitions current_castling_definitions();
void restore_castling_definitions(const castling_definitions& definitions);

}  // namespace vexlar
