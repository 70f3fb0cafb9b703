/*
 * Precomputes what a slider or hopper sees along one line for a given position and occupancy, so
 * that the header's lookups need no walking. line_entries walks a single line, and the two init
 * functions store its results for the 8x8 and the large layout. build_super_piece_reach then runs
 * those lookups on an empty board, so the line tables and the leaper tables must be filled first.
 * Until it runs, the init functions leave the whole board as the reach of a square.
 */
#include "board/attacks.h"

#include <algorithm>

namespace vexlar {

u64 line_tables_64[4][8][256];
line_group row_groups_128[4];
line_group column_groups_128[4];
bool large_tables_ready = false;
column_band column_bands[16];
int column_band_count = 0;
bitboard reach_table_64[64];
large_bitboard reach_table_128[128];
bitboard queen_lines_64[64];
large_bitboard queen_lines_128[128];
bitboard direction_lines_64[4][64];
large_bitboard direction_lines_128[4][128];

namespace {

// The four kinds for one position of a line of n positions and one
// occupancy, as bits 0 .. n-1.
void line_entries(int n, int p, unsigned occupancy, u64 out[4]) {
    for (int k = 0; k < 4; ++k) out[k] = 0;
    // The walk goes outwards from p, whose own bit is not read. With n = 8, p = 2 and positions 4
    // and 6 occupied, slider attacks are 0, 1, 3, 4 and the slider capture is 4; beyond that
    // screen, hopper attacks are 5, 6 and the hopper capture is 6. Position 7 is not reached.
    for (int dir = -1; dir <= 1; dir += 2) {
        bool screened = false;
        for (int q = p + dir; q >= 0 && q < n; q += dir) {
            const bool occupied = (occupancy >> q) & 1;
            const u64 bit = 1ULL << q;
            if (!screened) {
                out[slider_attacks] |= bit;
                if (occupied) {
                    out[slider_captures] |= bit;
                    screened = true;
                }
            } else {
                out[hopper_attacks] |= bit;
                if (occupied) {
                    out[hopper_captures] |= bit;
                    break;
                }
            }
        }
    }
}

}  // namespace

void init_attack_tables_64() {
    for (int p = 0; p < 8; ++p) {
        for (unsigned o = 0; o < 256; ++o) {
            u64 e[4];
            line_entries(8, p, o, e);
            for (int k = 0; k < 4; ++k) line_tables_64[k][p][o] = e[k];
        }
    }
    std::fill(std::begin(reach_table_64), std::end(reach_table_64), board_mask_64);
}

void init_attack_tables_128() {
    const int w = board_width, h = board_height;
    for (int k = 0; k < 4; ++k) {
        row_groups_128[k].occupancy_bits = w;
        // A position owns a block of 2^w entries, and assign also clears what an earlier board
        // size left.
        row_groups_128[k].entries.assign(static_cast<std::size_t>(w) << w, 0);
        column_groups_128[k].occupancy_bits = h;
        column_groups_128[k].entries.assign(static_cast<std::size_t>(h) << h, 0);
    }
    large_tables_ready = true;
    for (int p = 0; p < w; ++p) {
        for (unsigned o = 0; o < (1u << w); ++o) {
            u64 e[4];
            line_entries(w, p, o, e);
            for (int k = 0; k < 4; ++k) row_groups_128[k].entries[(static_cast<std::size_t>(p) << w) + o] = e[k];
        }
    }
    for (int p = 0; p < h; ++p) {
        for (unsigned o = 0; o < (1u << h); ++o) {
            u64 e[4];
            line_entries(h, p, o, e);
            for (int k = 0; k < 4; ++k) {
                large_bitboard column = 0;
                // Position q goes to square q*w, so file_attacks_128 needs only a shift by the
                // file.
                for (int q = 0; q < h; ++q)
                    if ((e[k] >> q) & 1) column |= single_bit<large_bitboard>(q * w);
                column_groups_128[k].entries[(static_cast<std::size_t>(p) << h) + o] = column;
            }
        }
    }
    // In a band of n <= W ranks, bit i*W lands on square (n-1)*W + i under
    // the band's product; the ranks above the band fall beyond its top rank.
    column_band_count = 0;
    // With w = 10 and h = 12 the second band starts at rank 10 with 2 ranks: shift_in 100,
    // shift_out 10, mask 3, multiplier bits 10 and 1. Its rank bits 0 and 10 then land on bits 10
    // and 11 of the product, within one word.
    for (int first = 0; first < h; first += w) {
        column_band& band = column_bands[column_band_count++];
        const int ranks = std::min(w, h - first);
        band.first_rank = first;
        band.shift_in = first * w;
        band.shift_out = (ranks - 1) * w;
        band.mask = (1u << ranks) - 1;
        band.narrow = ranks * w <= 64;
        band.multiplier = 0;
        for (int j = 0; j < ranks; ++j) band.multiplier |= single_bit<large_bitboard>((ranks - 1 - j) * w + j);
    }
    std::fill(std::begin(reach_table_128), std::end(reach_table_128), large_bitboard{0});
    for (int s = 0; s < w * h; ++s) reach_table_128[s] = board_mask_128;
}

void build_super_piece_reach() {
    for (int s = 0; s < 64; ++s) {
        // Occupancy 0 lets the lines run to the board edge, so blockers can only shorten them.
        bitboard reach = line_attacks<bitboard>(slider_attacks, 15, 0, s);
        queen_lines_64[s] = reach;
        for (int d = 0; d < 4; ++d) direction_lines_64[d][s] = line_attacks<bitboard>(slider_attacks, 1u << d, 0, s);
        for (int t = 0; t < leaper_count; ++t) reach |= leaper_tables_64[0][t][s];
        reach_table_64[s] = reach & board_mask_64;
    }
    // The large groups of an earlier large set-up stay allocated for its size,
    // which may be narrower than an 8x8 board: read them only while they
    // belong to the live board.
    if (!large_tables_ready || row_groups_128[0].occupancy_bits != board_width ||
        column_groups_128[0].occupancy_bits != board_height)
        return;
    const int squares = board_width * board_height;
    for (int s = 0; s < squares; ++s) {
        large_bitboard reach = line_attacks<large_bitboard>(slider_attacks, 15, 0, s);
        queen_lines_128[s] = reach;
        for (int d = 0; d < 4; ++d)
            direction_lines_128[d][s] = line_attacks<large_bitboard>(slider_attacks, 1u << d, 0, s);
        for (int t = 0; t < leaper_count; ++t) reach |= leaper_tables_128[0][t][s];
        reach_table_128[s] = reach & board_mask_128;
    }
}

}  // namespace vexlar
