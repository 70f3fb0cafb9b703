// Line attack tables (sliders and hoppers) for both layouts, the super-piece
// reach, and the leaper and stepper operations on movement descriptors.
#pragma once

#include <vector>

#include "board/bitboard.h"
#include "board/geometry.h"
#include "board/movement.h"

namespace vexlar {

// The four kinds of line table.
enum line_kind : int { slider_attacks = 0, slider_captures = 1, hopper_attacks = 2, hopper_captures = 3 };

// Small layout: [kind][position][occupancy], entries hold positions 0-7.
extern u64 line_tables_64[4][8][256];
inline u64 (&slider_attacks_64)[8][256] = line_tables_64[slider_attacks];
inline u64 (&slider_captures_64)[8][256] = line_tables_64[slider_captures];
inline u64 (&hopper_attacks_64)[8][256] = line_tables_64[hopper_attacks];
inline u64 (&hopper_captures_64)[8][256] = line_tables_64[hopper_captures];

// Large layout: one table per line position, indexed by the occupancy of the
// line. Row groups hold entries on the first rank, column groups on file a.
struct line_group {
    std::vector<large_bitboard> entries;
    int occupancy_bits = 0;
    const large_bitboard* operator[](int position) const {
        return entries.data() + (static_cast<std::size_t>(position) << occupancy_bits);
    }
};
extern line_group row_groups_128[4];
extern line_group column_groups_128[4];
inline line_group& row_slider_attacks_128 = row_groups_128[slider_attacks];
inline line_group& row_slider_captures_128 = row_groups_128[slider_captures];
inline line_group& row_hopper_attacks_128 = row_groups_128[hopper_attacks];
inline line_group& row_hopper_captures_128 = row_groups_128[hopper_captures];
inline line_group& column_slider_attacks_128 = column_groups_128[slider_attacks];
inline line_group& column_slider_captures_128 = column_groups_128[slider_captures];
inline line_group& column_hopper_attacks_128 = column_groups_128[hopper_attacks];
inline line_group& column_hopper_captures_128 = column_groups_128[hopper_captures];

extern bool large_tables_ready;

// The file occupancy of the large board is gathered in bands of at most as
// many ranks as there are files: one multiply stacks such a band onto its
// top rank without any two partial products meeting.
struct column_band {
    int shift_in;   // first rank of the band times the files
    int shift_out;  // top rank of the band times the files
    unsigned mask;  // the band's ranks as bits
    int first_rank;
    bool narrow;    // a later band that fits one word: a 64-bit product gives its bits
    large_bitboard multiplier;
};
extern column_band column_bands[16];
extern int column_band_count;

extern bitboard reach_table_64[64];
extern large_bitboard reach_table_128[128];
// The queen lines through each square on the empty board; built with the reach.
extern bitboard queen_lines_64[64];
extern large_bitboard queen_lines_128[128];

template <class S>
inline const S* queen_lines() {
    if constexpr (is_large_v<S>) return queen_lines_128;
    else return queen_lines_64;
}
// The same per line direction (H, V, D, A): every lookup along a direction
// from a square stays inside its line.
extern bitboard direction_lines_64[4][64];
extern large_bitboard direction_lines_128[4][128];

template <class S>
inline const S* direction_lines(int direction) {
    if constexpr (is_large_v<S>) return direction_lines_128[direction];
    else return direction_lines_64[direction];
}

// The directions among the given ones (bits as in line_attacks) whose line
// through the square holds one of the pieces: a lookup along the others
// cannot find any of them.
template <class S>
inline u32 directions_towards(u32 dirs, S pieces, int square) {
    u32 towards = 0;
    for (u32 d = dirs; d; d &= d - 1)
        if (pieces & direction_lines<S>(std::countr_zero(d))[square]) towards |= d & -d;
    return towards;
}

void init_attack_tables_64();
void init_attack_tables_128();
void build_super_piece_reach();

// --- small-layout lookups --------------------------------------------------

inline bitboard rank_attacks_64(const u64 (&table)[8][256], bitboard occupancy, int square) {
    const int r = square >> 3, f = square & 7;
    return table[f][(occupancy >> (8 * r)) & 255] << (8 * r);
}

inline bitboard file_attacks_64(const u64 (&table)[8][256], bitboard occupancy, int square) {
    constexpr u64 file_a = 0x0101010101010101ULL, file_h = 0x8080808080808080ULL, diag = 0x8040201008040201ULL;
    const int r = square >> 3, f = square & 7;
    const u64 o = (((occupancy >> f) & file_a) * diag) >> 56;
    return ((table[7 - r][o] * diag) & file_h) >> (7 - f);
}

inline bitboard diagonal_attacks_64(const u64 (&table)[8][256], bitboard occupancy, int square) {
    constexpr u64 file_a = 0x0101010101010101ULL;
    const int r = square >> 3, f = square & 7;
    const u64 m = diagonal_masks_64[r - f + 7];
    const u64 o = ((occupancy & m) * file_a) >> 56;
    return (table[f][o] * file_a) & m;
}

inline bitboard antidiagonal_attacks_64(const u64 (&table)[8][256], bitboard occupancy, int square) {
    constexpr u64 file_a = 0x0101010101010101ULL;
    const int r = square >> 3, f = square & 7;
    const u64 m = antidiagonal_masks_64[r + f];
    const u64 o = ((occupancy & m) * file_a) >> 56;
    return (table[f][o] * file_a) & m;
}

// --- large-layout lookups --------------------------------------------------

inline large_bitboard rank_attacks_128(const line_group& group, large_bitboard occupancy, int square) {
    const int r = rank_of(square), f = file_of(square);
    const int shift = r * board_width;
    return group[f][static_cast<unsigned>(occupancy >> shift) & row_index_mask] << shift;
}

inline unsigned gather_file_occupancy(large_bitboard occupancy, int file) {
    const large_bitboard column = (occupancy >> file) & geo128.file_a_full;
    const column_band& first = column_bands[0];
    unsigned o = static_cast<unsigned>((column * first.multiplier) >> first.shift_out) & first.mask;
    for (int i = 1; i < column_band_count; ++i) {
        const column_band& band = column_bands[i];
        const large_bitboard part = column >> band.shift_in;
        const unsigned bits = band.narrow
                                  ? static_cast<unsigned>((low_word(part) * low_word(band.multiplier)) >> band.shift_out)
                                  : static_cast<unsigned>((part * band.multiplier) >> band.shift_out);
        o |= (bits & band.mask) << band.first_rank;
    }
    return o;
}

inline large_bitboard file_attacks_128(const line_group& group, large_bitboard occupancy, int square) {
    const int r = rank_of(square), f = file_of(square);
    return group[r][gather_file_occupancy(occupancy, f)] << f;
}

inline large_bitboard diagonal_line_128(const line_group& group, large_bitboard occupancy, int square,
                                        large_bitboard m) {
    const int f = file_of(square);
    const large_bitboard file_a = geo128.file_a_full;
    const unsigned o = static_cast<unsigned>(((occupancy & m) * file_a) >> ((board_height - 1) * board_width)) &
                       row_index_mask;
    return (group[f][o] * file_a) & m;
}

inline large_bitboard diagonal_attacks_128(const line_group& group, large_bitboard occupancy, int square) {
    return diagonal_line_128(group, occupancy, square, diagonal_masks_128[diagonal_number[square]]);
}

inline large_bitboard antidiagonal_attacks_128(const line_group& group, large_bitboard occupancy, int square) {
    return diagonal_line_128(group, occupancy, square, antidiagonal_masks_128[antidiagonal_number[square]]);
}

// --- one algorithm for both layouts ---------------------------------------

// The union of the lines of the given direction bits (H, V, D, A in bits
// 0-3) through the square, from the table of the given kind.
template <class S>
inline S line_attacks(int kind, u32 dirs, S occupancy, int square) {
    S result = 0;
    if constexpr (is_large_v<S>) {
        if (dirs & 1) result |= rank_attacks_128(row_groups_128[kind], occupancy, square);
        if (dirs & 2) result |= file_attacks_128(column_groups_128[kind], occupancy, square);
        if (dirs & 4) result |= diagonal_attacks_128(row_groups_128[kind], occupancy, square);
        if (dirs & 8) result |= antidiagonal_attacks_128(row_groups_128[kind], occupancy, square);
    } else {
        const auto& table = line_tables_64[kind];
        if (dirs & 1) result |= rank_attacks_64(table, occupancy, square);
        if (dirs & 2) result |= file_attacks_64(table, occupancy, square);
        if (dirs & 4) result |= diagonal_attacks_64(table, occupancy, square);
        if (dirs & 8) result |= antidiagonal_attacks_64(table, occupancy, square);
    }
    return result;
}

template <class S>
inline const S* reach_table() {
    if constexpr (is_large_v<S>) return reach_table_128;
    else return reach_table_64;
}

template <class S>
inline S super_piece_reach(S squares) {
    const S* reach = reach_table<S>();
    S result = 0;
    while (squares) result |= reach[pop_first_square(squares)];
    return result;
}

inline large_bitboard super_piece_reach_128(large_bitboard squares) { return super_piece_reach(squares); }

// --- leapers ---------------------------------------------------------------

// Leaper targets of a descriptor from a square: the first leg from the given
// side's table set, second legs from every empty first-leg square, then the
// mask. Occupancy is not subtracted.
template <class S>
inline S leaper_targets(movement_descriptor d, S occupancy, int square, int side) {
    S targets = leaper_table<S>(side, leaper_index(d))[square];
    if (d & has_second_leg) {
        const S* second = leaper_table<S>(0, second_leg_index(d));
        S via = targets & ~occupancy;
        while (via) targets |= second[pop_first_square(via)];
    }
    if (d & has_mask) targets &= leaper_table<S>(0, mask_index(d))[square];
    return targets;
}

inline bitboard leaper_attacks_64(movement_descriptor d, bitboard occupancy, int square) {
    return leaper_targets<bitboard>(d, occupancy, square, 0);
}
inline large_bitboard leaper_attacks_128(movement_descriptor d, large_bitboard occupancy, int square) {
    return leaper_targets<large_bitboard>(d, occupancy, square, 0);
}
inline bitboard aleaper_attacks_64(movement_descriptor d, bitboard occupancy, int square, int side) {
    return leaper_targets<bitboard>(d, occupancy, square, side);
}
inline large_bitboard aleaper_attacks_128(movement_descriptor d, large_bitboard occupancy, int square, int side) {
    return leaper_targets<large_bitboard>(d, occupancy, square, side);
}

// --- steppers --------------------------------------------------------------

// Squares exactly n steps away along each direction, every square passed
// and reached empty.
template <class S>
inline S stepper_moves(movement_descriptor d, S occupancy, S origins) {
    const stepper_pattern p = stepper_patterns[stepper_index(d)];
    if (!stepper_index(d)) return 0;
    const S empty = ~occupancy;
    S result = 0;
    for_each_step(p, [&](int dir, int n) {
        S x = origins;
        while (n--) x = step_set(x, dir) & empty;
        result |= x;
    });
    return result;
}

// Every square 1 to n steps away, up to and including the first occupied one.
template <class S>
inline S stepper_attacks(movement_descriptor d, S occupancy, S origins) {
    const stepper_pattern p = stepper_patterns[stepper_index(d)];
    if (!stepper_index(d)) return 0;
    const S empty = ~occupancy;
    S result = 0;
    for_each_step(p, [&](int dir, int n) {
        S x = origins;
        while (n--) {
            x = step_set(x, dir);
            result |= x;
            x &= empty;
        }
    });
    return result;
}

// Every empty square along each present direction, up to the first occupied one.
template <class S>
inline S stepper_slides(movement_descriptor d, S occupancy, S origins) {
    const stepper_pattern p = stepper_patterns[stepper_index(d)];
    if (!stepper_index(d)) return 0;
    const S empty = ~occupancy;
    S result = 0;
    for_each_step(p, [&](int dir, int) {
        S x = origins;
        for (int i = 0; i < board_height; ++i) {
            x = step_set(x, dir) & empty;
            result |= x;
        }
    });
    return result;
}

// The same from one square: the first step is a table lookup, and only the
// directions of two or more steps walk on.
template <class S>
inline S stepper_attacks_from(int index, S occupancy, int square) {
    S result = stepper_forward<S>(index)[square];
    if (const unsigned long_dirs = stepper_long_dirs[index]) {
        const S empty = ~occupancy;
        const stepper_pattern p = stepper_patterns[index];
        for (unsigned dirs = long_dirs; dirs; dirs &= dirs - 1) {
            const int dir = std::countr_zero(dirs);
            S x = step_set(single_bit<S>(square), dir) & empty;
            for (int n = step_count(p, dir); --n > 0 && x;) {
                x = step_set(x, dir);
                result |= x;
                x &= empty;
            }
        }
    }
    return result;
}

inline bitboard stepper_moves_64(movement_descriptor d, bitboard occ, bitboard origins) { return stepper_moves(d, occ, origins); }
inline large_bitboard stepper_moves_128(movement_descriptor d, large_bitboard occ, large_bitboard origins) { return stepper_moves(d, occ, origins); }
inline bitboard stepper_attacks_64(movement_descriptor d, bitboard occ, bitboard origins) { return stepper_attacks(d, occ, origins); }
inline large_bitboard stepper_attacks_128(movement_descriptor d, large_bitboard occ, large_bitboard origins) { return stepper_attacks(d, occ, origins); }
inline bitboard stepper_slides_64(movement_descriptor d, bitboard occ, bitboard origins) { return stepper_slides(d, occ, origins); }
inline large_bitboard stepper_slides_128(movement_descriptor d, large_bitboard occ, large_bitboard origins) { return stepper_slides(d, occ, origins); }

}  // namespace vexlar
