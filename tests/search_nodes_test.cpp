/*
 * Calls the quiescence and alpha-beta node functions directly on small positions, with window,
 * depth and ply chosen by each test. Two wrappers clear the global abort flag and counters before
 * the call, so moves_searched afterwards belongs to that one call, and zero shows that the node
 * answered before trying a move. The closing tests look at what a search leaves behind in the game
 * rather than at its score.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "board/fen.h"
#include "search/alpha_beta.h"
#include "search/evaluate.h"
#include "search/hash.h"
#include "search/quiescence.h"
#include "search_fixtures.h"
#include "variants/variant_file.h"

using namespace vexlar;
using namespace vexlar::testing;

namespace {

// The flag and counters are globals that outlive a search, so a 1 left in abort_search by an
// aborted test would otherwise carry into the next one.
void reset_search_state() {
    abort_search = 0;
    nodes_visited = moves_searched = 0;
    tt_hits = branches_pruned = 0;
}

// The evaluation is given the window too, so compare a node only with a stand pat taken with the
// same alpha and beta.
i32 stand_pat(game* g, i32 alpha, i32 beta) { return evaluate_position(g, g->board.side_to_move, alpha, beta); }

i32 quiescence(game* g, i32 alpha, i32 beta, i32 depth, i32 ply = 0) {
    reset_search_state();
    return search_quiescence(g, alpha, beta, depth, ply);
}

i32 alpha_beta(game* g, i32 alpha, i32 beta, i32 depth, i32 ply = 0) {
    reset_search_state();
    return search_alpha_beta(g, alpha, beta, depth, ply);
}

}  // namespace

TEST(Quiescence, StandsPatWhenNothingIsWorthTrying) {
    const struct {
        const char* name;
        const char* fen;
        i32 alpha, beta, depth;
    } cases[] = {
        {"no captures", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", -16000, 16000, 0},
        {"stand pat at beta", "4k3/8/8/3p4/8/8/8/R2QK3 w - - 0 1", -16000, 0, 0},
        {"depth floor", "4k3/8/8/3p4/8/8/8/R2QK3 w - - 0 1", -16000, 16000, -21},
        {"far below alpha", "4k3/8/8/3p4/8/8/8/3QK3 b - - 0 1", 1000, 1001, 0},
        {"only a losing capture", "4k3/2p5/3p4/8/8/8/8/3QK3 w - - 0 1", -16000, 16000, 0},
        {"only an even exchange", "4k3/2p5/3n4/8/8/8/8/3NK3 w - - 0 1", -16000, 16000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        game_ptr g = search_game(setup_chess, c.fen);
        const i32 stand = stand_pat(g.get(), c.alpha, c.beta);
        // In the depth floor case Qxd5 would win a pawn for nothing, yet at depth -21 the node
        // still returns the static score.
        EXPECT_EQ(quiescence(g.get(), c.alpha, c.beta, c.depth), stand);
        EXPECT_EQ(moves_searched, 0u);
    }
}

TEST(Quiescence, TriesProfitableCapturesBelowTheDepthFloorOnlyAtOrBelowAlpha) {
    game_ptr g = search_game(setup_chess, "4k3/8/8/3p4/8/8/8/3QK3 w - - 0 1");
    const i32 stand = stand_pat(g.get(), -16000, 16000);
    EXPECT_GT(quiescence(g.get(), -16000, 16000, 0), stand) << "the free pawn";
    EXPECT_EQ(moves_searched, 1u);
    // Depth -30 is below the floor, where the node would stand pat if alpha were lower. Here the
    // static score misses alpha by 50, and the pawn is enough to lift the result over it.
    EXPECT_GT(quiescence(g.get(), stand + 50, stand + 51, -30), stand + 50)
        << "alpha above the stand pat: captures are still tried";
    // The wrapper reset the counter, so this 1 is the second call's own capture and not the one
    // counted above.
    EXPECT_EQ(moves_searched, 1u);
}

TEST(Quiescence, InCheckSearchesEveryEvasion) {
    game_ptr g = search_game(setup_chess, "4k3/8/8/8/8/8/8/r3K3 w - - 0 1");
    // A window no evasion reaches, so that none of them cuts the others off.
    quiescence(g.get(), 15000, 15001, 0);
    EXPECT_EQ(moves_searched, 3u) << "Kd2, Ke2 and Kf2";
}

TEST(Quiescence, MateOnlyWhenInCheckSinceTheFirstQuiescencePly) {
    game_ptr g = search_game(setup_chess, "R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1");
    // A mate found at ply 3 scores -16000 + 3 = -15997, so that a later mate is less bad for the
    // mated side.
    EXPECT_EQ(quiescence(g.get(), -16000, 16000, 0, 3), -16000 + 3);
    // One quiescence ply further down, the same mated position gives no mate score; the node
    // returns its alpha.
    EXPECT_EQ(quiescence(g.get(), -100, 100, -1, 3), -100);
}

TEST(Quiescence, NodeLimitAbortsWithZero) {
    game_ptr g = search_game(setup_chess, "4k3/8/8/3p4/8/8/8/3QK3 w - - 0 1");
    g->node_limit = 7;
    reset_search_state();
    // Set after the reset and followed by a direct call, since the wrapper would put the counter
    // back to 0 and the limit of 7 would not be reached on entry.
    moves_searched = 7;
    // The 0 is no score of the position; only abort_search tells it from a draw.
    EXPECT_EQ(search_quiescence(g.get(), -16000, 16000, 0, 0), 0);
    EXPECT_EQ(abort_search, 1);
}

TEST(AlphaBeta, FiftyMoveCounterAboveHundredIsADraw) {
    game_ptr g = search_game(setup_chess, "4k3/8/8/8/8/8/8/R3K3 w - - 101 80");
    EXPECT_EQ(alpha_beta(g.get(), -16000, 16000, 3), 0);
    EXPECT_EQ(moves_searched, 0u);
    // At 100 the node is searched; only the capture resets the counter.
    g = search_game(setup_chess, "4k3/8/8/8/8/8/r7/R3K3 w - - 100 80");
    // A quiet move takes the counter to 101 and so to a draw score of 0. Rxa2 wins the rook and
    // restarts the count, which is why the result can exceed 300.
    EXPECT_GT(alpha_beta(g.get(), -16000, 16000, 3), 300);
}

TEST(AlphaBeta, RepeatedPositionsScoreByTheVariantRule) {
    // Chess: a draw at once, even in check.
    game_ptr g = search_game(setup_chess, "r3k3/8/8/8/8/8/8/4K3 b - - 0 1");
    // The first and the last move both lead to the rook on a1 checking the king on e1 with White
    // to move, so the node starts on a position already seen once.
    for (const char* m : {"Ra8-a1", "Ke1-e2", "Ra1-a8", "Ke2-e1", "Ra8-a1"}) play(g.get(), m);
    ASSERT_TRUE(is_in_check(g.get(), 0));
    EXPECT_EQ(alpha_beta(g.get(), -16000, 16000, 3), 0);
    EXPECT_EQ(moves_searched, 0u);

    // Xiangqi: the side to move loses the repetition, unchanged by the ply,
    // unless it is in check.
    g = search_game(setup_xiangqi);
    for (const char* m : {"Hb1-c3", "Hb10-c8", "Hc3-b1", "Hc8-b10"}) play(g.get(), m);
    // With the ply added, as for a mate, this would be -16495; the fixed -16500 also lies below
    // every mate score.
    EXPECT_EQ(alpha_beta(g.get(), -16000, 16000, 3, 5), -16500);
    g = search_game(setup_xiangqi, "4k4/9/9/9/9/9/9/9/9/R2K5 b - - 0 1");
    for (const char* m : {"Ke10-e9", "Ra1-b1", "Ke9-e10", "Rb1-a1"}) play(g.get(), m);
    EXPECT_EQ(alpha_beta(g.get(), -16000, 16000, 1, 5), -16500);
}

TEST(AlphaBeta, MateDistanceCapsNullWindows) {
    game_ptr g = search_game(setup_chess);
    // The best a node at ply 10 can reach is mate by its next move, 16000 - 10 - 1 = 15989. Alpha
    // is already above that, so the node returns the cap without trying a move.
    EXPECT_EQ(alpha_beta(g.get(), 19999, 20000, 3, 10), 15989);
    EXPECT_EQ(moves_searched, 0u);
}

TEST(AlphaBeta, NoLegalMoveScoresByTheRulesWithTheDistance) {
    game_ptr g = search_game(setup_chess, "R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1");
    EXPECT_EQ(alpha_beta(g.get(), -16000, 16000, 2, 3), -15997);
    g = search_game(setup_chess, "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
    // Stalemate in chess: the king on h8 is not attacked but has no square to go to.
    EXPECT_EQ(alpha_beta(g.get(), -16000, 16000, 2, 3), 0);
    g = search_game(setup_xiangqi, "4k4/R8/9/9/9/9/9/9/3R1R3/3K5 b - - 0 1");
    // The general is not in check here either, but the rooks cover d10, f10 and e9. Xiangqi counts
    // having no move as a loss, so the score equals that of a mate at ply 3.
    EXPECT_EQ(alpha_beta(g.get(), -16000, 16000, 2, 3), -15997);
}

TEST(AlphaBeta, OccupiedFlagsOfTheSideThatMovedLose) {
    prepare_process_tables();
    const std::string path = std::string(VEXLAR_TEST_DATA_DIR) + "/../data/variants.ini";
    game_ptr g(load_variant_from_file(path.c_str(), "Throne Chess"));
    ASSERT_TRUE(g);
    g->tt_entries = 1 << 12;
    start_new_game(g.get());
    parse_fen(g.get(), "3NNk2/8/8/8/8/8/8/4K3 b - - 0 1");
    // Black, to move, gets the flag score shifted by the ply like a mate: -16000 + 2 = -15998.
    EXPECT_EQ(alpha_beta(g.get(), -16000, 16000, 3, 2), g->rule_scores.flag_score + 2);
    EXPECT_EQ(g->rule_scores.flag_score, -16000);
}

TEST(AlphaBeta, OnlyDeeperTableEntriesCut) {
    game_ptr g = search_game(setup_chess, "4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    const u64 key = g->board.position_key;
    const i32 honest = alpha_beta(g.get(), -16000, 16000, 2);
    for (int depth : {2, 3}) {
        // A new game for each round brings an empty table, so no entry from an earlier search can
        // answer in place of the planted one.
        g = search_game(setup_chess, "4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
        // 1234 is a score the search would not find itself, so getting it back means that the
        // entry was used. Depth 2 equals the search depth and is ignored; depth 3 cuts.
        store_transposition_entry(g->transposition_table, key, static_cast<i16>(depth), 1234, bound_exact, 0);
        EXPECT_EQ(alpha_beta(g.get(), -16000, 16000, 2), depth > 2 ? 1234 : honest) << depth;
    }
    g = search_game(setup_chess, "4k3/8/8/8/8/8/8/R3K3 w - - 80 50");
    store_transposition_entry(g->transposition_table, key, 9, 1234, bound_exact, 0);
    EXPECT_NE(alpha_beta(g.get(), -16000, 16000, 2), 1234) << "no cut once the counter reaches 80";
}

namespace {

// Byte for byte, but for the type numbers left behind on empty squares,
// which nothing reads.
bool same_board(const board& a, const board& b) {
    // Works on copies because the stale squares are zeroed before comparing.
    board x, y;
    std::memcpy(static_cast<void*>(&x), &a, sizeof x);
    std::memcpy(static_cast<void*>(&y), &b, sizeof y);
    // Taking the occupancy from one board is enough: if the other differs, its side sets differ
    // and memcmp still reports it.
    const bitboard occupied = a.side_set[0].small | a.side_set[1].small;
    for (int s = 0; s < 64; ++s)
        if (!has_bit(occupied, s)) x.square_piece[s] = y.square_piece[s] = 0;
    return std::memcmp(&x, &y, sizeof x) == 0;
}

int interrupt_polls = 0;
// Stopping at the third poll rather than the first lets the search get under way, so that there
// are moves to take back.
bool interrupt_on_third_poll(game*) { return ++interrupt_polls >= 3; }

}  // namespace

TEST(AlphaBeta, AbortLeavesTheGameAsItWas) {
    game_ptr g = search_game(setup_chess, "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/2N2N2/PPPP1PPP/R1BQK2R w KQkq - 4 4");
    game* G = g.get();
    // One played move gives the game a ply, a key and a repetition count that the search must
    // preserve.
    play(G, "d2-d3");
    board before;
    // Copied with memcpy because plain assignment need not carry over padding bytes, which the
    // later memcmp compares.
    std::memcpy(static_cast<void*>(&before), &G->board, sizeof before);
    const u64 ply = G->ply_count;
    const std::vector<u8> repetitions(G->repetition_counts, G->repetition_counts + 65536);
    const std::vector<u64> keys(G->key_history.begin(), G->key_history.begin() + 1);
    interrupt_polls = 0;
    G->search_interrupt = interrupt_on_third_poll;
    // Depth 9 keeps the search running long enough to be polled three times; the check on
    // interrupt_polls below confirms it.
    EXPECT_EQ(alpha_beta(G, -16000, 16000, 9), 0);
    EXPECT_EQ(abort_search, 1);
    EXPECT_GE(interrupt_polls, 3);
    EXPECT_EQ(G->ply_count, ply);
    EXPECT_TRUE(same_board(G->board, before));
    EXPECT_EQ(std::vector<u8>(G->repetition_counts, G->repetition_counts + 65536), repetitions);
    EXPECT_EQ(G->key_history[0], keys[0]);
}

// Checks and evasions carry the nodes to the last plies the per-ply tables
// hold; a node there answers from the evaluation without children.
TEST(AlphaBeta, NodesNearTheEndOfThePlyTablesStayInside) {
    game_ptr g = search_game(setup_chess, "3qk3/8/8/8/8/8/8/3QK3 w - - 0 1");
    // A marker that must be overwritten: without it the test would also pass if the search ended
    // before ply 77. Depth 7 from ply 71 nominally ends at ply 78.
    g->pv_length[78] = -1;
    alpha_beta(g.get(), -16000, 16000, 7, 71);
    EXPECT_EQ(g->pv_length[78], 77) << "a node at ply 77 ran";
    EXPECT_GT(moves_searched, 0u);
}
