/*
 * Checks what the piece type analysis stores in piece_set: mobility figures and scores, evaluation
 * weights, flags, pawn types and the square sets for attacks, passers and promotion. Orthodox
 * chess supplies known figures, while small variants built from movement texts isolate one rule at
 * a time. Those variants go through a fixed order: empty_variant, add_type for each type, values
 * and rule flags if wanted, then analyse_variant, after which the results are read by the index
 * that add_type returned. Passing false to analyse_variant leaves out the evaluation parameters,
 * so such tests read only what the measurements fill in.
 */
#include <gtest/gtest.h>

#include <vector>

#include "analysis_fixtures.h"
#include "board/analysis.h"

using namespace vexlar;
using namespace vexlar::testing;

namespace {

// Fits the 8x8 tests only; those on wider boards read the large member of the slot directly.
bitboard set64(const set_slot& s) { return s.small; }

// The tests ask for one entry more than the greatest mobility, to show that the table is zero
// beyond it.
std::vector<int> scores(const piece_set& ps, int t, int count) {
    return std::vector<int>(ps.mobility_score[t], ps.mobility_score[t] + count);
}

}  // namespace

// The means are truncated, not rounded: a bishop's 560 attacks over 64 squares are 8.75 and count
// as 8, a queen's 1456 are 22.75 and count as 22. Only the bishop, bound to one square colour,
// earns the pair bonus.
TEST(PieceTypeAnalysis, OrthodoxMobilityWeightsAndFlags) {
    const game_ptr g = analysed_chess();
    const piece_set& ps = g->piece_set;
    struct row {
        int type, fewest, most, mean, attack_weight;
        bool pair_bonus;
    };
    const row rows[] = {
        {knight, 2, 8, 5, 8, false}, {bishop, 7, 13, 8, 8, true}, {rook, 14, 14, 14, 12, false},
        {queen, 21, 27, 22, 24, false}, {king, 3, 8, 6, 8, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(ps.piece_name[r.type]);
        EXPECT_EQ(ps.min_mobility[r.type], r.fewest);
        EXPECT_EQ(ps.max_mobility[r.type], r.most);
        EXPECT_EQ(ps.mean_mobility[r.type], r.mean);
        EXPECT_EQ(ps.king_attack_weight[r.type], r.attack_weight);
        EXPECT_EQ((ps.piece_flags[r.type] & flag_pair_bonus) != 0, r.pair_bonus);
        EXPECT_EQ(ps.piece_flags[r.type] & flag_no_return, 0);
    }
    for (const int pawn : {white_pawn, black_pawn}) {
        EXPECT_EQ(ps.king_attack_weight[pawn], 1);
        EXPECT_NE(ps.piece_flags[pawn] & flag_no_return, 0);
        EXPECT_EQ(ps.piece_flags[pawn] & flag_pair_bonus, 0);
    }
    EXPECT_EQ(ps.pawn_type[0], white_pawn);
    EXPECT_EQ(ps.pawn_type[1], black_pawn);
    EXPECT_EQ(ps.pawn_direction_count[0], 1);
    EXPECT_EQ(ps.pawn_direction_count[1], 1);
}

TEST(PieceTypeAnalysis, MobilityScoresFollowTheLogisticCurve) {
    const game_ptr g = analysed_chess();
    const piece_set& ps = g->piece_set;
    // The zero of the curve lies at the knight's fewest targets, 2, and its last score at the
    // most, 8; entry 9 is beyond the range.
    EXPECT_EQ(scores(ps, knight, 10), (std::vector<int>{-10, -5, 0, 5, 10, 15, 20, 25, 29, 0}));
    // Every rook square attacks 14, so the curve runs from its midpoint.
    const std::vector<int> rook_scores = scores(ps, rook, 16);
    EXPECT_EQ(rook_scores[0], 0);
    EXPECT_EQ(rook_scores[14], 10);
    EXPECT_EQ(rook_scores[15], 0);
    // Whole numbers that rise by 10 over 14 steps must repeat at least four times, so neighbours
    // may be equal but must not fall.
    for (int n = 1; n <= 14; ++n) EXPECT_GE(rook_scores[n], rook_scores[n - 1]) << n;
    EXPECT_EQ(scores(ps, king, 9), std::vector<int>(9, 0));  // royal types get no scores
}

TEST(PieceTypeAnalysis, TypeThatAttacksNothingScoresMinus127) {
    const game_ptr g = empty_variant(8, 8);
    // The text "none" is not the same as nullptr: nullptr would make add_type reuse the leap as
    // the capture, and the type would measure like a knight.
    const int t = add_type(g.get(), "leap (2,1)", "none", "N,n");
    analyse_variant(g.get());
    const piece_set& ps = g->piece_set;
    EXPECT_EQ(ps.mean_mobility[t], 0);
    EXPECT_EQ(ps.max_mobility[t], 0);
    EXPECT_EQ(scores(ps, t, 2), (std::vector<int>{-127, 0}));
}

TEST(PieceTypeAnalysis, PieceSquareWeightsAndPromotionGain) {
    const game_ptr g = analysed_chess();
    const piece_set& ps = g->piece_set;
    struct row {
        int type, advance, second_rank, centre, gain;
    };
    // White and black pawns share their figures, so advance and second rank have to be measured
    // from each side's own end of the board.
    const row rows[] = {
        {knight, 1, 0, 3, 0}, {bishop, 1, 0, 2, 0}, {rook, 1, 0, 0, 0},     {queen, 1, 0, 2, 0},
        {king, 0, 0, 0, 0},   {white_pawn, 1, 8, 2, 128},                  {black_pawn, 1, 8, 2, 128},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(ps.piece_name[r.type]);
        EXPECT_EQ(ps.advance_weight[r.type], r.advance);
        EXPECT_EQ(ps.second_rank_weight[r.type], r.second_rank);
        EXPECT_EQ(ps.centre_weight[r.type], r.centre);
        EXPECT_EQ(ps.promotion_gain[r.type], r.gain);
    }

    // With a confined royal, leapers are kept nearer home and off the centre.
    const game_ptr confined(make_chess_pieces(), destroy_game);
    // The flag must be set before the analysis runs, as the weights are derived from it. Against
    // the unconfined rows above, the knight goes from 1 to 2 in advance and from 3 to 1 in centre,
    // while the queen's advance stays 1.
    set_rule_flags(confined.get(), rule_royal_zone);
    analyse_piece_types(confined.get());
    derive_piece_eval_parameters(confined.get());
    EXPECT_EQ(confined->piece_set.advance_weight[knight], 2);
    EXPECT_EQ(confined->piece_set.centre_weight[knight], 1);
    EXPECT_EQ(confined->piece_set.advance_weight[queen], 1);
}

// The negative value of F tests the signs: compared as unsigned, -50 would outrank 500. A type
// that can promote only to F gains nothing, not a negative amount, and with both choices open the
// 500 of R decides.
TEST(PieceTypeAnalysis, PromotionGainTakesTheBestSignedChoice) {
    const game_ptr g = empty_variant(8, 8);
    const int weak = add_type(g.get(), "leap (1,1)", nullptr, "F,f");
    const int rook_like = add_type(g.get(), "slide (H,V)", nullptr, "R,r");
    const int to_weak = add_type(g.get(), "leap (0,1)", nullptr, "W,w", 0, 0, "F");
    const int to_both = add_type(g.get(), "leap (0,2)", nullptr, "D,d", 0, 0, "FR");
    // Values have to be in place before analyse_variant, which sorts the types by value and then
    // derives the gains.
    set_piece_value(g.get(), "F", -50);
    set_piece_value(g.get(), "R", 500);
    analyse_variant(g.get());
    const piece_set& ps = g->piece_set;
    EXPECT_EQ(ps.promotion_gain[weak], 0);
    EXPECT_EQ(ps.promotion_gain[rook_like], 0);
    EXPECT_EQ(ps.promotion_gain[to_weak], 0);
    EXPECT_EQ(ps.promotion_gain[to_both], 67);  // 500 * 128 / 950, truncated
}

TEST(PieceTypeAnalysis, AttackFromHoldsTheAttackersSquares) {
    const game_ptr g = analysed_chess();
    const piece_set& ps = g->piece_set;
    EXPECT_EQ(set64(ps.attack_from[knight][sq("a1")]), squares_of<bitboard>("b3 c2"));
    // The masks count from zero, so file 4 is the e-file and rank 3 is the fourth rank; the rook's
    // own square is taken out.
    EXPECT_EQ(set64(ps.attack_from[rook][sq("e4")]),
              (file_masks_64[4] | rank_masks_64[3]) & ~single_bit<bitboard>(sq("e4")));
    // Pawns attack forward only, so the squares they attack from lie behind.
    EXPECT_EQ(set64(ps.attack_from[white_pawn][sq("e4")]), squares_of<bitboard>("d3 f3"));
    EXPECT_EQ(set64(ps.attack_from[black_pawn][sq("e4")]), squares_of<bitboard>("d5 f5"));
}

TEST(PieceTypeAnalysis, PawnStepSpanAndPasserMasks) {
    const game_ptr g = analysed_chess();
    const piece_set& ps = g->piece_set;
    // The step set holds the single step only: the double step from e2 to e4 has no place in it.
    EXPECT_EQ(set64(ps.pawn_step[0][sq("e2")]), squares_of<bitboard>("e3"));
    EXPECT_EQ(set64(ps.pawn_span[0][sq("e2")]), squares_of<bitboard>("e3 e4 e5 e6 e7 e8"));
    EXPECT_EQ(set64(ps.pawn_span[1][sq("e7")]), squares_of<bitboard>("e6 e5 e4 e3 e2 e1"));
    // A black pawn on d5 or f5 can no longer stop a white pawn on e4.
    EXPECT_EQ(set64(ps.passer_mask[0][sq("e4")]), squares_of<bitboard>("e5 e6 e7 e8 d6 d7 d8 f6 f7 f8"));
    EXPECT_EQ(set64(ps.passer_mask[1][sq("d5")]), squares_of<bitboard>("d4 d3 d2 d1 c3 c2 c1 e3 e2 e1"));
    // An edge pawn has one neighbouring file, and nothing may wrap round to the h-file.
    EXPECT_EQ(set64(ps.passer_mask[0][sq("a2")]), squares_of<bitboard>("a3 a4 a5 a6 a7 a8 b4 b5 b6 b7 b8"));
    // One-rank promotion zones leave nothing optional.
    EXPECT_EQ(set64(ps.optional_promotion_zone[white_pawn]), 0u);
    EXPECT_EQ(set64(ps.optional_promotion_zone[black_pawn]), 0u);
}

TEST(PieceTypeAnalysis, ThreeRankPromotionZoneIsOptionalOnItsFirstTwoRanks) {
    const game_ptr g = empty_variant(8, 8);
    add_type(g.get(), "leap (2,1)", nullptr, "N,n");
    const large_bitboard white_zone = rank_zone(6) | rank_zone(7) | rank_zone(8);
    const large_bitboard black_zone = rank_zone(1) | rank_zone(2) | rank_zone(3);
    const int wp = add_type(g.get(), "step N", "step NE, NW", "P", 0, white_zone, "N");
    const int bp = add_type(g.get(), "step S", "step SE, SW", ",p", 0, black_zone, "N");
    analyse_variant(g.get(), false);
    // The last rank of each zone is left out: a pawn there has no step left, so staying a pawn is
    // not offered. White keeps ranks 6 and 7 of its three, black ranks 2 and 3.
    EXPECT_EQ(set64(g->piece_set.optional_promotion_zone[wp]), low_word(rank_zone(6) | rank_zone(7)));
    EXPECT_EQ(set64(g->piece_set.optional_promotion_zone[bp]), low_word(rank_zone(2) | rank_zone(3)));
}

// A type is marked no-return as soon as one of its steps cannot be undone, so "step N, E" counts
// although "step E, W" does not. The northward or southward trend then picks the side. Both sides
// own the piece "X,x", yet only one pawn_type entry is filled and the other stays -1.
TEST(PieceTypeAnalysis, OneWayStepperBecomesThePawnOfItsDirection) {
    struct row {
        const char* move;
        bool no_return;
        int side;  // -1: no pawn type
    };
    const row rows[] = {
        {"step N", true, 0},     {"step S", true, 1},      {"step N, S", false, -1},  {"step N, E", true, 0},
        {"step S, W", true, 1},  {"step NE, NW", true, 0}, {"step E, W", false, -1},
        {"step N, NE, E, SE, S, SW, W, NW", false, -1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.move);
        const game_ptr g = empty_variant(8, 8);
        const int t = add_type(g.get(), r.move, nullptr, "X,x");
        analyse_variant(g.get(), false);
        const piece_set& ps = g->piece_set;
        EXPECT_EQ((ps.piece_flags[t] & flag_no_return) != 0, r.no_return);
        EXPECT_EQ(ps.pawn_type[0], r.side == 0 ? t : -1);
        EXPECT_EQ(ps.pawn_type[1], r.side == 1 ? t : -1);
        // Without pawns on both sides there are no passer masks.
        EXPECT_EQ(set64(ps.passer_mask[0][sq("e4")]), 0u);
    }
}

TEST(PieceTypeAnalysis, StepsAreReversedByTheirOppositeOrTheirReturnPair) {
    // Chosen so that a wrong return pair for any direction changes at least
    // one verdict.
    struct row {
        const char* move;
        bool no_return;
    };
    // A step is undone by its opposite or by the two neighbours of that opposite. In the first row
    // N and S cancel, NE is undone by S with W, SE by N with W, and W by NE with SE, so the type
    // can return. In "step N, NE, S, W" the first three are undone too, but W finds neither E nor
    // SE, and that one failure sets the flag.
    const row rows[] = {
        {"step N, NE, SE, S, W", false}, {"step N, E, SE, SW, NW", false}, {"step NE, E, S, SW, NW", false},
        {"step N, NE, SE, SW, W", false}, {"step NE, E, S, W, NW", false}, {"step N, E, SE, SW, W", false},
        {"step N, E, S, SW, NW", false}, {"step NE, SE, S, W, NW", false}, {"step N, NE, S", true},
        {"step N, SE, S", true},          {"step N, NE, SW", true},         {"step NE, E, SW", true},
        {"step N, S, SW", true},          {"step NE, S, SW", true},         {"step NE, E, W", true},
        {"step E, SE, W", true},          {"step N, E, SE, W", true},       {"step N, NE, S, W", true},
        {"step N, SE, S, W", true},       {"step E, SW, W", true},          {"step E, SE, NW", true},
        {"step N, S, NW", true},          {"step SE, S, NW", true},         {"step NE, E, SW, NW", true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.move);
        const game_ptr g = empty_variant(8, 8);
        const int t = add_type(g.get(), r.move, nullptr, "X,x");
        analyse_variant(g.get(), false);
        EXPECT_EQ((g->piece_set.piece_flags[t] & flag_no_return) != 0, r.no_return);
    }
}

TEST(PieceTypeAnalysis, BerolinaPawnIsPassedOnlyNearPromotion) {
    const game_ptr g = empty_variant(8, 8);
    add_type(g.get(), "leap (2,1)", nullptr, "N,n");
    const int wp = add_type(g.get(), "step NE, NW", "step N", "P", 0, rank_zone(8), "N");
    const int bp = add_type(g.get(), "step SE, SW", "step S", ",p", 0, rank_zone(1), "N");
    analyse_variant(g.get(), false);
    const piece_set& ps = g->piece_set;
    EXPECT_EQ(ps.pawn_type[0], wp);
    EXPECT_EQ(ps.pawn_type[1], bp);
    EXPECT_EQ(ps.pawn_direction_count[0], 2);
    EXPECT_EQ(ps.pawn_direction_count[1], 2);
    // A mask of the whole board meets an enemy pawn wherever it stands, so far from promotion the
    // pawn is not passed while the enemy has any pawn left. Black's e4 is the mirror image of
    // white's e5.
    EXPECT_EQ(set64(ps.passer_mask[0][sq("e5")]), board_mask_64);
    EXPECT_EQ(set64(ps.passer_mask[1][sq("e4")]), board_mask_64);
    // On the last three ranks the mask is measured: a black pawn on d8
    // captures straight down onto d7, in the white pawn's reach from e6.
    const bitboard near_end = set64(ps.passer_mask[0][sq("e6")]);
    EXPECT_NE(near_end, board_mask_64);
    EXPECT_TRUE(has_bit(near_end, sq("d8")));
    // The pawn on e6 has already gone past e5, and black pawns move down the board, so one
    // standing there can no longer interfere.
    EXPECT_FALSE(has_bit(near_end, sq("e5")));
}

TEST(PieceTypeAnalysis, RoyalContact) {
    struct row {
        const char* king_move;
        bool contact;
    };
    // Contact is possible when two royals can stand side by side without attacking each other. A
    // king with all eight steps rules that out; one with orthogonal steps allows e4 against d5,
    // and a leaping one allows every neighbouring square.
    const row rows[] = {{"leap (0,1)|(1,1)", false}, {"leap (0,1)", true}, {"leap (2,1)", true}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.king_move);
        const game_ptr g = empty_variant(8, 8);
        add_type(g.get(), r.king_move, nullptr, "K,k", flag_royal);
        set_rule_flags(g.get(), rule_royal_contact);  // a stale flag must not survive
        analyse_variant(g.get(), false);
        EXPECT_EQ((g->board.rule_flags & rule_royal_contact) != 0, r.contact);
    }
}

