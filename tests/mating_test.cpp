/*
 * Checks the analysis that decides which piece types can force mate, alone with their royal or in
 * pairs. Each test builds a game from a fixture, runs the analysis and reads the results from the
 * game's piece set: a flag in piece_flags for single types and the table can_mate_with for pairs.
 * Piece types have to be added and finished before the analysis runs. Other tests check that the
 * board comes out of the analysis unchanged, and that the attack test on the black royal sees
 * lines, blockers and the enemy king.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "analysis_fixtures.h"
#include "board/fen.h"
#include "board/mating.h"

using namespace vexlar;
using namespace vexlar::testing;

namespace {

// Expected can_mate_with of orthodox chess, by the type order of the
// fixture. Knights are the only pair that fails; a pawn or king as the
// first type is only ever marked from the other order.
constexpr u8 orthodox_pairs[7][7] = {
    {0, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 1, 0, 0, 0}, {1, 1, 1, 1, 0, 0, 0}, {1, 1, 1, 1, 0, 0, 0},
};

// Compares the large view of every set even on 8x8 boards, so the half that a small board does not
// use must be unchanged as well.
void expect_same_board(const board& a, const board& b) {
    for (int side = 0; side < 2; ++side) {
        EXPECT_EQ(a.side_set[side].large, b.side_set[side].large);
        EXPECT_EQ(a.material[side], b.material[side]);
        EXPECT_EQ(a.has_castled[side], b.has_castled[side]);
    }
    for (int t = 0; t < 16; ++t) EXPECT_EQ(a.type_set[t].large, b.type_set[t].large) << t;
    EXPECT_EQ(a.royal_set.large, b.royal_set.large);
    EXPECT_EQ(a.unmoved_set.large, b.unmoved_set.large);
    // The whole array is compared, empty squares included, so a piece number left behind on a
    // vacated square counts as a difference.
    EXPECT_EQ(std::memcmp(a.square_piece, b.square_piece, sizeof a.square_piece), 0);
    EXPECT_EQ(std::memcmp(a.holdings, b.holdings, sizeof a.holdings), 0);
    EXPECT_EQ(a.ep_square, b.ep_square);
    EXPECT_EQ(a.ep_victim, b.ep_victim);
    EXPECT_EQ(a.position_key, b.position_key);
    EXPECT_EQ(a.psq_sum, b.psq_sum);
    EXPECT_EQ(a.side_to_move, b.side_to_move);
    EXPECT_EQ(a.in_check, b.in_check);
    EXPECT_EQ(a.rule_flags, b.rule_flags);
}

}  // namespace

TEST(MatingMaterial, OrthodoxSinglePiecesAndPairs) {
    // 10 files by 8 ranks make 80 squares, too many for a 64-bit set, so the second round covers
    // the large board.
    for (const int files : {8, 10}) {
        SCOPED_TRACE(files);
        const game_ptr g = analysed_chess(files, 8);
        const piece_set& ps = g->piece_set;
        // Both sides of the comparison are truth values, so a flag set on a type other than knight
        // or bishop fails just like a missing one.
        for (int t = 0; t < 7; ++t)
            EXPECT_EQ((ps.piece_flags[t] & flag_cannot_mate_alone) != 0, t == knight || t == bishop) << t;
        for (int t1 = 0; t1 < 7; ++t1)
            for (int t2 = 0; t2 < 7; ++t2) EXPECT_EQ(ps.can_mate_with[t1][t2], orthodox_pairs[t1][t2]) << t1 << "," << t2;
    }
}

TEST(MatingMaterial, BoardIsGivenBackUnchanged) {
    const game_ptr g(make_chess_pieces(), destroy_game);
    analyse_piece_types(g.get());
    g->start_fen = "r3k2r/pp1n1ppp/8/2pP4/8/8/PPP2PPP/R3K1NR w KQkq c6 5";
    start_new_game(g.get());
    // The FEN above gives neither pieces in hand nor a side that has castled. With nonzero values
    // here, an analysis that cleared these fields would be noticed.
    g->board.holdings[knight][1] = 2;
    g->board.has_castled[0] = 1;
    // If the set-up had dropped c6, the later comparison of ep_square would only match zero with
    // zero.
    ASSERT_NE(g->board.ep_square, 0);
    // Runs before the copy is taken, so only analyse_mating_material is held to leaving the board
    // alone.
    mark_mate_potential(g.get());
    const board before = g->board;
    analyse_mating_material(g.get());
    expect_same_board(g->board, before);
    // Shows that the analysis did its work: a call that did nothing would also leave the board
    // unchanged.
    EXPECT_EQ(g->piece_set.can_mate_with[bishop][knight], 1);
}

TEST(MatingMaterial, WithoutRoyalTypeNothingIsMarked) {
    const game_ptr g = empty_variant(8, 8);
    add_type(g.get(), "leap (2,1)", nullptr, "N,n");
    add_type(g.get(), "leap (1,1)", nullptr, "F,f");
    finish_types(g.get());
    // Every entry starts as 1, so the zeros expected below must have been written by the calls
    // that follow and cannot be left over from the set-up.
    std::memset(g->piece_set.can_mate_with, 1, sizeof g->piece_set.can_mate_with);
    analyse_piece_types(g.get());
    derive_piece_eval_parameters(g.get());
    const piece_set& ps = g->piece_set;
    // With no royal to mate, no type may be marked as unable to do it.
    for (int t = 0; t < ps.type_count; ++t) EXPECT_EQ(ps.piece_flags[t] & flag_cannot_mate_alone, 0);
    for (const auto& row : ps.can_mate_with)
        for (const u8 entry : row) EXPECT_EQ(entry, 0);
}

TEST(MatingMaterial, SinglePiecesTriedWithTheirRoyal) {
    const game_ptr g = empty_variant(8, 8);
    // A wazir next to the lone king covers its flights only while it hangs;
    // a commoner can stay protected; a promoting ferz is not tried at all.
    const int wazir = add_type(g.get(), "leap (0,1)", nullptr, "W,w");
    const int commoner = add_type(g.get(), "leap (0,1)|(1,1)", nullptr, "C,c");
    const int promoting = add_type(g.get(), "leap (1,1)", nullptr, "M,m", 0, rank_zone(8));
    const int ferz = add_type(g.get(), "leap (1,1)", nullptr, "F,f");
    const int k = add_type(g.get(), "leap (0,1)|(1,1)", nullptr, "K,k", flag_royal);
    analyse_variant(g.get());
    const piece_set& ps = g->piece_set;
    EXPECT_NE(ps.piece_flags[wazir] & flag_cannot_mate_alone, 0);
    EXPECT_EQ(ps.piece_flags[commoner] & flag_cannot_mate_alone, 0);
    // This type leaps exactly like ferz; only the promotion zone parts them, and it alone decides
    // that one is flagged and the other is not.
    EXPECT_EQ(ps.piece_flags[promoting] & flag_cannot_mate_alone, 0);
    EXPECT_NE(ps.piece_flags[ferz] & flag_cannot_mate_alone, 0);
    EXPECT_EQ(ps.piece_flags[k] & flag_cannot_mate_alone, 0);
    EXPECT_EQ(ps.can_mate_with[ferz][promoting], 1);
    // The entry is 1 although the ferz is flagged as unable to mate alone, so the royal's column
    // does not answer the question for a single piece.
    EXPECT_EQ(ps.can_mate_with[ferz][k], 1);
    EXPECT_EQ(ps.can_mate_with[k][k], 0);
}

TEST(MatingMaterial, BlackRoyalAttacked) {
    for (const int files : {8, 10}) {
        SCOPED_TRACE(files);
        const game_ptr g(make_chess_pieces(files, 8), destroy_game);
        board& b = g->board;
        clear_board(b);
        EXPECT_FALSE(is_black_royal_attacked(b));
        put_piece(b, 0, rook, sq("e1"));
        put_piece(b, 1, rook, sq("a8"));
        EXPECT_FALSE(is_black_royal_attacked(b));  // a black piece that is not royal
        put_piece(b, 1, king, sq("e8"));
        EXPECT_TRUE(is_black_royal_attacked(b));
        // The knight closes the e-file between e1 and e8 and does not itself reach e8 from e4, so
        // the attack ends.
        put_piece(b, 0, knight, sq("e4"));
        EXPECT_FALSE(is_black_royal_attacked(b));
        // The file stays closed, so the attack now comes from the white king, which stands
        // diagonally next to e8.
        put_piece(b, 0, king, sq("d7"));
        EXPECT_TRUE(is_black_royal_attacked(b));
    }
}
