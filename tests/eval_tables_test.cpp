#include <gtest/gtest.h>

#include <memory>

#include "fixtures.h"
#include "search/eval_tables.h"

using namespace vexlar;
using namespace vexlar::testing;

namespace {

struct game_deleter {
    void operator()(game* g) const { destroy_game(g); }
};
using game_ptr = std::unique_ptr<game, game_deleter>;

constexpr int knight = 0, rook = 2, king = 4, white_pawn = 5, black_pawn = 6;

// The chess pieces with only the inputs a test names: every weight starts
// at 0, the pawn types are the two pawns.
game_ptr bare_chess(int files, int ranks) {
    game_ptr g(make_chess_pieces(files, ranks));
    g->piece_set.pawn_type[0] = white_pawn;
    g->piece_set.pawn_type[1] = black_pawn;
    return g;
}

int psq(int type, int colour, const char* square) { return piece_square_table[type][colour][sq(square)]; }

}  // namespace

TEST(EvalTables, KingSafetyCurve) {
    game_ptr g = bare_chess(8, 8);
    king_safety_table[0] = 99;
    init_evaluation_tables(g.get());
    EXPECT_EQ(king_safety_table[0], 0);
    EXPECT_EQ(king_safety_table[1], 2);
    EXPECT_EQ(king_safety_table[10], 44);
    EXPECT_EQ(king_safety_table[18], 114);
    EXPECT_EQ(king_safety_table[30], 208);
    EXPECT_EQ(king_safety_table[40], 236);
    for (int n = 56; n <= 64; ++n) EXPECT_EQ(king_safety_table[n], 245) << n;
    for (int n = 1; n <= 64; ++n) EXPECT_GE(king_safety_table[n], king_safety_table[n - 1]) << n;
}

TEST(EvalTables, CentreTable) {
    struct case_ {
        int files, ranks;
        const char* square;
        int centre;
    };
    const case_ cases[] = {
        {8, 8, "a1", 0},   {8, 8, "h8", 0},   {8, 8, "d4", 6},  {8, 8, "e5", 6},  {8, 8, "c3", 4},
        {8, 8, "b7", 2},   {8, 8, "e2", 4},
        // Ten files by eight ranks: the longer side decides the peak.
        {10, 8, "a1", 0},  {10, 8, "e1", 4},  {10, 8, "f1", 4}, {10, 8, "j1", 0}, {10, 8, "a8", 2},
        {10, 8, "e8", 6},  {10, 8, "e5", 8},  {10, 8, "f6", 8}, {10, 8, "e4", 7},
        // Nine files by ten ranks: symmetric around the e-file.
        {9, 10, "e5", 8},  {9, 10, "e6", 8},  {9, 10, "d5", 7}, {9, 10, "f5", 7}, {9, 10, "a1", 0},
        {9, 10, "i10", 0}, {9, 10, "e1", 4},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.files << "x" << c.ranks << " " << c.square);
        game_ptr g = bare_chess(c.files, c.ranks);
        init_evaluation_tables(g.get());
        EXPECT_EQ(centre_table[sq(c.square)], c.centre);
    }
}

TEST(EvalTables, RankTables) {
    game_ptr g = bare_chess(8, 16);
    init_evaluation_tables(g.get());
    const int power[16] = {0, 3, 8, 15, 24, 33, 44, 55, 67, 81, 94, 109, 124, 140, 157, 174};
    for (int a = 0; a < 16; ++a) {
        EXPECT_EQ(rank_table[a * 8 + 3], a);
        EXPECT_EQ(rank_power_table[a * 8 + 3], power[a]) << a;
    }

    g = bare_chess(8, 8);
    init_evaluation_tables(g.get());
    const int second_rank[8] = {1, 1, 1, 1, 0, 0, 1, 1};
    for (int s = 0; s < 64; ++s) EXPECT_EQ(second_rank_table[s], s / 8 == 1 ? second_rank[s % 8] : 0) << s;

    g = bare_chess(10, 8);
    init_evaluation_tables(g.get());
    const int second_rank_10[10] = {1, 1, 1, 1, 1, 0, 0, 1, 1, 1};
    for (int f = 0; f < 10; ++f) EXPECT_EQ(second_rank_table[10 + f], second_rank_10[f]) << f;
}

TEST(EvalTables, DistanceTablesAndMirror) {
    game_ptr g = bare_chess(8, 8);
    init_evaluation_tables(g.get());
    for (const char* s : {"h1", "a8", "d5", "e4"}) EXPECT_EQ(diagonal_distance_table[sq(s)], 0) << s;
    EXPECT_EQ(diagonal_distance_table[sq("a1")], 35);
    EXPECT_EQ(diagonal_distance_table[sq("h8")], 35);
    EXPECT_EQ(diagonal_distance_table[sq("e5")], 5);
    for (const char* s : {"d4", "e4", "d5", "e5"}) EXPECT_EQ(centre_distance_table[sq(s)], 12) << s;
    for (const char* s : {"a1", "h1", "a8", "h8"}) EXPECT_EQ(centre_distance_table[sq(s)], 84) << s;
    EXPECT_EQ(side_square_map[0][sq("e2")], sq("e2"));
    EXPECT_EQ(side_square_map[1][sq("e2")], sq("e7"));

    g = bare_chess(10, 8);
    init_evaluation_tables(g.get());
    EXPECT_EQ(diagonal_distance_table[sq("j1")], 0);
    EXPECT_EQ(diagonal_distance_table[sq("a1")], 45);
    EXPECT_EQ(centre_distance_table[sq("e4")], 12);
    EXPECT_EQ(centre_distance_table[sq("a1")], 54 + 42);
    EXPECT_EQ(side_square_map[1][sq("c2")], sq("c7"));
    EXPECT_EQ(side_square_map[1][sq("j8")], sq("j1"));
}

