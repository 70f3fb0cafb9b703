/*
 * Pins down the numbers by which moves are ordered and how search results feed back into them. The
 * first tests plant a move in one table at a time and read the score it earns, the sorting test
 * checks how ties fall, and the last one drives record_move_result and inspects the tables that
 * the scoring reads. Because the first matching rule decides, a planted entry must be cleared
 * again before a lower rule can show.
 */
#include <gtest/gtest.h>

#include "search/ordering.h"
#include "search_fixtures.h"

using namespace vexlar;
using namespace vexlar::testing;

namespace {

// The ordering score the node gives one legal move of the position.
i32 score_of(game* g, const std::string& text, int ply, move hash_move = 0, move previous_move = 0) {
    // Generates and orders the whole list as a node would, then looks up the one move asked for.
    move_list list;
    g->board.in_check = 0;
    generate_moves(list, g->board, g->board.side_to_move);
    i32 scores[move_list_capacity], order[move_list_capacity];
    order_moves(g, list, ply, hash_move, previous_move, scores, order);
    // Scores are stored by a move's place in the generated list, not by its rank after sorting, so
    // scores[i] belongs to list.moves[i].
    const move m = legal_move(g, text);
    for (int i = 0; i < list.count; ++i)
        if (list.moves[i] == m) return scores[i];
    ADD_FAILURE() << text << " not generated";
    return 0;
}

}  // namespace

TEST(MoveOrdering, ScoresFollowTheFirstRuleThatApplies) {
    game_ptr g = search_game(setup_chess, "r3k2r/1P6/8/3p4/4p3/2N5/8/R3K2R w KQkq - 0 1");
    game* G = g.get();
    const move castle = legal_move(G, "O-O");
    const move quiet = legal_move(G, "Ra1-a2");
    const move previous = legal_move(G, "Ra1-a3");  // stands in for the opponent's last move
    EXPECT_EQ(score_of(G, "b7-b8Q", 5), 950 + 1150);
    // The captured rook adds nothing: the sum is again 950 + 1150, as for the plain promotion.
    EXPECT_EQ(score_of(G, "b7xa8Q", 5), 2100) << "a capture-promotion is scored as a promotion";
    EXPECT_EQ(score_of(G, "Nc3xd5", 5), 100 + 1100) << "an undefended pawn";
    // The pawn on d5 guards e4, so the knight is lost for a pawn: 100 - 320 = -220, without the
    // 1100 that a winning capture gets on top.
    EXPECT_EQ(score_of(G, "Nc3xe4", 5), 100 - 320) << "a guarded pawn";
    EXPECT_EQ(score_of(G, "Ra1-a2", 5, quiet), 16000) << "the hash move";
    G->mate_killers[5] = quiet;
    EXPECT_EQ(score_of(G, "Ra1-a2", 5), 15900);
    G->mate_killers[5] = 0;

    G->killer_moves_1[5] = quiet;
    // The row comes from the previous move's from and to squares, the last index from the side
    // that replies, here White.
    G->counter_moves[move_from_square(previous) * 128 + move_to_square(previous)][0] = quiet;
    EXPECT_EQ(score_of(G, "Ra1-a2", 5, 0, previous), 1100) << "killer before counter move";
    G->killer_moves_1[5] = 0;
    EXPECT_EQ(score_of(G, "Ra1-a2", 5, 0, previous), 1000);
    G->board.side_to_move = 1;
    EXPECT_NE(score_of(G, "Ra8-a7", 5, 0, previous), 1000) << "the counter move is white's";
    G->board.side_to_move = 0;
    EXPECT_NE(score_of(G, "Ra1-a2", 5, 0, 0), 1000) << "no previous move, no counter move";

    // At ply 5 the node also looks at the killers of ply 3, the last node where the same side was
    // to move.
    G->killer_moves_2[3] = castle;
    EXPECT_EQ(score_of(G, "O-O", 5), 1070) << "a killer two plies up before the castling rule";
    EXPECT_EQ(score_of(G, "O-O", 2), 500) << "no killers of ply p-2 at ply 2";
    G->killer_moves_2[3] = 0;
    G->threat_moves[5] = castle;
    EXPECT_EQ(score_of(G, "O-O", 5), 1500);
    G->threat_moves[5] = 0;

    // With the planted entries cleared, a quiet move is worth only what the rook gains on the
    // piece-square table.
    const i32 gain = piece_square_value(2, 0, sq("a2")) - piece_square_value(2, 0, sq("a1"));
    EXPECT_EQ(score_of(G, "Ra1-a2", 5), gain);
}