TEST(PieceTypeAnalysis, CannonOnNineByTen) {
    const game_ptr g = empty_variant(9, 10);
    // Moves and captures differ here: mobility comes from the slides, while the attack sets come
    // from the hops, which need a piece to jump over.
    const int cannon = add_type(g.get(), "slide (H,V)", "hop (H,V)", "C,c");
    add_type(g.get(), "leap (0,1)", nullptr, "K,k", flag_royal);
    analyse_variant(g.get());
    const piece_set& ps = g->piece_set;
    // Mobility counts its slides: 8 along the rank and 9 along the file.
    EXPECT_EQ(ps.min_mobility[cannon], 17);
    EXPECT_EQ(ps.max_mobility[cannon], 17);
    EXPECT_EQ(ps.mean_mobility[cannon], 17);
    EXPECT_EQ(ps.piece_flags[cannon] & flag_pair_bonus, 0);
    // Without screens it attacks nothing, with them the four squares two
    // steps away.
    for (int s = 0; s < 90; ++s) EXPECT_EQ(ps.attack_from[cannon][s].large, 0u) << s;
    EXPECT_EQ(ps.king_attack_weight[cannon], 8);
    EXPECT_EQ(ps.advance_weight[cannon], 1);
    EXPECT_EQ(ps.centre_weight[cannon], 0);
}

