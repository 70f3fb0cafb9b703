/*
 * Checks the tables behind sliding and hopping attacks and the reach of the super piece. Some
 * cases are spelled out by hand; the rest compares each lookup with a plain walk over the board,
 * for many sizes and random occupancies. The tables are global and shaped by the latest
 * set_board_size, so a game has to be set up before its lookups are read, and a new one replaces
 * that geometry. Several tests go from one size to another to show that nothing of the earlier
 * board leaks into the next.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "fixtures.h"

using namespace vexlar;
using namespace vexlar::testing;

namespace {

// Positions of a line entry as text, "0 1 2 4" style.
std::string positions(u64 entry) {
    std::string text;
    for (int p = 0; p < 16; ++p) {
        if (!((entry >> p) & 1)) continue;
        if (!text.empty()) text += ' ';
        text += std::to_string(p);
    }
    return text;
}

unsigned occupancy_of(std::initializer_list<int> occupied) {
    unsigned o = 0;
    for (int p : occupied) o |= 1u << p;
    return o;
}

// The squares of one kind along (df, dr) from a square, walked square by
// square on the declared board.
large_bitboard walk(int kind, int files, int ranks, large_bitboard occupancy, int square, int df, int dr) {
    // The first occupied square is judged before screened is set, so a slider counts it as its
    // last square and a hopper does not. A hopper counts from the next square up to and including
    // the second occupied one, where the walk ends. The starting square is never visited, so its
    // own occupancy has no effect.
    large_bitboard result = 0;
    bool screened = false;
    int f = square % files + df, r = square / files + dr;
    for (; f >= 0 && f < files && r >= 0 && r < ranks; f += df, r += dr) {
        const int s = r * files + f;
        const bool occupied = has_bit(occupancy, s);
        const bool counts = kind == slider_attacks    ? !screened
                            : kind == slider_captures ? !screened && occupied
                            : kind == hopper_attacks  ? screened
                                                      : screened && occupied;
        if (counts) result |= single_bit<large_bitboard>(s);
        if (occupied) {
            if (screened) break;
            screened = true;
        }
    }
    return result;
}

large_bitboard walk_line(int kind, int line, int files, int ranks, large_bitboard occupancy, int square) {
    // The order is rank, file, diagonal, antidiagonal. It must agree with the bit 1u << line
    // passed to line_attacks and with the letters "HVDA" in the failure text.
    const int df[4] = {1, 0, 1, -1}, dr[4] = {0, 1, 1, 1};
    return walk(kind, files, ranks, occupancy, square, df[line], dr[line]) |
           walk(kind, files, ranks, occupancy, square, -df[line], -dr[line]);
}

struct board_size {
    int files, ranks;
};

class LinesBySize : public ::testing::TestWithParam<board_size> {
protected:
    // A knight is the only leaper, so the reach is queen lines and knight leaps.
    void SetUp() override {
        // The order matters: the size shapes the tables, the reset clears the movements of an
        // earlier test, and the reach is built last from the leap just parsed.
        g = create_game();
        set_board_size(g, GetParam().files, GetParam().ranks);
        reset_movement_tables();
        parse_leap("leap (2,1)");
        build_super_piece_reach();
    }
    void TearDown() override { destroy_game(g); }
    game* g = nullptr;
};

std::string size_name(const ::testing::TestParamInfo<board_size>& info) {
    // Test names may hold only letters, digits and underscores, hence the "x" in a name such as
    // "10x8".
    return std::to_string(info.param.files) + "x" + std::to_string(info.param.ranks);
}

}  // namespace

TEST(LineTables, EntriesOfPositionThree) {
    struct row {
        std::initializer_list<int> occupied;
        const char* slider_attack;
        const char* slider_capture;
        const char* hopper_attack;
        const char* hopper_capture;
    };
    // With 1 and 6 occupied, a slider on 3 runs over 2 and 4, 5 to both blockers, while a hopper
    // reaches only 0 and 7 behind them and finds nothing to capture. Adding 2 and 5 moves the
    // screens inward, so 1 and 6 become hopper captures. The row with 3 alone shows that the
    // piece's own bit is ignored.
    const row rows[] = {
        {{}, "0 1 2 4 5 6 7", "", "", ""},
        {{1, 6}, "1 2 4 5 6", "1 6", "0 7", ""},
        {{1, 2, 5, 6}, "2 4 5", "2 5", "1 6", "1 6"},
        {{3}, "0 1 2 4 5 6 7", "", "", ""},
        {{0, 7}, "0 1 2 4 5 6 7", "0 7", "", ""},
        {{2, 0}, "2 4 5 6 7", "2", "0 1", "0"},
    };
    // No game is created here, so the line tables have to be filled explicitly before they are
    // read.
    init_attack_tables_64();
    for (const row& r : rows) {
        const unsigned o = occupancy_of(r.occupied);
        SCOPED_TRACE(positions(o));
        EXPECT_EQ(positions(slider_attacks_64[3][o]), r.slider_attack);
        EXPECT_EQ(positions(slider_captures_64[3][o]), r.slider_capture);
        EXPECT_EQ(positions(hopper_attacks_64[3][o]), r.hopper_attack);
        EXPECT_EQ(positions(hopper_captures_64[3][o]), r.hopper_capture);
    }
}

TEST(LineLookups, EightByEightCases) {
    game* g = make_chess_pieces();
    const int a1 = sq("a1"), e4 = sq("e4");
    EXPECT_EQ(names(file_attacks_64(slider_attacks_64, 0, a1)), "a2 a3 a4 a5 a6 a7 a8");
    EXPECT_EQ(names(rank_attacks_64(slider_attacks_64, 0, a1)), "b1 c1 d1 e1 f1 g1 h1");
    // e4 is occupied by the slider itself and must not stop it; g6 ends the line before h7.
    const bitboard occupancy = squares<bitboard>({"g6", "b1", "e4"});
    EXPECT_EQ(names(diagonal_attacks_64(slider_attacks_64, occupancy, e4)), "b1 c2 d3 f5 g6");
    EXPECT_EQ(names(antidiagonal_attacks_64(slider_attacks_64, 0, e4)), "h1 g2 f3 d5 c6 b7 a8");
    EXPECT_EQ(names(diagonal_attacks_64(slider_captures_64, occupancy, e4)), "b1 g6");
    // Below e4 the piece on e2 is the screen and e1 the capture; above, e7 is a screen with
    // nothing behind it.
    EXPECT_EQ(names(file_attacks_64(hopper_captures_64, squares<bitboard>({"e2", "e1", "e7"}), e4)), "e1");
    destroy_game(g);
}

TEST(LineLookups, LargeBoardCases) {
    game* g = make_chess_pieces(16, 8);
    EXPECT_EQ(names(line_attacks<large_bitboard>(slider_attacks, slide_h | slide_v, 0, sq("p8"))),
              "p1 p2 p3 p4 p5 p6 p7 a8 b8 c8 d8 e8 f8 g8 h8 i8 j8 k8 l8 m8 n8 o8");
    destroy_game(g);
    // Nine files need another geometry than sixteen, so the old game goes first and the new one
    // reshapes the tables.
    g = make_chess_pieces(9, 10);
    const large_bitboard diagonals = line_attacks<large_bitboard>(slider_attacks, slide_d | slide_a, 0, sq("e5"));
    EXPECT_EQ(names(diagonals), "a1 i1 b2 h2 c3 g3 d4 f4 d6 f6 c7 g7 b8 h8 a9 i9");
    EXPECT_EQ(names(line_attacks<large_bitboard>(slider_attacks, slide_d | slide_a, 0, sq("e10"))),
              "a6 i6 b7 h7 c8 g8 d9 f9");
    destroy_game(g);
}

// Every lookup of both layouts against a square-by-square walk, on random
// occupancies of every square.
TEST_P(LinesBySize, LookupsMatchAWalkOnTheBoard) {
    const int files = GetParam().files, ranks = GetParam().ranks;
    const bool large = g->board.large_board;
    // The seed depends on the size alone, so a failing occupancy comes back when the test is run
    // again.
    std::mt19937_64 random(files * 100 + ranks);
    for (int s = 0; s < files * ranks; ++s) {
        for (int trial = 0; trial < 24; ++trial) {
            // Joining two random words with "and" leaves about a quarter of the squares occupied,
            // so that lines of some length survive. The first two trials replace this with the
            // empty and the full board.
            large_bitboard occupancy = make_large(random(), random()) & make_large(random(), random());
            if (trial == 0) occupancy = 0;
            if (trial == 1) occupancy = ~large_bitboard{0};
            // Bits outside the declared board are removed, since the walk never sees them and the
            // comparison covers only legal occupancies.
            occupancy &= large ? board_mask_128 : large_bitboard{board_mask_64};
            for (int kind = 0; kind < 4; ++kind) {
                for (int line = 0; line < 4; ++line) {
                    const large_bitboard expected = walk_line(kind, line, files, ranks, occupancy, s);
                    const large_bitboard got =
                        large ? line_attacks<large_bitboard>(kind, 1u << line, occupancy, s)
                              : large_bitboard{line_attacks<bitboard>(kind, 1u << line, low_word(occupancy), s)};
                    ASSERT_EQ(names(got), names(expected))
                        << "square " << square_names[s] << " kind " << kind << " line " << "HVDA"[line]
                        << " occupancy " << names(occupancy);
                }
            }
        }
    }
}

TEST_P(LinesBySize, ReachHoldsQueenAndLeaperSquares) {
    const int files = GetParam().files, ranks = GetParam().ranks;
    // Squares are numbered along the ranks with the declared width: on ten files, square 23 is
    // file 3 and rank 2, which is d3.
    for (int s = 0; s < files * ranks; ++s) {
        large_bitboard expected = 0;
        for (int line = 0; line < 4; ++line) expected |= walk_line(slider_attacks, line, files, ranks, 0, s);
        const int f = s % files, r = s / files;
        const int knight[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
        for (const auto& v : knight) {
            const int tf = f + v[0], tr = r + v[1];
            if (tf >= 0 && tf < files && tr >= 0 && tr < ranks) expected |= single_bit<large_bitboard>(tr * files + tf);
        }
        const large_bitboard got =
            g->board.large_board ? reach_table_128[s] : large_bitboard{reach_table_64[s]};
        ASSERT_EQ(names(got), names(expected)) << square_names[s];
    }
}

// The sizes include the plain 8x8 board, two that fill all 128 bits, and single-rank and
// single-file boards, where some lines have no square at all.
INSTANTIATE_TEST_SUITE_P(Sizes, LinesBySize,
                         ::testing::Values(board_size{8, 8}, board_size{10, 8}, board_size{9, 10},
                                           board_size{16, 8}, board_size{8, 16}, board_size{12, 10},
                                           board_size{11, 11}, board_size{10, 12}, board_size{9, 9},
                                           board_size{4, 4}, board_size{16, 1}, board_size{1, 16}),
                         size_name);

TEST(Reach, ChessCountsAndLargeTablesKeptForSmallVariants) {
    game* g = make_chess_pieces(10, 8);
    ASSERT_TRUE(large_tables_ready);
    destroy_game(g);
    g = make_chess_pieces();
    EXPECT_TRUE(large_tables_ready);
    // From e4 a queen sees 27 squares of the empty board and a knight adds 8.
    EXPECT_EQ(popcount(reach_table_64[sq("e4")]), 35);
    const bitboard a1 = reach_table_64[sq("a1")];
    EXPECT_TRUE(has_bit(a1, sq("b3")) && has_bit(a1, sq("c2")));
    EXPECT_EQ(a1 & rank_masks_64[0], rank_masks_64[0] & ~1ULL);
    EXPECT_EQ(a1 & file_masks_64[0], file_masks_64[0] & ~1ULL);
    EXPECT_EQ(a1 & diagonal_masks_64[7], diagonal_masks_64[7] & ~1ULL);
    destroy_game(g);
}

// The large tables of a board narrower than eight files stay allocated; an
// 8x8 set-up afterwards must not read them for its own squares.
TEST(Reach, SmallSetUpAfterANarrowLargeBoard) {
    game* g = make_chess_pieces(7, 10);
    destroy_game(g);
    g = make_chess_pieces();
    // The corner has 21 queen squares and 2 knight leaps; entries left from the seven-file board
    // would change that sum.
    EXPECT_EQ(popcount(reach_table_64[sq("h8")]), 23);
    EXPECT_EQ(popcount(reach_table_64[sq("e4")]), 35);
    destroy_game(g);
}

TEST(Reach, WholeBoardUntilTheSetUpEnds) {
    game* g = create_game();
    set_board_size(g, 10, 8);
    // Until build_super_piece_reach runs, each square reaches the whole board, so a lookup made
    // too early can only include too much, never miss an attacker.
    for (int s = 0; s < 80; ++s) ASSERT_EQ(reach_table_128[s], board_mask_128);
    // Resizing the same game must fill the table of the other layout anew, not leave entries from
    // an earlier set-up.
    set_board_size(g, 8, 8);
    for (int s = 0; s < 64; ++s) ASSERT_EQ(reach_table_64[s], ~0ULL);
    destroy_game(g);
}

TEST(Reach, UnionOverSquares) {
    game* g = make_chess_pieces(10, 8);
    const large_bitboard two = squares<large_bitboard>({"a1", "j8"});
    EXPECT_EQ(super_piece_reach_128(two), reach_table_128[sq("a1")] | reach_table_128[sq("j8")]);
    // No squares give an empty union, not the whole board.
    EXPECT_EQ(super_piece_reach_128(0), 0);
    destroy_game(g);
}