TEST(MoveOrdering, ExchangeValuesSortLosingCapturesBelowQuietMoves) {
    // The knight takes a pawn guarded by a pawn: it loses 220.
    game_ptr g = search_game(setup_chess, "4k3/8/2p5/3p4/8/4N3/8/4K3 w - - 0 1");
    EXPECT_EQ(score_of(g.get(), "Ne3xd5", 4), 100 - 320);
    g = search_game(setup_chess, "4k3/8/2p5/3n4/8/4N3/8/4K3 w - - 0 1");
    // Knight for knight comes to 320 - 320 = 0, which earns no winning-capture bonus either.
    EXPECT_EQ(score_of(g.get(), "Ne3xd5", 4), 0) << "an even exchange";
}

TEST(MoveOrdering, EqualScoresComeOutLaterGeneratedFirst) {
    const i32 scores[] = {5, 7, 5, -3, 7, 5};
    i32 order[6];
    sort_by_score(scores, order, 6);
    // Indexes into scores, not scores: the 7s at 4 and 1, the 5s at 5, 2 and 0, then the -3 at 3.
    const std::vector<i32> expected = {4, 1, 5, 2, 0, 3};
    EXPECT_EQ(std::vector<i32>(order, order + 6), expected);
}

TEST(MoveOrdering, CutOffsTeachKillersCountersAndHistory) {
    game_ptr g = search_game(setup_chess, "r3k2r/8/8/3p4/8/2N5/8/R3K2R w KQkq - 0 1");
    game* G = g.get();
    const move a2 = legal_move(G, "Ra1-a2"), a3 = legal_move(G, "Ra1-a3"), capture = legal_move(G, "Nc3xd5");
    const move previous = legal_move(G, "Rh1-h2");
    // A reference into the table, so the later checks see each update. Starting at 100 makes a
    // decrease visible.
    i32& history = G->history_scores[2][0][sq("a2")];
    history = 100;

    // The numbers are the move's score, alpha and beta, then the ply: 10 stays below alpha 20.
    record_move_result(G, a2, 10, 20, 30, 4, false, previous, 0);
    EXPECT_EQ(history, 99) << "failed low";
    EXPECT_EQ(G->killer_moves_1[4], 0u);

    // 25 falls between 20 and 30. That adds 5 to the history and stores the counter move, but
    // killers need a score that reaches beta.
    record_move_result(G, a2, 25, 20, 30, 4, false, previous, 0);
    EXPECT_EQ(history, 104);
    EXPECT_EQ(G->counter_moves[move_from_square(previous) * 128 + move_to_square(previous)][0], a2);
    EXPECT_EQ(G->killer_moves_1[4], 0u) << "raised alpha, no cut-off";

    record_move_result(G, a3, 40, 20, 30, 4, false, previous, 0);
    // The newer cut-off takes the first slot and pushes a3 into the second.
    record_move_result(G, a2, 40, 20, 30, 4, false, previous, 0);
    EXPECT_EQ(G->killer_moves_1[4], a2);
    EXPECT_EQ(G->killer_moves_2[4], a3);
    // Shifting again here would put a2 in both slots and lose a3.
    record_move_result(G, a2, 40, 20, 30, 4, false, previous, 0);
    EXPECT_EQ(G->killer_moves_1[4], a2) << "a killer already first changes nothing";
    EXPECT_EQ(G->killer_moves_2[4], a3);

    // Ply 6 has its own slots, still empty, so the killers stored at ply 4 cannot blur the result.
    record_move_result(G, a3, 15500, 20, 30, 6, true, previous, 0);
    EXPECT_EQ(G->killer_moves_1[6], 0u) << "no killers in check";
    EXPECT_EQ(G->mate_killers[6], a3) << "but mate killers";

    // The last argument is the score the capture was ordered by. 1200 is 100 + 1100, early enough
    // without a killer entry, while 1050 is stored.
    record_move_result(G, capture, 400, 20, 30, 4, false, previous, 1200);
    EXPECT_EQ(G->capture_killers_1[4], 0u) << "ordered as a winning capture";
    record_move_result(G, capture, 400, 20, 30, 4, false, previous, 1050);
    EXPECT_EQ(G->capture_killers_1[4], capture);
    EXPECT_EQ(G->killer_moves_1[4], a2) << "captures are no killers";
}
