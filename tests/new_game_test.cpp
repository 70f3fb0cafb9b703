// "new" starts orthodox chess whatever was played before: XBoard sends
// "variant" after it only for a game that is not standard chess.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine_process.h"

using namespace vexlar::testing;
using namespace std::chrono_literals;

namespace {

const std::string variant_file = std::string(VEXLAR_TEST_DATA_DIR) + "/../data/variants.ini";
const std::string orthodox_black_moves =
    " a7-a6  b7-b6  c7-c6  d7-d6  e7-e6  f7-f6  g7-g6  h7-h6  a7-a5  b7-b5  c7-c5  d7-d5  e7-e5  f7-f5  g7-g5  h7-h5 "
    "Nb8-a6 Nb8-c6 Ng8-f6 Ng8-h6 ";

bool has_line_beginning(const std::vector<std::string>& lines, const std::string& start) {
    for (const std::string& line : lines)
        if (line.rfind(start, 0) == 0) return true;
    return false;
}

}  // namespace

TEST(NewGame, IsOrthodoxChessAfterEveryKindOfVariant) {
    const struct {
        const char* what;
        std::vector<std::string> before;
    } cases[] = {
        {"a built-in variant in XBoard mode", {"xboard", "protover 2", "new", "variant capablanca"}},
        {"a board of ten ranks", {"xboard", "protover 2", "new", "variant xiangqi"}},
        {"a built-in variant at the console", {"prompt off", "variant grand"}},
        {"a file variant at the console", {"prompt off", "variant Throne Chess"}},
        {"a file variant chosen through the option",
         {"xboard", "protover 2", "option Variant fairy selects=Throne Chess", "new", "variant fairy"}},
        {"a built-in choice of the option", {"xboard", "protover 2", "option Variant fairy selects=Amazon (8x8)",
                                             "new", "variant fairy"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine_process engine(VEXLAR_PROGRAM, {variant_file});
        replies_to(engine, c.before, 1);
        const std::vector<std::string> replies = replies_to(engine, {"new", "force", "e2e4", "moves"}, 2);
        EXPECT_EQ(replies, (std::vector<std::string>{"20 moves", orthodox_black_moves})) << engine.transcript();
        engine.send("quit");
        EXPECT_EQ(engine.wait_for_exit(60s), 0);
    }
}

TEST(NewGame, FollowedByAVariantStartsThatVariant) {
    engine_process engine(VEXLAR_PROGRAM, {variant_file});
    replies_to(engine, {"xboard", "protover 2"}, 1);
    EXPECT_EQ(replies_to(engine, {"new", "variant capablanca", "force", "moves"}, 2).front(), "28 moves");
    const std::vector<std::string> fairy =
        replies_to(engine, {"option Variant fairy selects=Throne Chess", "new", "variant fairy"}, 3);
    EXPECT_TRUE(has_line_beginning(fairy, "setup (")) << engine.transcript();
    engine.send("quit");
    EXPECT_EQ(engine.wait_for_exit(60s), 0);
}

// What XBoard sends for File > New Variant > Normal after a game of
// Capablanca chess, then the user's moves: the engine answers as in
// orthodox chess.
TEST(NewGame, AfterACapablancaGameXBoardsNewGameIsPlayedAsOrthodoxChess) {
    engine_process engine(VEXLAR_PROGRAM);
    replies_to(engine, {"xboard", "protover 2", "new", "variant capablanca", "level 40 5 0", "post", "hard", "easy",
                        "sd 3", "e2e4"},
               1);
    const std::vector<std::string> reply =
        replies_to(engine, {"new", "level 40 5 0", "post", "hard", "easy", "sd 3", "e2e4"}, 2);
    ASSERT_EQ(reply.size(), 1u) << engine.transcript();
    EXPECT_TRUE(is_move_line(reply[0])) << reply[0];
    // The move XBoard's user played next, refused while "new" kept the
    // variant: Bf1-c4 is legal whatever black answered.
    const std::vector<std::string> next = replies_to(engine, {"f1c4"}, 3);
    ASSERT_EQ(next.size(), 1u) << engine.transcript();
    EXPECT_TRUE(is_move_line(next[0])) << next[0];
    engine.send("quit");
    EXPECT_EQ(engine.wait_for_exit(60s), 0);
}

// In analysis the new game is orthodox chess as well, and it is analysed.
TEST(NewGame, DuringAnalysisTheNewOrthodoxGameIsAnalysed) {
    engine_process engine(VEXLAR_PROGRAM);
    replies_to(engine, {"xboard", "protover 2", "new", "variant capablanca", "post", "analyze"}, 1);
    replies_to(engine, {"new"}, 2);
    // Thinking lines of the new game come without a further command.
    const auto thinking = engine.read_until(is_thinking_line, 60s);
    ASSERT_TRUE(thinking) << engine.transcript();
    EXPECT_EQ(replies_to(engine, {"e2e4", "exit", "moves"}, 3),
              (std::vector<std::string>{"20 moves", orthodox_black_moves}))
        << engine.transcript();
    engine.send("quit");
    EXPECT_EQ(engine.wait_for_exit(60s), 0);
}
