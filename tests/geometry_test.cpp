/*
 * Checks the square numbers, names and bit masks that set_board_size works out for a board shape.
 * Squares are counted along the ranks from a1, rank * files + file, and the other figures follow
 * from that. The tables are shared by the whole process and describe the size set last, so each
 * test sets its own size first. The plain tests compare hand-worked numbers; the parameterised
 * ones recompute each square from its coordinates on ten shapes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "fixtures.h"

using namespace vexlar;
using namespace vexlar::testing;

namespace {

struct board_size {
    int files, ranks;
};

// Every board shape the layouts treat differently: the 8x8 small layout,
// wide and tall large boards, odd rank counts and the 128-square limit.
const board_size sizes[] = {{8, 8}, {10, 8}, {9, 10}, {16, 8}, {8, 16}, {12, 10}, {10, 9}, {11, 11}, {9, 8}, {8, 9}};

// Sizes the board without start_new_game, because set_board_size alone fills the tables read here.
class GeometryBySize : public ::testing::TestWithParam<board_size> {
protected:
    void SetUp() override {
        g = create_game();
        set_board_size(g, GetParam().files, GetParam().ranks);
    }
    void TearDown() override { destroy_game(g); }
    game* g = nullptr;
};

// Square set of the board on the 128-bit layout, by coordinates.
large_bitboard coordinate_square(int file, int rank, int files, int ranks) {
    // Off the board gives the empty set, which is the expected result of a step over an edge.
    if (file < 0 || file >= files || rank < 0 || rank >= ranks) return 0;
    return single_bit<large_bitboard>(rank * files + file);
}

// GoogleTest accepts only letters, digits and underscores in these names, hence a form such as
// 10x8.
std::string size_name(const ::testing::TestParamInfo<board_size>& info) {
    return std::to_string(info.param.files) + "x" + std::to_string(info.param.ranks);
}

}  // namespace

TEST(Geometry, EightByEightCoordinatesAndNames) {
    game* g = make_chess_pieces();
    // Counting from 0, e4 is rank 3, file 4: square 3 * 8 + 4 = 28, coordinates 0x34, diagonal 7 +
    // 3 - 4 = 6, antidiagonal 3 + 4 = 7.
    EXPECT_EQ(sq("e4"), 28);
    EXPECT_EQ(square_coords[28], 0x34);
    EXPECT_EQ(diagonal_number[28], 6);
    EXPECT_EQ(antidiagonal_number[28], 7);
    EXPECT_STREQ(square_names[63], "h8");
    EXPECT_STREQ(square_names[0], "a1");
    EXPECT_EQ(g->board.large_board, 0);
    destroy_game(g);
}

TEST(Geometry, NineByTenXiangqiBoard) {
    game* g = create_game();
    set_board_size(g, 9, 10);
    EXPECT_EQ(init_square_names(9, 10), 90);
    EXPECT_EQ(g->board.large_board, 1);
    EXPECT_EQ(g->large_board_copy, 1);
    EXPECT_EQ(row_index_mask, 0x1FF);
    EXPECT_STREQ(square_names[89], "i10");
    EXPECT_EQ(square_names[90], nullptr);
    // Diagonals are 9 + rank - file, from 9 + 0 - 8 = 1 on i1 to 9 + 9 - 0 = 18 on a10.
    // Antidiagonals are rank + file, from 0 to 9 + 8 = 17.
    const auto [dmin, dmax] = std::minmax_element(diagonal_number, diagonal_number + 90);
    EXPECT_EQ(*dmin, 1);
    EXPECT_EQ(*dmax, 18);
    const auto [amin, amax] = std::minmax_element(antidiagonal_number, antidiagonal_number + 90);
    EXPECT_EQ(*amin, 0);
    EXPECT_EQ(*amax, 17);
    large_bitboard lower = 0;
    for (int r = 0; r < 5; ++r) lower |= rank_masks_128[r];
    EXPECT_EQ(lower_half_128, lower);
    EXPECT_EQ(upper_half_128, board_mask_128 & ~lower);
    destroy_game(g);
}

TEST(Geometry, SixteenFilesFillAllSquares) {
    game* g = create_game();
    set_board_size(g, 16, 8);
    EXPECT_EQ(row_index_mask, 0xFFFF);
    EXPECT_STREQ(square_names[127], "p8");
    // 16 * 8 = 128 squares use up the whole type, with no bit left over.
    EXPECT_EQ(board_mask_128, ~large_bitboard{0});
    destroy_game(g);
}

TEST(Geometry, OddRankCountPutsMiddleRankInUpperHalf) {
    game* g = create_game();
    set_board_size(g, 10, 9);
    EXPECT_EQ(lower_half_128, rank_masks_128[0] | rank_masks_128[1] | rank_masks_128[2] | rank_masks_128[3]);
    EXPECT_TRUE((upper_half_128 & rank_masks_128[4]) == rank_masks_128[4]);
    // Nine ranks halve to 4 below, which leaves 5 ranks of 10 squares above.
    EXPECT_EQ(popcount(upper_half_128), 50);
    destroy_game(g);
}

TEST(Geometry, TenByEightEdgeAndNothingBeyondTheBoard) {
    game* g = create_game();
    set_board_size(g, 10, 8);
    // Two ranks of 10 and two files of 8 share four corners: 20 + 16 - 4 = 32.
    EXPECT_EQ(popcount(edge_128), 32);
    const large_bitboard beyond = ~large_bitboard{0} << 80;
    const large_bitboard* singles[] = {&board_mask_128, &edge_128, &light_squares_128, &dark_squares_128,
                                       &file_a_128,     &last_file_128, &lower_half_128, &upper_half_128};
    for (const large_bitboard* set : singles) EXPECT_EQ(*set & beyond, 0) << names(*set);
    // Runs past the 8 ranks and 10 files in use, so spare entries may not hold stray bits either.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(rank_masks_128[i] & beyond, 0);
        EXPECT_EQ(file_masks_128[i] & beyond, 0);
        EXPECT_EQ(ranks_below_128[i] & beyond, 0);
        EXPECT_EQ(ranks_above_128[i] & beyond, 0);
    }
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(diagonal_masks_128[i] & beyond, 0);
        EXPECT_EQ(antidiagonal_masks_128[i] & beyond, 0);
    }
    destroy_game(g);
}

TEST(Geometry, LargeThenSmallSetUpDropsTheLargeNames) {
    game* g = create_game();
    set_board_size(g, 10, 10);
    ASSERT_STREQ(square_names[99], "j10");
    set_board_size(g, 8, 8);
    // The 10x10 board had named squares up to 99; a stale name would pass for a square of the
    // small board.
    for (int s = 64; s < 128; ++s) EXPECT_EQ(square_names[s], nullptr) << s;
    EXPECT_STREQ(square_names[9], "b2");
    // The buffers are the front end's to rewrite in place.
    std::snprintf(square_names[9], 10, "%c%d", 'b', 1);
    EXPECT_STREQ(square_names[9], "b1");
    set_board_size(g, 8, 8);
    EXPECT_STREQ(square_names[9], "b2");
    destroy_game(g);
}

// Every mask of the layout against the square's own coordinates.
template <class S>
void expect_masks_agree(int files, int ranks) {
    const geometry<S>& m = geo<S>();
    // The offset keeps diagonal numbers from going negative: on 16x8, p1 gets 15 + 0 - 15 = 0. The
    // highest here is a16 on 8x16 with 15 + 15 - 0 = 30.
    const int top = std::max(files, ranks) - 1;
    for (int s = 0; s < files * ranks; ++s) {
        const int r = s / files, f = s % files;
        SCOPED_TRACE(square_names[s]);
        ASSERT_EQ(square_coords[s], r << 4 | f);
        EXPECT_EQ(rank_of(s), r);
        EXPECT_EQ(file_of(s), f);
        EXPECT_EQ(diagonal_number[s], top + r - f);
        EXPECT_EQ(antidiagonal_number[s], r + f);
        EXPECT_TRUE(has_bit(m.rank_masks[r], s));
        EXPECT_TRUE(has_bit(m.file_masks[f], s));
        EXPECT_TRUE(has_bit(m.diagonal_masks[diagonal_number[s]], s));
        EXPECT_TRUE(has_bit(m.antidiagonal_masks[antidiagonal_number[s]], s));
        // a1 has the sum 0 and is dark, so even sums are dark.
        EXPECT_EQ(has_bit(m.dark_squares, s), (r + f) % 2 == 0);
        EXPECT_EQ(has_bit(m.light_squares, s), (r + f) % 2 == 1);
        EXPECT_EQ(has_bit(m.edge, s), r == 0 || f == 0 || r == ranks - 1 || f == files - 1);
        EXPECT_EQ(has_bit(m.lower_half, s), r < ranks / 2);
        EXPECT_EQ(has_bit(m.upper_half, s), r >= ranks / 2);
        for (int q = 0; q < ranks; ++q) {
            EXPECT_EQ(has_bit(m.ranks_below[q], s), r < q);
            EXPECT_EQ(has_bit(m.ranks_above[q], s), r > q);
        }
    }
    EXPECT_EQ(popcount(m.board_mask), files * ranks);
    EXPECT_EQ(m.file_a, m.file_masks[0]);
    EXPECT_EQ(m.last_file, m.file_masks[files - 1]);
}

TEST_P(GeometryBySize, MasksAgreeWithCoordinates) {
    // The layout is known only at run time but the mask type is a template argument, so both
    // versions are compiled and one is picked here.
    if (g->board.large_board) expect_masks_agree<large_bitboard>(GetParam().files, GetParam().ranks);
    else expect_masks_agree<bitboard>(GetParam().files, GetParam().ranks);
}

// A step of a set moves each square by its vector, never wrapping round an
// edge and never leaving the board.
TEST_P(GeometryBySize, StepsNeverWrap) {
    const int files = GetParam().files, ranks = GetParam().ranks;
    // Direction 0 goes up one rank, and each further one turns 45 degrees clockwise.
    const int df[8] = {0, 1, 1, 1, 0, -1, -1, -1}, dr[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    for (int s = 0; s < files * ranks; ++s) {
        const int r = s / files, f = s % files;
        for (int dir = 0; dir < 8; ++dir) {
            // On 10x8, square 9 is j1. Direction 2 leads to file 10, so the result must be empty,
            // where adding 1 to the number would land on square 10, a2.
            const large_bitboard expected = coordinate_square(f + df[dir], r + dr[dir], files, ranks);
            if (g->board.large_board) {
                EXPECT_EQ(step_set(single_bit<large_bitboard>(s), dir), expected) << s << " dir " << dir;
            } else {
                // The expected set is built in 128 bits; all small-board squares lie in its low
                // word.
                EXPECT_EQ(step_set(single_bit<bitboard>(s), dir), low_word(expected)) << s << " dir " << dir;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, GeometryBySize, ::testing::ValuesIn(sizes), size_name);
