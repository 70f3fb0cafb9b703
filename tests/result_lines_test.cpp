// The result lines the engine owes the interface: right after its own move
// that leaves the other side without a move, and, when it is to move, the
// fifty-move claim exactly where XBoard accepts it.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine_process.h"

using namespace vexlar::testing;
using namespace std::chrono_literals;

namespace {

// An engine in XBoard mode, its handshake answered, set to the position.
void start(engine_process& engine, const std::string& variant, const std::string& fen) {
    for (const std::string& line : {std::string("xboard"), std::string("protover 2"), std::string("new"),
                                    "variant " + variant, std::string("force"), "setboard " + fen})
        engine.send(line);
    engine.lines_until_pong(0, 60s);
}

}  // namespace

TEST(ResultLines, TheEnginesOwnMateIsAnnouncedRightAfterItsMove) {
    const struct {
        const char* variant;
        const char* fen;
        const char* move;
        const char* result;
    } cases[] = {
        {"normal", "6k1/8/8/8/8/8/r4PPP/7K b - - 0 1", "move a2a1 ", "0-1 {Black mates}"},
        {"normal", "7k/R5pp/8/8/8/8/8/6K1 w - - 0 1", "move a7a8 ", "1-0 {White mates}"},
        {"capablanca", "9k/10/10/10/10/10/r7PP/9K b - - 0 1", "move a2a1 ", "0-1 {Black mates}"},
        {"capablanca", "9k/R7pp/10/10/10/10/10/9K w - - 0 1", "move a7a8 ", "1-0 {White mates}"},
        {"xiangqi", "3k5/R7R/9/9/9/9/9/9/9/4K4 w - - 0 1", nullptr, "1-0 {White mates}"},
        // The side left without a move loses, stalemated or not.
        {"burmese", "k7/2K5/8/4N3/8/8/8/8 w - - 0 1", "move e5c6 ", "1-0 {White mates}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        engine_process engine(VEXLAR_PROGRAM);
        start(engine, c.variant, c.fen);
        const std::vector<std::string> replies = replies_to(engine, {"sd 3", "go"}, 1);
        ASSERT_EQ(replies.size(), 2u) << engine.transcript();
        // Where several moves mate, any of them will do.
        if (c.move) EXPECT_EQ(replies[0], c.move);
        else EXPECT_TRUE(is_move_line(replies[0])) << replies[0];
        EXPECT_EQ(replies[1], c.result);
        // Asked to move in the finished game, it answers as before.
        EXPECT_EQ(replies_to(engine, {"go"}, 2), std::vector<std::string>{c.result});
        engine.send("quit");
        EXPECT_EQ(engine.wait_for_exit(60s), 0);
    }
}

TEST(ResultLines, AnOrdinaryMoveIsFollowedByNoResult) {
    engine_process engine(VEXLAR_PROGRAM);
    start(engine, "normal", "6k1/8/8/8/8/8/r5PP/6K1 b - - 0 1");
    const std::vector<std::string> replies = replies_to(engine, {"sd 3", "go"}, 1);
    ASSERT_EQ(replies.size(), 1u) << engine.transcript();
    EXPECT_TRUE(is_move_line(replies[0])) << replies[0];
    engine.send("quit");
    EXPECT_EQ(engine.wait_for_exit(60s), 0);
}

// Each case is XBoard's own verdict: it accepts the claim after the case's
// plies and gives the game away for it one ply earlier. The engine must
// claim exactly there, and play a move one ply earlier.
TEST(ResultLines, XiangqiFiftyMoveClaimsAreMadeExactlyWhereXBoardAcceptsThem) {
    std::ifstream cases(std::string(VEXLAR_TEST_DATA_DIR) + "/data/xiangqi_fifty_claims.tsv");
    ASSERT_TRUE(cases);
    int tried = 0;
    for (std::string row; std::getline(cases, row);) {
        if (row.empty() || row[0] == '#') continue;
        std::istringstream fields(row);
        std::string name, fen, plies_text, moves_text;
        std::getline(fields, name, '\t');
        std::getline(fields, fen, '\t');
        std::getline(fields, plies_text, '\t');
        std::getline(fields, moves_text);
        std::vector<std::string> moves;
        std::istringstream words(moves_text);
        for (std::string m; words >> m;) moves.push_back(m);
        const std::size_t plies = std::stoul(plies_text);
        ASSERT_EQ(moves.size(), plies) << name;
        for (const std::size_t played : {plies - 1, plies}) {
            SCOPED_TRACE(name + ", after " + std::to_string(played) + " plies");
            engine_process engine(VEXLAR_PROGRAM);
            start(engine, "xiangqi", fen);
            std::vector<std::string> lines(moves.begin(), moves.begin() + static_cast<std::ptrdiff_t>(played));
            lines.insert(lines.end(), {"sd 2", "go"});
            const std::vector<std::string> replies = replies_to(engine, lines, 1);
            ASSERT_EQ(replies.size(), 1u) << engine.transcript();
            if (played == plies) EXPECT_EQ(replies[0], "1/2-1/2 {Draw by 50 move rule}");
            else EXPECT_TRUE(is_move_line(replies[0])) << replies[0];
            engine.send("quit");
            EXPECT_EQ(engine.wait_for_exit(60s), 0);
        }
        ++tried;
    }
    EXPECT_GT(tried, 0);
}

// A self-play game in XBoard that the engine lost by a false claim: its last
// hundred plies hold many checks, which XBoard leaves out of the count.
TEST(ResultLines, ChecksDoNotBringAXiangqiFiftyMoveClaim) {
    std::ifstream game(std::string(VEXLAR_TEST_DATA_DIR) + "/data/xiangqi_checks_game.txt");
    ASSERT_TRUE(game);
    engine_process engine(VEXLAR_PROGRAM);
    start(engine, "xiangqi", "rheakaehr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RHEAKAEHR w - - 0 1");
    std::vector<std::string> lines;
    int plies = 0;
    for (std::string m; std::getline(game, m);)
        if (!m.empty() && m[0] != '#') {
            lines.push_back(m);
            ++plies;
        }
    EXPECT_EQ(plies, 366);
    lines.insert(lines.end(), {"sd 2", "go"});
    const std::vector<std::string> replies = replies_to(engine, lines, 1);
    ASSERT_EQ(replies.size(), 1u) << engine.transcript();
    EXPECT_TRUE(is_move_line(replies[0])) << replies[0];
    engine.send("quit");
    EXPECT_EQ(engine.wait_for_exit(60s), 0);
}
