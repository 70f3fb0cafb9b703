// Board geometry of the live variant: masks, per-square coordinates, step
// directions and square names. Exactly one board size exists at a time;
// set_board_size rebuilds it at every variant set-up.
#pragma once

#include "board/bitboard.h"

namespace vexlar {

enum direction : int { dir_n, dir_ne, dir_e, dir_se, dir_s, dir_sw, dir_w, dir_nw };

// The masks of one layout. The small layout always describes the full 8x8
// board; the large layout the declared files x ranks.
template <class S>
struct geometry {
    S single_square[128];
    S board_mask;   // board squares less the excluded ones
    S full_board;   // every square of the declared board; steps are trimmed to it
    S empty;
    S rank_masks[16];
    S file_masks[16];
    S light_squares;
    S dark_squares;
    S file_a;
    S last_file;
    S file_a_full;  // file a never narrowed by excluded squares: the lookups' multiplier
    S not_file_a;
    S not_file_h;
    S edge;
    S diagonal_masks[32];
    S antidiagonal_masks[32];
    S lower_half;
    S upper_half;
    S ranks_below[16];
    S ranks_above[16];
    int direction_offsets[8];
    S direction_masks[8];
};

extern geometry<bitboard> geo64;
extern geometry<large_bitboard> geo128;

template <class S>
inline geometry<S>& geo() {
    if constexpr (is_large_v<S>) return geo128;
    else return geo64;
}

// Values common to both layouts.
extern int board_width;
extern int board_height;
extern u8 square_coords[128];        // rank << 4 | file
extern char* square_names[128];      // writable 10-byte buffers; null off the board
extern const char* castling_name_kingside;
extern const char* castling_name_queenside;
extern u8 diagonal_number[128];
extern u8 antidiagonal_number[128];
extern u16 row_index_mask;

inline int rank_of(int square) { return square_coords[square] >> 4; }
inline int file_of(int square) { return square_coords[square] & 15; }

// The names the rest of the engine uses for the individual tables.
inline bitboard (&single_square_64)[128] = geo64.single_square;
inline bitboard (&file_masks_64)[16] = geo64.file_masks;
inline bitboard (&rank_masks_64)[16] = geo64.rank_masks;
inline bitboard& light_squares_64 = geo64.light_squares;
inline bitboard& dark_squares_64 = geo64.dark_squares;
inline bitboard& not_file_a_64 = geo64.not_file_a;
inline bitboard& not_file_h_64 = geo64.not_file_h;
inline bitboard& edge_64 = geo64.edge;
inline bitboard& board_mask_64 = geo64.board_mask;
inline bitboard& empty_64 = geo64.empty;
inline bitboard (&diagonal_masks_64)[32] = geo64.diagonal_masks;
inline bitboard (&antidiagonal_masks_64)[32] = geo64.antidiagonal_masks;
inline int (&direction_offsets_64)[8] = geo64.direction_offsets;
inline bitboard (&direction_masks_64)[8] = geo64.direction_masks;

inline large_bitboard (&single_square_128)[128] = geo128.single_square;
inline large_bitboard& board_mask_128 = geo128.board_mask;
inline large_bitboard& empty_128 = geo128.empty;
inline large_bitboard (&rank_masks_128)[16] = geo128.rank_masks;
inline large_bitboard (&file_masks_128)[16] = geo128.file_masks;
inline large_bitboard& light_squares_128 = geo128.light_squares;
inline large_bitboard& dark_squares_128 = geo128.dark_squares;
inline large_bitboard& file_a_128 = geo128.file_a;
inline large_bitboard& last_file_128 = geo128.last_file;
inline large_bitboard& edge_128 = geo128.edge;
inline large_bitboard (&diagonal_masks_128)[32] = geo128.diagonal_masks;
inline large_bitboard (&antidiagonal_masks_128)[32] = geo128.antidiagonal_masks;
inline large_bitboard& lower_half_128 = geo128.lower_half;
inline large_bitboard& upper_half_128 = geo128.upper_half;
inline large_bitboard (&ranks_below_128)[16] = geo128.ranks_below;
inline large_bitboard (&ranks_above_128)[16] = geo128.ranks_above;
inline int (&direction_offsets_128)[8] = geo128.direction_offsets;
inline large_bitboard (&direction_masks_128)[8] = geo128.direction_masks;

void init_geometry_64();
void init_geometry_128(int files, int ranks);
int init_square_names(int files, int ranks);
// Writes "%c%d" of the file letter and the rank number into a name buffer.
void write_square_name(char* buffer, int file, int rank_number);

// One step of every square of the set in a direction; squares that would
// wrap around an edge or leave the board are dropped.
template <class S>
inline S step_set(S set, int dir) {
    const geometry<S>& g = geo<S>();
    set &= g.direction_masks[dir];
    const int offset = g.direction_offsets[dir];
    S moved = offset >= 0 ? set << offset : set >> -offset;
    if constexpr (is_large_v<S>) moved &= g.full_board;
    return moved;
}

}  // namespace vexlar
