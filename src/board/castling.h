// Castling tables, the capture-target test and castling-move generation.
#pragma once

#include "board/attacks.h"
#include "board/castling_tables.h"
#include "board/game.h"

namespace vexlar {

template <class S>
inline castling_masks<S>& castling() {
    if constexpr (is_large_v<S>) return castling128;
    else return castling64;
}

void set_default_castling_64();
void clear_large_castling_masks();

// The side's pieces of the types that castle.
template <class S>
S castling_pieces(const board& b, int side) {
    const piece_set& ps = *b.pieces;
    S pieces = 0;
    for (int t = 0; t < ps.type_count; ++t)
        if (ps.piece_flags[t] & flag_castle) pieces |= slot<S>(b.type_set[t]);
    return pieces & slot<S>(b.side_set[side]);
}

// The side's pieces that can be a castling partner: of the types that the
// start position has on its partner squares, or, when it names none, of any
// type that neither castles nor is royal.
template <class S>
S castling_partners(const game& g, int side) {
    const piece_set& ps = g.piece_set;
    S pieces = 0;
    for (int t = 0; t < ps.type_count; ++t) {
        if (ps.piece_flags[t] & (flag_castle | flag_royal)) continue;
        if (!g.castling_partner_types || (g.castling_partner_types >> t & 1)) pieces |= slot<S>(g.board.type_set[t]);
    }
    return pieces & slot<S>(g.board.side_set[side]);
}

// The start square of the castling piece among a castling's two squares:
// the king-side partner stands above it, the queen-side partner below.
template <class S>
int castling_home_square(S squares, int kind) {
    const int low = lowest_square(squares);
    return kind == 1 ? low : lowest_square(squares & ~single_bit<S>(low));
}

// Takes the partner types from the squares of the castlings in force, on
// the position the game holds (its start position).
void note_castling_partner_types(game* g);

// The squares on which the side's pieces inside the piece mask could
// capture, with the extra squares counted as occupied.
template <class S>
S capture_targets(const board& b, S extra, S piece_mask, int side) {
    const piece_set& ps = *b.pieces;
    const S own = slot<S>(b.side_set[side]);
    const S occupancy = own | slot<S>(b.side_set[side ^ 1]) | extra;
    S result = 0;
    for_each_type_group<S>(b, own & piece_mask, [&](int t, S pieces) {
        const movement_descriptor cd = ps.capture_descriptor[t];
        if (stepper_index(cd)) result |= stepper_attacks<S>(cd, occupancy, pieces);
        if (!(cd & (slider_dirs_mask | hopper_dirs_mask | has_leaper))) return;
        const movement_descriptor md = ps.move_descriptor[t];
        const int leap_side = (cd & side_dependent) ? side : 0;
        while (pieces) {
            const int p = pop_first_square(pieces);
            if (cd & slider_dirs_mask) result |= line_attacks<S>(slider_captures, cd & 15, occupancy, p);
            if (cd & hopper_dirs_mask) result |= line_attacks<S>(hopper_captures, (cd >> 4) & 15, occupancy, p);
            if (cd & has_leaper) result |= leaper_targets<S>(md, occupancy, p, leap_side);
        }
    });
    return result;
}

inline bitboard capture_targets_64(const board& b, bitboard extra, bitboard piece_mask, int side) {
    return capture_targets<bitboard>(b, extra, piece_mask, side);
}
inline large_bitboard capture_targets_128(const board& b, large_bitboard extra, large_bitboard piece_mask, int side) {
    return capture_targets<large_bitboard>(b, extra, piece_mask, side);
}

// Appends the king-side then the queen-side castling of the castling type
// whose pieces are given, when the tables define it and the squares allow it.
template <class S>
void generate_castling(move_list& list, const board& b, S pieces, int side, S to_mask) {
    const castling_masks<S>& c = castling<S>();
    const S unmoved = slot<S>(b.unmoved_set);
    const S occupancy = slot<S>(b.side_set[0]) | slot<S>(b.side_set[1]);
    for (int kind = 1; kind >= 0; --kind) {
        const S u = c.castle_unmoved_mask[kind][side];
        if (!u || (u & ~unmoved)) continue;
        const int d = castle_king_target[kind][side];
        const int partner_to = kind == 1 ? d - 1 : d + 1;
        const S e = c.castle_empty_mask[kind][side];
        if (e & occupancy) continue;
        // The destinations count for the target mask too: a king and partner
        // that swap squares cross no empty square, and are still no capture.
        if (!((e | single_bit<S>(d) | single_bit<S>(partner_to)) & to_mask)) continue;
        const S safe = c.castle_safe_mask[kind][side];
        if (safe && (capture_targets<S>(b, safe, super_piece_reach<S>(safe), side ^ 1) & safe)) continue;
        const S king_set = pieces & u, partner_set = u & ~pieces & slot<S>(b.side_set[side]);
        if (!king_set || !partner_set) continue;
        const int k = first_square(king_set), r = first_square(partner_set);
        append_move(list, make_castling(b.square_piece[k], side, k, b.square_piece[r], r, d, partner_to));
    }
}

}  // namespace vexlar
