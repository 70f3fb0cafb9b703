/*
 * Holds the process-wide castling tables, fills the 8x8 ones with the orthodox squares, and copies
 * the whole set out and back so that a position may overwrite it temporarily. It also derives from
 * those tables which piece types stand on the partner squares. That derivation reads the masks and
 * the board together, so both must be set up first.
 */
#include "board/castling.h"

#include <cstring>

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
// All zero means no castling on the large board, since move generation skips a kind whose unmoved
// mask is empty.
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

namespace {

template <class S>
void note_partner_types(game* g) {
    const board& b = g->board;
    const castling_masks<S>& c = castling<S>();
    u16 types = 0;
    for (int side = 0; side < 2; ++side) {
        S partners = 0;
        for (int kind = 0; kind < 2; ++kind) partners |= c.castle_unmoved_mask[kind][side];
        // Drops the castling piece's own square: white's union 0x91 holds a1, e1 and h1, and e1
        // goes.
        partners &= castling_partners<S>(*g, side);
        for_each_square(partners, [&](int square) { types = static_cast<u16>(types | 1u << b.square_piece[square]); });
    }
    g->castling_partner_types = types;
}

}  // namespace

void note_castling_partner_types(game* g) {
    // The partner test below filters by this field, and zero lets through types that neither
    // castle nor are royal; old bits would narrow the result.
    g->castling_partner_types = 0;
    if (g->board.large_board) note_partner_types<large_bitboard>(g);
    else note_partner_types<bitboard>(g);
}

castling_definitions current_castling_definitions() {
    castling_definitions d{castling64, castling128, {}};
    std::memcpy(d.king_target, castle_king_target, sizeof d.king_target);
    return d;
}

void restore_castling_definitions(const castling_definitions& d) {
    castling64 = d.small;
    castling128 = d.large;
    std::memcpy(castle_king_target, d.king_target, sizeof castle_king_target);
}

}  // namespace vexlar