TEST(EvalTables, OrthodoxPieceSquareValues) {
    game_ptr g = bare_chess(8, 8);
    set_piece_square_weights(g.get(), "N", 1, 0, 3);
    set_piece_square_weights(g.get(), "P", 1, 8, 2);
    set_piece_square_weights(g.get(), "p", 1, 8, 2);
    // Mobility figures and a royal zone only count on the large layout.
    for (int t : {white_pawn, black_pawn}) {
        g->piece_set.min_mobility[t] = 1;
        g->piece_set.max_mobility[t] = 5;
    }
    g->board.rule_flags |= rule_royal_zone;
    g->piece_set.confinement_zone[king].small = 0x3C3C3C3C3C3C3C3CULL;
    init_evaluation_tables(g.get());

    EXPECT_EQ(psq(knight, 0, "e4"), 21);
    EXPECT_EQ(psq(knight, 1, "e5"), -21);
    EXPECT_EQ(psq(knight, 0, "a1"), 0);
    EXPECT_EQ(psq(white_pawn, 0, "d2"), 2);
    EXPECT_EQ(psq(white_pawn, 0, "e2"), -6);
    EXPECT_EQ(psq(white_pawn, 0, "a2"), 11);
    EXPECT_EQ(psq(black_pawn, 1, "d7"), -2);
    EXPECT_EQ(psq(black_pawn, 1, "a7"), -11);
    // A white pawn type seen as black is no pawn of black's: no deduction.
    EXPECT_EQ(psq(white_pawn, 1, "d7"), -17);
    for (int side = 0; side < 2; ++side)
        for (int s = 0; s < 64; ++s) {
            EXPECT_EQ(piece_square_table[king][side][s], 0);
            EXPECT_EQ(piece_square_table[rook][side][s], 0);
        }
}

TEST(EvalTables, LargeBoardPawnRimAndMobility) {
    game_ptr g = bare_chess(10, 8);
    // A pawn square with the fewest moves loses value * min / (max - min);
    // one with no move off its rank loses half the value instead.
    for (int t : {white_pawn, black_pawn}) {
        g->piece_set.min_mobility[t] = 1;
        g->piece_set.max_mobility[t] = 5;
    }
    init_evaluation_tables(g.get());
    EXPECT_EQ(psq(white_pawn, 0, "e4"), -25);
    EXPECT_EQ(psq(white_pawn, 0, "a4"), -15 - 25);
    EXPECT_EQ(psq(white_pawn, 0, "j5"), -15 - 25);
    EXPECT_EQ(psq(white_pawn, 0, "e1"), -15 - 25);
    EXPECT_EQ(psq(white_pawn, 0, "e8"), -15 - 50);
    EXPECT_EQ(psq(black_pawn, 1, "e5"), 25);
    EXPECT_EQ(psq(black_pawn, 1, "e1"), 15 + 50);
    EXPECT_EQ(psq(black_pawn, 1, "e8"), 15 + 25);

    // Equal figures give no mobility term; the rim deduction stays.
    g->piece_set.max_mobility[white_pawn] = 1;
    g->piece_set.advance_weight[white_pawn] = 2;
    init_evaluation_tables(g.get());
    EXPECT_EQ(psq(white_pawn, 0, "e4"), 2 * 3);
    EXPECT_EQ(psq(white_pawn, 0, "a4"), 2 * 3 - 15);
}

TEST(EvalTables, RoyalZoneTerms) {
    // Nine files by ten ranks with the king confined to a palace at each end.
    game_ptr g = bare_chess(9, 10);
    large_bitboard palaces = 0;
    for (int f = 3; f <= 5; ++f)
        for (int a : {0, 1, 2, 7, 8, 9}) palaces |= single_bit<large_bitboard>(a * 9 + f);
    g->piece_set.confinement_zone[king].large = palaces;
    const auto build = [&](bool zone_rule) {
        if (zone_rule) g->board.rule_flags |= rule_royal_zone;
        else g->board.rule_flags &= ~rule_royal_zone;
        init_evaluation_tables(g.get());
    };

    build(true);
    // White measures against the far palace: its farthest square is 7 away.
    // e5 is 3 away (7 - 3 = 4, three times); e7 is 1 away and leaps into the
    // palace on d9 and f9 (two each); inside the palace a square scores 7 - 2.
    EXPECT_EQ(psq(knight, 0, "e5"), 3 * 4);
    EXPECT_EQ(psq(knight, 0, "e7"), 3 * 6 + 2 * 2);
    EXPECT_EQ(psq(knight, 0, "e9"), 3 * 5);
    EXPECT_EQ(psq(knight, 0, "a1"), 0);
    EXPECT_EQ(psq(knight, 1, "e4"), -(3 * 6 + 2 * 2));
    EXPECT_EQ(psq(knight, 1, "e2"), -3 * 5);
    EXPECT_EQ(psq(knight, 1, "e9"), -3 * 1);
    // Sliders and royal pieces get no zone term.
    EXPECT_EQ(psq(rook, 0, "e7"), 0);
    for (int side = 0; side < 2; ++side)
        for (int s = 0; s < 90; ++s) EXPECT_EQ(piece_square_table[king][side][s], 0);

    build(false);
    EXPECT_EQ(psq(knight, 0, "e7"), 0);
    EXPECT_EQ(psq(knight, 1, "e4"), 0);
}
