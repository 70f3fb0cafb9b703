/*
 * Builds the square masks, step offsets, coordinates and names that the engine looks up by square.
 * Squares are numbered rank by rank, so square s is on rank s / files and file s % files. The 8x8
 * masks are filled at program start, while the large ones stay zero until init_geometry_128 runs.
 * init_square_names must follow either set-up, since rank_of and file_of read the coordinates it
 * writes.
 */
#include "board/geometry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "board/castling.h"

namespace vexlar {

namespace {

geometry<bitboard> make_geometry_64() {
    geometry<bitboard> g{};
    for (int s = 0; s < 64; ++s) g.single_square[s] = single_bit<bitboard>(s);
    for (int f = 0; f < 8; ++f) g.file_masks[f] = 0x0101010101010101ULL << f;
    for (int r = 0; r < 8; ++r) g.rank_masks[r] = 0xFFULL << (8 * r);
    // The lowest byte is 0xAA, so a1 is dark and b1 light, the same colouring as odd r + f in
    // init_geometry_128.
    g.light_squares = 0x55AA55AA55AA55AAULL;
    g.dark_squares = 0xAA55AA55AA55AA55ULL;
    g.not_file_a = 0xFEFEFEFEFEFEFEFEULL;
    g.not_file_h = 0x7F7F7F7F7F7F7F7FULL;
    g.file_a = 0x0101010101010101ULL;
    g.last_file = 0x8080808080808080ULL;
    g.file_a_full = g.file_a;
    g.edge = 0xFF818181818181FFULL;
    g.board_mask = ~0ULL;
    g.full_board = ~0ULL;
    g.empty = 0;
    for (int s = 0; s < 64; ++s) {
        const int r = s / 8, f = s % 8;
        g.diagonal_masks[r - f + 7] |= single_bit<bitboard>(s);
        g.antidiagonal_masks[r + f] |= single_bit<bitboard>(s);
    }
    g.lower_half = 0x00000000FFFFFFFFULL;
    g.upper_half = 0xFFFFFFFF00000000ULL;
    for (int r = 0; r < 8; ++r) {
        // Shifting by all 64 bits is undefined, so r = 0 here and r = 7 below are handled apart; r
        // = 2 gives ~0 >> 48, the lowest two ranks.
        g.ranks_below[r] = r ? (~0ULL >> (64 - 8 * r)) : 0;
        g.ranks_above[r] = r < 7 ? (~0ULL << (8 * (r + 1))) : 0;
    }
    // In the order of the direction enum. step_set applies the mask first: without it a step east
    // from h4, square 31, would land on a5, square 32.
    const int offsets[8] = {8, 9, 1, -7, -8, -9, -1, 7};
    const bitboard masks[8] = {~0ULL, g.not_file_h, g.not_file_h, g.not_file_h,
                               ~0ULL, g.not_file_a, g.not_file_a, g.not_file_a};
    for (int d = 0; d < 8; ++d) {
        g.direction_offsets[d] = offsets[d];
        g.direction_masks[d] = masks[d];
    }
    return g;
}

char square_name_storage[128][10];

}  // namespace

void write_square_name(char* buffer, int file, int rank_number) {
    // Ranks run from 0 to 16 on every legal board, so the name fits 10 bytes.
    const unsigned rank = static_cast<unsigned>(rank_number) % 100;
    char* p = buffer;
    *p++ = static_cast<char>('a' + (file & 15));
    if (rank >= 10) *p++ = static_cast<char>('0' + rank / 10);
    *p++ = static_cast<char>('0' + rank % 10);
    *p = 0;
}

geometry<bitboard> geo64 = make_geometry_64();
geometry<large_bitboard> geo128{};

int board_width = 8;
int board_height = 8;
u8 square_coords[128];
char* square_names[128];
const char* castling_name_kingside = "O-O";
const char* castling_name_queenside = "O-O-O";
u8 diagonal_number[128];
u8 antidiagonal_number[128];
u16 row_index_mask = 0xFF;

void init_geometry_64() { geo64 = make_geometry_64(); }

void init_geometry_128(int files, int ranks) {
    board_height = ranks;
    board_width = files;
    row_index_mask = static_cast<u16>((1u << files) - 1);

    geometry<large_bitboard>& g = geo128;
    // The loops below only add bits, so the masks of an earlier size must be zeroed first.
    g = geometry<large_bitboard>{};
    clear_large_castling_masks();
    for (int s = 0; s < 128; ++s) g.single_square[s] = single_bit<large_bitboard>(s);

    const int squares = files * ranks;
    // Keeps the diagonal index from going negative: on 10x8 it is 9, so the index runs from 0 at
    // rank 0, file 9 to 16 at rank 7, file 0. init_square_names must use the same base for
    // diagonal_number to match these masks.
    const int diagonal_base = std::max(files, ranks) - 1;
    for (int s = 0; s < squares; ++s) {
        const int r = s / files, f = s % files;
        const large_bitboard bit = single_bit<large_bitboard>(s);
        g.rank_masks[r] |= bit;
        g.file_masks[f] |= bit;
        ((r + f) & 1 ? g.light_squares : g.dark_squares) |= bit;
        if (f == 0) g.file_a |= bit;
        if (f == files - 1) g.last_file |= bit;
        if (r == 0 || r == ranks - 1 || f == 0 || f == files - 1) g.edge |= bit;
        g.board_mask |= bit;
        g.diagonal_masks[diagonal_base + r - f] |= bit;
        g.antidiagonal_masks[r + f] |= bit;
    }
    g.full_board = g.board_mask;
    g.file_a_full = g.file_a;
    g.not_file_a = g.full_board & ~g.file_a;
    g.not_file_h = g.full_board & ~g.last_file;
    // With an odd number of ranks the middle one counts as upper: of 9, ranks 0 to 3 are lower.
    for (int r = 0; r < ranks; ++r) {
        (r < ranks / 2 ? g.lower_half : g.upper_half) |= g.rank_masks[r];
        for (int below = 0; below < r; ++below) g.ranks_below[r] |= g.rank_masks[below];
        for (int above = r + 1; above < ranks; ++above) g.ranks_above[r] |= g.rank_masks[above];
    }
    const int offsets[8] = {files, files + 1, 1, 1 - files, -files, -files - 1, -1, files - 1};
    // The inverted masks also hold bits beyond the board; step_set trims its result to full_board.
    const large_bitboard masks[8] = {g.board_mask, ~g.last_file, ~g.last_file, ~g.last_file,
                                     g.board_mask, ~g.file_a,    ~g.file_a,    ~g.file_a};
    for (int d = 0; d < 8; ++d) {
        g.direction_offsets[d] = offsets[d];
        g.direction_masks[d] = masks[d];
    }
}

int init_square_names(int files, int ranks) {
    std::fill(std::begin(square_names), std::end(square_names), nullptr);
    const int diagonal_base = std::max(files, ranks) - 1;
    for (int r = 0; r < ranks; ++r) {
        for (int f = 0; f < files; ++f) {
            const int s = r * files + f;
            write_square_name(square_name_storage[s], f, r + 1);
            square_names[s] = square_name_storage[s];
            // Four bits each limit ranks and files to 16; square 75 with 10 files is rank 7, file
            // 5, stored as 0x75.
            square_coords[s] = static_cast<u8>(r << 4 | f);
            antidiagonal_number[s] = static_cast<u8>(r + f);
            diagonal_number[s] = static_cast<u8>(diagonal_base + r - f);
        }
    }
    castling_name_kingside = "O-O";
    castling_name_queenside = "O-O-O";
    return files * ranks;
}

}  // namespace vexlar
