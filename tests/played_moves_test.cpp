// Moves the program plays through its standard input and output: a quiet
// mate, a promotion and a drop mate, each at a small fixed depth.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine_process.h"

using namespace std::chrono_literals;
using vexlar::testing::engine_process;

// Each case runs in a new process, so no position or setting carries over. In the first, the rook
// mates on a8 because the king's own pawns block its escape; in the last, the knight in hand mates
// on f7 because rook and pawns fill the squares around h8.
TEST(PlayedMoves, MatePromotionAndDropComeOutAsMoveLines) {
    const struct {
        const char* variant;
        const char* fen;
        const char* move_line;
    } cases[] = {
        {"normal", "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "move a1a8 "},
        {"normal", "8/1P5k/8/8/8/8/8/K7 w - - 0 1", "move b7b8q"},
        {"pocketknight", "6rk/6pp/8/8/8/8/8/K7[N] w - - 0 1", "move N@f7"},
    };
    for (const auto& c : cases) {
        engine_process engine(VEXLAR_PROGRAM);
        const std::string variant = c.variant, fen = c.fen;
        // The variant goes before the position, and force keeps the program from moving until go.
        for (const std::string& line : {std::string("xboard"), std::string("protover 2"), "variant " + variant,
                                        std::string("force"), "setboard " + fen, std::string("sd 3"),
                                        std::string("go")})
            engine.send(line);
        // Reading stops at the first move line, so the last line collected is the one to compare,
        // including its trailing blank.
        const auto lines =
            engine.read_until([](const std::string& line) { return line.rfind("move ", 0) == 0; }, 60s);
        ASSERT_TRUE(lines) << c.fen << "\n" << engine.transcript();
        EXPECT_EQ(lines->back(), c.move_line) << c.fen;
        engine.send("quit");
        EXPECT_EQ(engine.wait_for_exit(60s), 0);
    }
}
