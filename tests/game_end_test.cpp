/*
 * Checks the rules that end a game: repeated positions, a bare king, mate and stalemate, the move
 * counter and captured flag squares. A position comes from a FEN, from a piece list, or from
 * writing the history arrays and board fields directly, so a case can hold a state no played game
 * would give. The queries read that one game object, and tests that change it step by step depend
 * on the order of their lines.
 */
#include <gtest/gtest.h>

#include "board/fen.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "fixtures.h"
#include "placement.h"
#include "search/game_end.h"

using namespace vexlar;
using namespace vexlar::testing;

namespace {

// Fixture types: 0 N, 1 B, 2 R, 3 Q, 4 K, 5 P, 6 p.
constexpr int knight = 0, queen = 3, king = 4, pawn = 5;

// Finds the move by its two squares among the generated moves of the side to move. A failed
// ASSERT_GE leaves only this helper, and the calling test goes on with the move unplayed.
void play(game* g, const char* from, const char* to) {
    move_list list{};
    generate_moves(list, g->board, g->board.side_to_move);
    const int i = find_move_by_squares(&list, sq(from), sq(to));
    ASSERT_GE(i, 0) << from << to;
    make_move(g, list.moves[i]);
}

constexpr move element(int type, int colour, int square) { return make_element(type, colour, square); }

}  // namespace

TEST(Repetition, KnightShufflesCountEveryEarlierOccurrence) {
    game* g = make_chess_pieces();
    parse_fen(g, "6n1/4k3/8/8/8/8/4K3/6N1 w - - 0 1");
    EXPECT_EQ(count_repetitions(g), 0);
    for (int expected = 1; expected <= 3; ++expected) {
        // Four plies bring the start position back, so round n ends with n earlier occurrences.
        // The position with both knights out first arises in round 1 and is therefore one behind.
        play(g, "g1", "f3");
        play(g, "g8", "f6");
        EXPECT_EQ(count_repetitions(g), expected - 1);  // the knights out, as in earlier rounds
        play(g, "f3", "g1");
        play(g, "f6", "g8");
        EXPECT_EQ(count_repetitions(g), expected);
        // One earlier occurrence is already enough here, not the two of a threefold repetition.
        EXPECT_TRUE(is_game_over(g));
    }
    destroy_game(g);
}

// History of four moves whose positions were K, X, K, Y, now back at K: two
// earlier occurrences unless a move in between ends the backward walk.
TEST(Repetition, WalkStopsAtIrreversibleMovesCapturesAndPromotionsOnly) {
    game* g = make_chess_pieces();
    const u64 K = 0x1111, X = 0x2222, Y = 0x3333;
    const move plain = make_quiet_move(knight, 0, sq("g1"), sq("f3"));
    // The element at shift 29 is added by the cases: a type other than the knight's stops the
    // walk, the same type lets it pass.
    const move two_pickups_to_hand = 0x02 | move_has_holdings | element(knight, 0, sq("b1")) << 5 |
                                     element(knight, 1, sq("c3")) << 17;
    const struct {
        const char* name;
        int index;
        move m;
        int expected;
    } cases[] = {
        {"no stop", 1, plain, 2},
        {"irreversible flag", 1, plain | move_irreversible, 1},
        {"irreversible last move", 3, plain | move_irreversible, 0},
        {"capture", 1, make_capture(queen, 0, sq("d1"), knight, sq("d7"), sq("d7"), queen), 1},
        {"promotion", 1, make_promotion(pawn, 0, sq("e7"), sq("e8"), queen), 1},
        {"drop from hand", 1, make_drop(knight, 0, sq("e4")), 2},
        {"null move", 1, 0, 2},
        {"castling shape without flag", 1,
         make_castling(king, 0, sq("e1"), 2, sq("h1"), sq("g1"), sq("f1")) & ~move_irreversible, 2},
        {"castling", 1, make_castling(king, 0, sq("e1"), 2, sq("h1"), sq("g1"), sq("f1")), 1},
        {"two pick-ups into hand, other type", 1, two_pickups_to_hand | element(queen, 0, 0) << 29, 1},
        {"two pick-ups into hand, same type", 1, two_pickups_to_hand | element(knight, 0, 0) << 29, 2},
    };
    for (const auto& c : cases) {
        // move_history[i] leads away from the position in key_history[i]. An unhindered walk back
        // from K meets K at index 2 and index 0, giving 2. A stop at move 1 falls between the two
        // and leaves 1; a stop at move 3 comes before both and leaves 0.
        const u64 keys[] = {K, X, K, Y};
        for (int i = 0; i < 4; ++i) {
            g->key_history[i] = keys[i];
            g->move_history[i] = i == c.index ? c.m : plain;
        }
        g->ply_count = 4;
        g->board.position_key = K;
        EXPECT_EQ(count_repetitions(g), c.expected) << c.name;
    }
    // The old keys are still in the array; ply_count alone bounds the walk.
    g->ply_count = 0;
    EXPECT_EQ(count_repetitions(g), 0);
    destroy_game(g);
}

