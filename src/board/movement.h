// Movement descriptions ("leap (2,1)", "slide (H,V)", "step 2N", ...)
// compiled into 32-bit movement descriptors, and the process-wide leaper
// tables and stepper patterns they refer to.
#pragma once

#include <bit>

#include "board/bitboard.h"

namespace vexlar {

using movement_descriptor = u32;

inline constexpr u32 slider_dirs_mask = 0x0000000Fu;
inline constexpr u32 hopper_dirs_mask = 0x000000F0u;
inline constexpr u32 stepper_index_mask = 0x00000F00u;
inline constexpr u32 slide_h = 0x1, slide_v = 0x2, slide_d = 0x4, slide_a = 0x8;
inline constexpr u32 hop_h = 0x10, hop_v = 0x20, hop_d = 0x40, hop_a = 0x80;
inline constexpr u32 has_leaper = 1u << 28;
inline constexpr u32 has_second_leg = 1u << 29;
inline constexpr u32 has_mask = 1u << 30;
inline constexpr u32 side_dependent = 1u << 31;
inline constexpr u32 leaper_part_mask = 0xFFFF0000u;

inline int stepper_index(movement_descriptor d) { return (d >> 8) & 15; }
inline int leaper_index(movement_descriptor d) { return (d >> 16) & 15; }
inline int second_leg_index(movement_descriptor d) { return (d >> 20) & 15; }
inline int mask_index(movement_descriptor d) { return (d >> 24) & 15; }

// A stepper pattern holds eight 3-bit step counts, N, NE, E, SE, S, SW, W, NW
// from bit 0.
using stepper_pattern = u32;
inline int step_count(stepper_pattern p, int dir) { return (p >> (3 * dir)) & 7; }

// Calls f(dir, count) for every direction with a nonzero count, in
// direction order; the empty directions cost nothing.
template <class F>
inline void for_each_step(stepper_pattern p, F&& f) {
    while (p) {
        const int dir = std::countr_zero(p) / 3;
        f(dir, step_count(p, dir));
        p &= ~(7u << (3 * dir));
    }
}

extern stepper_pattern stepper_patterns[16];
extern int next_stepper_index;

// Per pattern and square, the squares from which one step of the pattern
// lands on the square and the squares one step reaches from it (occupancy
// cannot matter for a single step), and the directions whose count is 2 or
// more, which need a walk.
extern bitboard stepper_reverse_64[16][64];
extern large_bitboard stepper_reverse_128[16][128];
extern bitboard stepper_forward_64[16][64];
extern large_bitboard stepper_forward_128[16][128];
extern u8 stepper_long_dirs[16];

template <class S>
inline const S* stepper_reverse(int index) {
    if constexpr (is_large_v<S>) return stepper_reverse_128[index];
    else return stepper_reverse_64[index];
}

template <class S>
inline const S* stepper_forward(int index) {
    if constexpr (is_large_v<S>) return stepper_forward_128[index];
    else return stepper_forward_64[index];
}

// leaper tables [side][table][square]; side 1 holds black's mirror image of
// the side-dependent tables only.
extern bitboard leaper_tables_64[2][16][64];
extern large_bitboard leaper_tables_128[2][16][128];
extern u8 leaper_vectors[16];
// The table holds, with every target, the reversed leap too: a piece reaches
// the square exactly when the square's entry holds the piece.
extern bool leaper_reversible[16];
extern int leaper_count;

template <class S>
inline const S* leaper_table(int side, int table) {
    if constexpr (is_large_v<S>) return leaper_tables_128[side][table];
    else return leaper_tables_64[side][table];
}

void reset_movement_tables();
movement_descriptor parse_movement(const char* text);
movement_descriptor parse_slide_hop(const char* text);
movement_descriptor parse_step(const char* text);
movement_descriptor parse_leap(const char* text);
movement_descriptor clone_masked_leaper_table_64(movement_descriptor d, bitboard zone);
movement_descriptor clone_masked_leaper_table_128(movement_descriptor d, large_bitboard zone);
void define_castling(int side, int king_square, int king_destination, int partner_square);

}  // namespace vexlar