// The same piece gets the no-return flag on ten files and not on eight, and that difference is
// fixed here on purpose. In neither case does the flag make it a pawn, unlike the one-way steppers
// above: both pawn_type entries stay -1.
TEST(PieceTypeAnalysis, SideDependentCaptureIsNoReturnOnlyOnLargeBoards) {
    for (const int files : {8, 10}) {
        SCOPED_TRACE(files);
        const game_ptr g = empty_variant(files, 8);
        const int t = add_type(g.get(), "aleap (0,1)|(-1,0)|(1,0)", nullptr, "S,s");
        analyse_variant(g.get(), false);
        const piece_set& ps = g->piece_set;
        EXPECT_EQ((ps.piece_flags[t] & flag_no_return) != 0, files != 8);
        EXPECT_EQ(ps.pawn_type[0], -1);
        EXPECT_EQ(ps.pawn_type[1], -1);
        EXPECT_EQ(ps.max_mobility[t], 3);
        EXPECT_EQ(ps.king_attack_weight[t], 3);
    }
}

// The weight is measured around the square with the most targets, and the lowest square wins a
// tie. In the first row b1 reaches b2, a1, c1 and h1; files a and c lose one of the four, so b1
// comes first. In the second a1 loses the downward leap, which makes a2 the first with three.
TEST(PieceTypeAnalysis, SideDependentCapturerIsMeasuredOnItsFirstBestSquare) {
    struct row {
        const char* move;
        int weight;
    };
    const row rows[] = {
        // Four targets from b1 to b7; on b7 the unmasked block would also
        // reach h7 and weigh 7.
        {"aleap (0,1)|(1,0)|(-1,0)|(6,0)", 3},
        // Three targets only from a2 to a7; the block around a2 runs on to
        // h1, which the centre square would never see.
        {"aleap (0,1)|(1,0)|(7,-1)", 3},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.move);
        const game_ptr g = empty_variant(8, 8);
        const int t = add_type(g.get(), r.move, nullptr, "S,s");
        analyse_variant(g.get(), false);
        EXPECT_EQ(g->piece_set.king_attack_weight[t], r.weight);
    }
}