// A result of -1 means the rule does not apply and 0 is a draw; the others are 1 - score, so
// -16000 gives 16001 and 16000 gives -15999. With a queen against a bare king, a positive score is
// ignored on 8 files but counts on 10.
TEST(LoneKingRule, BothLayouts) {
    const struct {
        int files;
        const char* pieces;
        i16 score;
        int side;
        int expected;
    } cases[] = {
        {8, "Ke1 ke8", -16000, 0, 0},
        {8, "Ke1 ke8", 16000, 1, 0},
        {8, "Ke1 Qd1 ke8", -16000, 0, 16001},
        {8, "Ke1 Qd1 ke8", 16000, 0, -1},  // only a loss for the bare side switches it on
        {8, "Ke1 Qd1 ke8", 0, 0, -1},
        {8, "Ke1 Qd1 ke8", -16000, 1, -1},  // asked for the bare side itself
        {8, "Ke1 Kh1 ke8", -16000, 1, 16001},  // bare royals draw only one against one
        {8, "Ke1 Qd1", -16000, 0, 16001},  // no piece at all counts as bare
        {10, "Ke1 ke8", 16000, 0, 0},
        {10, "Ke1 Qd1 ke8", 16000, 0, -15999},
        {10, "Ke1 Qd1 ke8", -16000, 0, 16001},
        {10, "Ke1 Qd1 ke8", 0, 0, -1},
        {10, "Ke1 Qd1 ke8", 16000, 1, -1},
        {10, "Ke1 Kh1 ke8", -16000, 1, 0},
    };
    for (const auto& c : cases) {
        game* g = make_chess_pieces(c.files, 8);
        place_pieces(g, c.pieces);
        g->rule_scores.lone_king_score = c.score;
        EXPECT_EQ(evaluate_lone_king_rule(g, c.side), c.expected)
            << c.files << " files, " << c.pieces << ", score " << c.score << ", side " << c.side;
        destroy_game(g);
    }
}

TEST(PieceTypeCount, CountsTypesNotPiecesRoyalIncluded) {
    for (int files : {8, 10}) {
        game* g = make_chess_pieces(files, 8);
        place_pieces(g, "Ke1 Nb1 Ng1 ke8 pa7 pb7 nb8 qd8");
        // The two knights count once, so white has K and N; black has k, p, n and q. The later 0
        // for black needs place_pieces to replace this position, not add to it.
        EXPECT_EQ(count_piece_types(g->board, 0), 2) << files;
        EXPECT_EQ(count_piece_types(g->board, 1), 4) << files;
        place_pieces(g, "Ke1");
        EXPECT_EQ(count_piece_types(g->board, 1), 0) << files;
        destroy_game(g);
    }
}

TEST(GameEndQueries, MateStalemateAndEscapeOnBothLayouts) {
    const struct {
        const char* name;
        const char* pieces;
        int side_to_move;
        bool checkmate, game_over, black_won, draw_at_end;
    } cases[] = {
        {"stalemate", "ka8 Qb6 Kc1", 1, false, false, false, true},
        {"white mates", "ka8 Qb7 Kc6", 1, true, true, false, false},
        {"black mates", "Ka1 qb2 kc3", 0, true, true, true, false},
        {"check with an escape", "ka8 Qe4 Kc1", 1, false, false, false, false},
    };
    for (int files : {8, 10}) {
        for (const auto& c : cases) {
            game* g = make_chess_pieces(files, 8);
            place_pieces(g, c.pieces, c.side_to_move);
            EXPECT_EQ(is_checkmate(g), c.checkmate) << c.name << ", " << files << " files";
            EXPECT_EQ(is_game_over(g), c.game_over) << c.name << ", " << files << " files";
            EXPECT_EQ(has_black_won(g), c.black_won) << c.name << ", " << files << " files";
            EXPECT_EQ(is_draw_at_game_end(g), c.draw_at_end) << c.name << ", " << files << " files";
            // The queries must not leave a trial move on the history.
            EXPECT_EQ(g->ply_count, 0u);
            destroy_game(g);
        }
    }
}

TEST(GameEndQueries, FiftyMoveCounterAboveHundredEndsTheGame) {
    game* g = make_chess_pieces();
    parse_fen(g, "4k3/8/8/8/8/8/8/3QK3 w - - 100 80");
    // The limit has to be passed, not just reached: 100 is still playable.
    EXPECT_FALSE(is_game_over(g));
    parse_fen(g, "4k3/8/8/8/8/8/8/3QK3 w - - 101 80");
    EXPECT_TRUE(is_game_over(g));
    EXPECT_TRUE(is_draw_at_game_end(g));
    EXPECT_TRUE(has_few_piece_types(g));
    destroy_game(g);
}

TEST(GameEndQueries, FlagSquaresUnderEitherRule) {
    game* g = make_chess_pieces();
    add_flag_square(g, 0, sq("d8"));
    add_flag_square(g, 0, sq("e8"));
    place_pieces(g, "Kd8 ka1");
    EXPECT_FALSE(has_captured_flag(g, 0));  // no flag rule
    g->board.rule_flags |= rule_captureanyflag;
    EXPECT_TRUE(has_captured_flag(g, 0));
    EXPECT_FALSE(has_captured_flag(g, 1));  // black has no flag squares
    // Plain assignment also drops the any-flag bit set above, under which d8 alone was enough. Now
    // both squares need a white piece.
    g->board.rule_flags = rule_captureallflags;
    EXPECT_FALSE(has_captured_flag(g, 0));
    put_piece(g->board, 0, 0, sq("e8"));
    EXPECT_TRUE(has_captured_flag(g, 0));
    // With black to move and white holding its flags, the negative flag_score counts against
    // black.
    g->board.side_to_move = 1;
    g->rule_scores.flag_score = -16000;
    EXPECT_TRUE(is_game_over(g));
    EXPECT_FALSE(is_draw_at_game_end(g));
    EXPECT_FALSE(has_black_won(g));
    destroy_game(g);
}
