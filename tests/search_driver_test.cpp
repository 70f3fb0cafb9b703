/*
 * Runs the search on chosen positions and checks what it leaves behind: the move, the score, the
 * printed lines, the node count or the result. Except for the variant read from a file,
 * search_game sets up each game. search_and_play_move then returns true once it has played a move,
 * or false when the game is already over, and decisive_result tells a win (1) from a draw (0). The
 * captured lines, decisive_result and moves_searched live outside the game object, so they must be
 * read before another search runs.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <regex>

#include "board/fen.h"
#include "search/game_end.h"
#include "search/hash.h"
#include "search_fixtures.h"
#include "variants/variant_file.h"

using namespace vexlar;
using namespace vexlar::testing;

namespace {

std::string sample_variant_file() { return std::string(VEXLAR_TEST_DATA_DIR) + "/../data/variants.ini"; }

}  // namespace

// Each found at a small depth with its distance in the score: 16000 for a
// win on the next ply, 2 less for each further pair of plies.
TEST(SearchDriver, FindsMatesAndRuleWinsInSeveralVariants) {
    // In the second case Kc6-c7 is followed by a black move and only then by the mating Rook move,
    // one pair of plies more than a mate at once: 16000 - 2 = 15998.
    const struct {
        const char* name;
        variant_setup setup;
        const char* fen;
        int depth;
        const char* expected;
        int score;
    } cases[] = {
        {"chess back rank", setup_chess, "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", 3, "Ra1-a8", 16000},
        {"chess, only a quiet first move mates", setup_chess, "k7/8/2K5/8/8/8/8/1R6 w - - 0 1", 4, "Kc6-c7", 15998},
        {"chess mate in two with a sacrifice", setup_chess, "4r2k/6pp/7N/3Q4/8/8/8/K7 w - - 0 1", 4, "Qd5-g8",
         15998},
        {"xiangqi double cannon", setup_xiangqi, "3aka3/9/9/9/9/9/9/9/C8/3KC4 w - - 0 1", 3, "Ca2-e2", 16000},
        {"shatranj bare king", setup_shatranj, "7k/8/8/8/8/8/f7/R3K3 w - - 0 1", 3, "Ra1xa2", 16000},
        // A King and a Knight cannot mate: stalemating is the only win.
        {"burmese stalemate", setup_burmese_chess, "k7/2K5/8/4N3/8/8/8/8 w - - 0 1", 3, "Ne5-c6", 16000},
        {"pocket knight drop", setup_pocket_knight_chess, "6rk/6pp/8/8/8/8/8/K7[N] w - - 0 1", 3, "N@f7", 16000},
        {"capablanca chancellor", setup_capablanca_chess, "9k/8pp/10/10/10/10/10/C8K w - - 0 1", 3, "Ca1-a8",
         16000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        game_ptr g = search_game(c.setup, c.fen);
        // An assertion, because without a played move the text and score read below would mean
        // nothing.
        ASSERT_TRUE(search_and_play_move(g.get(), c.depth));
        // Moves are compared in long form: a dash between the squares, an "x" for a capture as in
        // Ra1xa2, and "@" for a drop as in N@f7.
        EXPECT_EQ(last_move_text(g.get()), c.expected);
        EXPECT_EQ(last_thinking_score(), c.score) << thinking_lines;
    }
}

TEST(SearchDriver, QuietMateIsNeitherCheckNorCapture) {
    game_ptr g = search_game(setup_chess, "k7/8/2K5/8/8/8/8/1R6 w - - 0 1");
    ASSERT_TRUE(search_and_play_move(g.get(), 4));
    // This position is also in the table of mates above. Since its first move neither checks nor
    // captures, a search that followed only forcing moves could not find it.
    const move m = g->move_history[0];
    EXPECT_FALSE(is_capture(m));
    EXPECT_FALSE(is_in_check(g.get(), 1));
}

TEST(SearchDriver, OneLegalMoveIsPlayedWithoutThinkingOrExpectedReply) {
    game_ptr g = search_game(setup_chess, "7k/8/8/8/8/8/6r1/7K w - - 0 1");
    // The Rook covers g1 and h2, so taking it is the only legal move. A depth of 60 would be out
    // of reach if the search really ran.
    ASSERT_TRUE(search_and_play_move(g.get(), 60));
    EXPECT_EQ(last_move_text(g.get()), "Kh1xg2");
    EXPECT_EQ(thinking_lines, "");
    EXPECT_EQ(g->ponder_move, 0u);
}

TEST(SearchDriver, DepthOneRunsNoIterationAndDepthTwoOne) {
    game_ptr g = search_game(setup_chess);
    // Iterations begin at depth 2, so a limit of 1 still plays a move but prints nothing.
    ASSERT_TRUE(search_and_play_move(g.get(), 1));
    EXPECT_EQ(thinking_lines, "");
    EXPECT_EQ(g->ply_count, 1u);
    ASSERT_TRUE(search_and_play_move(g.get(), 2));
    const std::vector<std::string> lines = lines_of(thinking_lines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(0, 4), "  2 ");
}

// "% 3d % 4d %5u %9u ", a move number before every white move, "%-6s " per
// move; with black to move the line starts "   N. ... ".
TEST(SearchDriver, ThinkingLinesHaveTheirFixedShape) {
    game_ptr g = search_game(setup_chess);
    ASSERT_TRUE(search_and_play_move(g.get(), 4));
    // The number fields are 4, 5 and 9 characters wide after the depth and must end in a digit.
    // The second move of a pair is optional, as a line may end on a white move.
    const std::regex white(R"(^  [234] [ \-\d]{3}\d [ \d]{4}\d [ \d]{8}\d 1\. .{6} (.{6} )?(\d+\. .{6} (.{6} )?)*$)");
    const std::regex black(R"(^  [234] [ \-\d]{3}\d [ \d]{4}\d [ \d]{8}\d    1\. \.\.\. .{6} (\d+\. .{6} (.{6} )?)*$)");
    std::vector<std::string> lines = lines_of(thinking_lines);
    // A limit of 4 gives the iterations 2, 3 and 4, hence three lines.
    ASSERT_EQ(lines.size(), 3u);
    for (const std::string& line : lines) EXPECT_TRUE(std::regex_match(line, white)) << "[" << line << "]";
    // Emptied so that the lines counted next can come only from the search with Black to move.
    thinking_lines.clear();
    ASSERT_TRUE(search_and_play_move(g.get(), 4));
    lines = lines_of(thinking_lines);
    ASSERT_EQ(lines.size(), 3u);
    for (const std::string& line : lines) EXPECT_TRUE(std::regex_match(line, black)) << "[" << line << "]";
}

TEST(SearchDriver, DiagnosticHookGetsIterationAndStatisticsLines) {
    game_ptr g = search_game(setup_chess, "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4");
    g->diagnostic_output = capture_diagnostics;
    ASSERT_TRUE(search_and_play_move(g.get(), 4));
    EXPECT_EQ(last_move_text(g.get()), "Qh5xf7");
    const std::vector<std::string> lines = lines_of(diagnostic_lines);
    const std::regex iteration(R"(^\[ [234]\] [ +\-]\d+\.\d\d [ \d]+\.\d\d [ \d]{8} \(<BR>= ?\d+\.\d\d, EBR= ?\d+\.\d\d\) [ \d]\d /[ \-\d]\d    .*$)");
    const std::regex mate(R"(^Mate in 1 \(0 ply\)$)");
    int iterations = 0, mates = 0;
    for (const std::string& line : lines) {
        iterations += std::regex_match(line, iteration);
        mates += std::regex_match(line, mate);
    }
    // The limit of 4 would allow three iterations, but the mate in one found by the first leaves
    // nothing to deepen for.
    EXPECT_EQ(iterations, 1) << diagnostic_lines;
    EXPECT_EQ(mates, 1) << diagnostic_lines;
    ASSERT_GE(lines.size(), 5u);
    // The closing lines are addressed from the end, since the number of lines before them is not
    // fixed. The size check above keeps the unsigned n - 5 from wrapping.
    const std::size_t n = lines.size();
    EXPECT_TRUE(std::regex_match(lines[n - 5], std::regex(R"(^ --> Qh5xf7 \d+\.\d\d$)"))) << lines[n - 5];
    EXPECT_EQ(lines[n - 4], "     ");
    EXPECT_TRUE(std::regex_match(lines[n - 3], std::regex(R"(^\d+ nodes visited \(\d+ \[\d+\.\d\d%\] in transposition table\), \S+ nodes/s$)")))
        << lines[n - 3];
    EXPECT_TRUE(std::regex_match(lines[n - 2], std::regex(R"(^\d+ branches pruned$)"))) << lines[n - 2];
    EXPECT_TRUE(std::regex_match(lines[n - 1], std::regex(R"(^\d+ moves searched \(average branching ratio \d+\.\d\d\)$)")))
        << lines[n - 1];
}

TEST(SearchDriver, FiftyMoveCounterOfHundredEndsTheGameBeforeAnySearch) {
    // At 99 a move is still played, even if it brings the counter to 100; only a counter already
    // at 100 at the root stops the engine.
    game_ptr g = search_game(setup_chess, "4k3/8/8/8/8/8/8/R3K3 w - - 99 80");
    EXPECT_TRUE(search_and_play_move(g.get(), 2));
    g = search_game(setup_chess, "4k3/8/8/8/8/8/8/R3K3 w - - 100 80");
    EXPECT_FALSE(search_and_play_move(g.get(), 2));
    EXPECT_EQ(decisive_result, 0);
    EXPECT_EQ(g->ply_count, 0u);
}

TEST(SearchDriver, FourthOccurrenceOfThePositionEndsTheGame) {
    game_ptr g = search_game(setup_chess, "6n1/4k3/8/8/8/8/4K3/6N1 w - - 0 1");
    // The start counts as the first occurrence and each round of four plies adds one, so round 2
    // begins at the third and the loop ends at the fourth.
    for (int round = 0; round < 3; ++round) {
        if (round == 2) {
            EXPECT_TRUE(search_and_play_move(g.get(), 1));  // a third occurrence is still played on
            // Taken back so that the Knights can go on shuffling from the same position.
            unmake_move(g.get());
        }
        for (const char* m : {"Ng1-f3", "Ng8-f6", "Nf3-g1", "Nf6-g8"}) play(g.get(), m);
    }
    // Counts the earlier occurrences without the present one: 4 - 1 = 3.
    ASSERT_EQ(count_repetitions(g.get()), 3);
    EXPECT_FALSE(search_and_play_move(g.get(), 2));
    EXPECT_EQ(decisive_result, 0);
}

TEST(SearchDriver, HashMoveOfTheRootIsOrderedFirst) {
    game_ptr g = search_game(setup_chess);
    const move hash_move = legal_move(g.get(), "a2-a3");
    // With a limit of 1 no iteration runs, so the move played shows the ordering alone. The
    // entry's poor score of -40 must not matter.
    store_transposition_entry(g->transposition_table, g->board.position_key, 5, -40, bound_exact, hash_move);
    ASSERT_TRUE(search_and_play_move(g.get(), 1));
    EXPECT_EQ(last_move_text(g.get()), "a2-a3");
}

TEST(SearchDriver, GameOverAtTheRootFollowsTheVariantRules) {
    const struct {
        const char* name;
        variant_setup setup;
        const char* fen;
        // Whether the end is a win for one side; stalemate is a draw in chess but decisive in the
        // other variants listed.
        bool decisive;
    } cases[] = {
        {"chess checkmate", setup_chess, "R5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", true},
        {"chess stalemate", setup_chess, "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", false},
        {"xiangqi stalemate", setup_xiangqi, "4k4/R8/9/9/9/9/9/9/3R1R3/3K5 b - - 0 1", true},
        {"shatranj stalemate", setup_shatranj, "7k/5R2/6K1/8/8/8/8/8 b - - 0 1", true},
        {"burmese stalemate", setup_burmese_chess, "k7/2K5/2N5/8/8/8/8/8 b - - 0 1", true},
        {"shatranj stalemate with a blocked pawn", setup_shatranj, "7k/5K2/6F1/8/8/p7/P7/8 b - - 0 1", true},
        {"shatranj bare king", setup_shatranj, "7k/8/8/8/8/8/8/R3K3 b - - 0 1", true},
        {"bare kings draw", setup_shatranj, "7k/8/8/8/8/8/8/4K3 w - - 0 1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        game_ptr g = search_game(c.setup, c.fen);
        EXPECT_FALSE(search_and_play_move(g.get(), 3));
        EXPECT_EQ(decisive_result, c.decisive ? 1 : 0);
        EXPECT_EQ(g->ply_count, 0u);
    }
}

// Just bared, the King takes the last Ferz: both kings bare is a draw, the
// same rule at the root as in the search.
TEST(SearchDriver, BaredKingStillMovesAndBaresTheOtherForADraw) {
    game_ptr g = search_game(setup_shatranj, "8/8/8/4Kf2/8/6k1/8/8 w - - 0 1");
    ASSERT_TRUE(search_and_play_move(g.get(), 3));
    EXPECT_EQ(last_move_text(g.get()), "Ke5xf5");
    // Black is now to move with two bare Kings on the board, which ends the game without a winner.
    EXPECT_FALSE(search_and_play_move(g.get(), 3));
    EXPECT_EQ(decisive_result, 0);
}

TEST(SearchDriver, OccupiedFlagSquaresEndTheGame) {
    // This game does not come from search_game, so the steps are done here: tables first, the
    // table size before the new game, and the position last.
    prepare_process_tables();
    game_ptr g(load_variant_from_file(sample_variant_file().c_str(), "Throne Chess"));
    ASSERT_TRUE(g);
    g->tt_entries = 1 << 12;
    start_new_game(g.get());
    g->thinking_output = nullptr;
    // The black King is not in check and could go to g8, so neither mate nor stalemate explains
    // the loss; the Knights on d8 and e8 do.
    parse_fen(g.get(), "3NNk2/8/8/8/8/8/8/4K3 b - - 0 1");
    EXPECT_FALSE(search_and_play_move(g.get(), 3));
    EXPECT_EQ(decisive_result, 1);
}

// Five kinds of piece in hand on an open board give far more than 256 drops.
TEST(SearchDriver, SearchesPositionsWithMoreThan256Moves) {
    // Sixty squares are empty: the four kinds other than the Pawn give 240 drops, and Pawn drops
    // and ordinary moves carry the total past 256, more than an eight-bit index can hold.
    game_ptr g = search_game(setup_pocket_knight_chess, "4k3/p7/8/8/8/8/P7/4K3[QRBNPqrbnp] w - - 0 1");
    // No piece attacks the white King, so the flag is cleared by hand for this direct call of the
    // generator.
    g->board.in_check = 0;
    move_list list;
    generate_moves(list, g->board, 0);
    ASSERT_GT(list.count, 256);
    ASSERT_TRUE(search_and_play_move(g.get(), 3));
    EXPECT_TRUE(is_drop_shape(g->move_history[0])) << last_move_text(g.get());
}

TEST(SearchDriver, NodeLimitIsMetExactly) {
    // Uneven limits such as 4321 would expose a check made only at round intervals. Depth 60
    // leaves the node limit as what stops the search.
    for (const u64 limit : {1000u, 4321u, 9999u, 23456u}) {
        game_ptr g = search_game(setup_chess);
        g->node_limit = limit;
        ASSERT_TRUE(search_and_play_move(g.get(), 60));
        EXPECT_EQ(moves_searched, limit);
        // A search cut short must still play a move.
        EXPECT_EQ(g->ply_count, 1u);
    }
}

TEST(SearchDriver, RepeatedSearchesFromTheSameSeedCountTheSameNodes) {
    u64 counts[2];
    for (u64& count : counts) {
        game_ptr g = search_game(setup_capablanca_chess);
        // Seeded after the game is set up and directly before the search, so both runs draw the
        // same random numbers. A new game each time keeps the first run's history out of the
        // second.
        seed_random(99);
        ASSERT_TRUE(search_and_play_move(g.get(), 5));
        count = moves_searched;
    }
    EXPECT_EQ(counts[0], counts[1]);
}

// A Courier pawn promotes only to a Ferz, little more than a pawn: a passed
// pawn one step from promoting must still be worth less than the Ferz.
TEST(SearchDriver, PawnPromotesEvenToAWeakPiece) {
    game_ptr g = search_game(setup_courier_chess, "12/9P2/k11/w11/12/12/11R/11K w - - 0 1");
    ASSERT_TRUE(search_and_play_move(g.get(), 4));
    // The Pawn on j7 can promote at once, yet four plies also allow lines that put it off, so the
    // values must favour promoting now.
    EXPECT_TRUE(is_promotion(g->move_history[0])) << last_move_text(g.get()) << thinking_lines;
}