// The ten-file board uses the other set layout, so the figures that do not depend on width must
// repeat: weights, pair bonus and the passer mask of e4. The rook does depend on it, with 9
// squares along the rank and 7 along the file.
TEST(PieceTypeAnalysis, LargeLayoutMatchesTheOrthodoxShapes) {
    const game_ptr g = analysed_chess(10, 8);
    const piece_set& ps = g->piece_set;
    EXPECT_EQ(ps.min_mobility[rook], 16);
    EXPECT_EQ(ps.max_mobility[rook], 16);
    EXPECT_EQ(ps.min_mobility[knight], 2);
    EXPECT_EQ(ps.max_mobility[knight], 8);
    const int weights[] = {8, 8, 12, 24, 8};
    for (const int t : {knight, bishop, rook, queen, king}) EXPECT_EQ(ps.king_attack_weight[t], weights[t]);
    EXPECT_NE(ps.piece_flags[bishop] & flag_pair_bonus, 0);
    EXPECT_EQ(ps.passer_mask[0][sq("e4")].large, squares_of<large_bitboard>("e5 e6 e7 e8 d6 d7 d8 f6 f7 f8"));
    EXPECT_EQ(ps.attack_from[knight][sq("j8")].large, squares_of<large_bitboard>("h7 i6"));
}
