#include "board/castling.h"

namespace vexlar {

namespace {

castling_masks<bitboard> default_castling_64() {
    // e1+h1 / a1+e1 unmoved, f1 g1 / b1 c1 d1 empty, e1 f1 g1 / c1 d1 e1 safe,
    // and the same on the eighth rank.
    castling_masks<bitboard> c{};
    for (int side = 0; side < 2; ++side) {
        const int shift = side ? 56 : 0;
        c.castle_unmoved_mask[1][side] = 0x90ULL << shift;
        c.castle_empty_mask[1][side] = 0x60ULL << shift;
        c.castle_safe_mask[1][side] = 0x70ULL << shift;
        c.castle_unmoved_mask[0][side] = 0x11ULL << shift;
        c.castle_empty_mask[0][side] = 0x0EULL << shift;
        c.castle_safe_mask[0][side] = 0x1CULL << shift;
    }
    return c;
}

}  // namespace

castling_masks<bitboard> castling64 = default_castling_64();
castling_masks<large_bitboard> castling128{};
int castle_king_target[2][2] = {{2, 58}, {6, 62}};

void set_default_castling_64() {
    castling64 = default_castling_64();
    castle_king_target[0][0] = 2;
    castle_king_target[0][1] = 58;
    castle_king_target[1][0] = 6;
    castle_king_target[1][1] = 62;
}

void clear_large_castling_masks() { castling128 = castling_masks<large_bitboard>{}; }

}  // namespace vexlar
