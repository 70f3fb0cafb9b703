#include "search/eval_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "board/attacks.h"
#include "board/game.h"
#include "board/geometry.h"

namespace vexlar {

i32 king_safety_table[65];
i16 piece_square_table[16][2][128];
i32 rank_table[128];
i32 centre_table[128];
i32 second_rank_table[128];
i32 rank_power_table[128];
u8 diagonal_distance_table[128];
i32 centre_distance_table[128];
i32 side_square_map[2][128];
king_zone<bitboard> king_zone_table_64[2][64];
king_zone<large_bitboard> king_zone_table_128[2][128];

namespace {

void build_king_safety_table() {
    // Shifted so that the curve starts at 0 for an unthreatened king.
    constexpr double offset = 16.530505964961584;
    king_safety_table[0] = 0;
    for (int n = 1; n <= 64; ++n)
        king_safety_table[n] = static_cast<i32>(262.5 / (std::exp((n - 18) * -0.15) + 1.0) - offset);
}

void build_geometry_tables() {
    const int w = board_width, h = board_height, m = std::max(w, h);
    const int peak = (m - 1) & ~1;
    // Both parts count against the longer side, so on a board wider than it
    // is tall the rank peak moves forward (ranks 5 and 6 of 10x8); on an odd
    // number of files the bias puts the peak on the middle file.
    const int file_bias = (w & 1) ? 2 : 1;
    for (int a = 0; a < h; ++a) {
        for (int i = 0; i < w; ++i) {
            const int s = a * w + i;
            rank_table[s] = a;
            centre_table[s] = peak - std::abs(2 * a + 1 - m) / 2 - std::abs(2 * i + file_bias - m) / 2;
            second_rank_table[s] = a == 1 && (i < w / 2 || i > w / 2 + 1);
            rank_power_table[s] = static_cast<i32>(std::sqrt(static_cast<double>(9 * a * a * a)));
            diagonal_distance_table[s] = static_cast<u8>(5 * std::abs(a + i - (w - 1)));
            centre_distance_table[s] = std::abs(12 * i + 6 - 6 * w) + std::abs(12 * a + 6 - 6 * h);
            side_square_map[0][s] = s;
            side_square_map[1][s] = (h - 1 - a) * w + i;
        }
    }
}

int chebyshev_distance(int from, int to) {
    const int dr = std::abs((square_coords[from] >> 4) - (square_coords[to] >> 4));
    const int df = std::abs((square_coords[from] & 15) - (square_coords[to] & 15));
    return std::max(dr, df);
}

// zone[side][square]: how close the square is to the royal zone on the
// opponent's half, larger when closer; 0 everywhere without a royal zone.
struct zone_distances {
    i32 zone[2][128] = {};
    large_bitboard half[2] = {};
};

zone_distances build_zone_distances(const game* g, int squares) {
    zone_distances z;
    const piece_set& ps = g->piece_set;
    if (!(g->board.rule_flags & rule_royal_zone) || !g->board.large_board) return z;
    int royal = 0;
    for (int t = 0; t < ps.type_count; ++t) {
        if (ps.piece_flags[t] & flag_royal) {
            royal = t;
            break;
        }
    }
    const large_bitboard zone = ps.confinement_zone[royal].large;
    z.half[0] = zone & upper_half_128;
    z.half[1] = zone & lower_half_128;
    for (int side = 0; side < 2; ++side) {
        int nearest[128];
        int farthest = 0;
        for (int k = 0; k < squares; ++k) {
            int d = 128;
            for_each_square(z.half[side], [&](int target) { d = std::min(d, chebyshev_distance(k, target)); });
            nearest[k] = d;
            farthest = std::max(farthest, d);
        }
        for (int k = 0; k < squares; ++k) z.zone[side][k] = nearest[k] ? farthest - nearest[k] : farthest - 2;
    }
    return z;
}

// The part of a piece's square value that comes from how it moves there on
// a large board: the pull towards the royal zone and the penalty for squares
// with the fewest moves.
u32 large_board_terms(const game* g, const zone_distances& z, int t, int side, int k) {
    const piece_set& ps = g->piece_set;
    const movement_descriptor md = ps.move_descriptor[t];
    u32 v = 0;
    if ((g->board.rule_flags & rule_royal_zone) && (md & has_leaper)) {
        const large_bitboard x = (md & side_dependent) ? aleaper_attacks_128(md, 0, k, side)
                                                       : leaper_attacks_128(md, 0, k);
        v += 2u * static_cast<u32>(popcount(x & z.half[side]));
    }
    if ((md & stepper_index_mask) || (md & side_dependent)) {
        const large_bitboard moves = (md & side_dependent) ? aleaper_attacks_128(md, 0, k, side)
                                                           : stepper_moves_128(md, 0, single_square_128[k]);
        const i64 value = ps.piece_value[t], least = ps.min_mobility[t], most = ps.max_mobility[t];
        i64 penalty = 0;
        if (popcount(moves) == least && most != least) penalty = value * least / (most - least);
        const int rank = square_coords[k] >> 4;
        if (!(moves & (ranks_below_128[rank] | ranks_above_128[rank]))) penalty = value / 2;
        v -= static_cast<u32>(penalty);
    }
    return v;
}

}  // namespace

void init_evaluation_tables(game* g) {
    build_king_safety_table();
    for (int side = 0; side < 2; ++side) {
        if (g->large_board_copy)
            for (int k = 0; k < board_width * board_height; ++k)
                king_zone_table_128[side][k] = king_zone_of(single_bit<large_bitboard>(k), side);
        else
            for (int k = 0; k < 64; ++k) king_zone_table_64[side][k] = king_zone_of(single_bit<bitboard>(k), side);
    }
    build_piece_square_tables(g);
}

void build_piece_square_tables(game* g) {
    build_geometry_tables();
    const bool large = g->board.large_board;
    const int squares = board_width * board_height;
    const zone_distances z = build_zone_distances(g, squares);
    const piece_set& ps = g->piece_set;

    // Sums wrap at 16 bits like the table entries; unsigned arithmetic keeps
    // the wrap defined for any weights a variant file gives.
    for (int t = 0; t < ps.type_count; ++t) {
        const u32 advance = static_cast<u32>(ps.advance_weight[t]);
        const u32 centre = static_cast<u32>(ps.centre_weight[t]);
        const u32 second_rank = static_cast<u32>(ps.second_rank_weight[t]);
        const bool royal = ps.piece_flags[t] & flag_royal;
        const bool slider = ps.move_descriptor[t] & slider_dirs_mask;
        for (int side = 0; side < 2; ++side) {
            for (int k = 0; k < squares; ++k) {
                const int d = side_square_map[side][k];
                u32 v = advance * static_cast<u32>(rank_table[d]) + centre * static_cast<u32>(centre_table[d]) +
                        second_rank * static_cast<u32>(second_rank_table[d]);
                if (t == ps.pawn_type[side]) {
                    // The layouts deduct on opposite squares: inside the rim on
                    // 8x8, on the rim of the larger boards.
                    const bool penalised = large ? has_bit(edge_128, d) : !has_bit(edge_64, d);
                    if (penalised) v -= 15;
                }
                if (!royal) {
                    if (!slider) v += 3u * static_cast<u32>(z.zone[side][k]);
                    if (large) v += large_board_terms(g, z, t, side, k);
                }
                if (side) v = 0u - v;
                piece_square_table[t][side][k] = static_cast<i16>(static_cast<u16>(v));
            }
        }
    }
}

}  // namespace vexlar
