// Moves the program plays through its standard input and output: a quiet
// mate, a promotion and a drop mate, each at a small fixed depth.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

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

// In Burmese chess the side left without a move loses: the engine stalemates
// to win, and then, to move for the stalemated side, announces its loss.
TEST(PlayedMoves, BurmeseStalemateIsPlayedForAndCountsAsALoss) {
    engine_process engine(VEXLAR_PROGRAM);
    for (const char* line : {"xboard", "protover 2", "variant burmese", "force",
                             "setboard k7/2K5/8/4N3/8/8/8/8 w - - 0 1", "sd 3", "go"})
        engine.send(line);
    const auto move =
        engine.read_until([](const std::string& line) { return line.rfind("move ", 0) == 0; }, 60s);
    ASSERT_TRUE(move) << engine.transcript();
    // A King and a Knight cannot mate; only the stalemate wins.
    EXPECT_EQ(move->back(), "move e5c6 ");
    engine.send("force");
    engine.send("go");
    const auto result = engine.read_until([](const std::string& line) { return line.find('{') != std::string::npos; }, 60s);
    ASSERT_TRUE(result) << engine.transcript();
    EXPECT_EQ(result->back(), "1-0 {White mates}");
    engine.send("quit");
    EXPECT_EQ(engine.wait_for_exit(60s), 0);
}

// Shuffled arrays in XBoard's fischerandom: a castling comes out by the name
// of its rook's side, also where the king stays on its square; and a search
// over castlings whose rook squares are taken moves instead of looping on a
// board the takings-back have spoilt.
TEST(PlayedMoves, ShuffledArraysCastleByNameAndSearchToAMove) {
    const struct {
        const char* fen;
        const char* moves;
        const char* depth;
        const char* move_line;  // "" for any move
    } cases[] = {
        // Its only move: the rook goes from h1 to f1, the king stays on g1.
        {"k4r2/8/8/8/8/7p/7P/6KR w H - 0 1", "", "3", "move O-O"},
        // Mate by the rook landing on d1 while the king steps to c1.
        {"2rkr3/2p1p3/8/8/8/8/8/RK6 w A - 0 1", "", "3", "move O-O-O"},
        {"rkbqnrnb/pppppppp/8/8/8/8/PPPPPPPP/RKBQNRNB w FAfa - 0 1", "d2d4 d7d5 e1d3 e8d6 g2g3", "11", ""},
    };
    for (const auto& c : cases) {
        engine_process engine(VEXLAR_PROGRAM);
        std::vector<std::string> lines{"xboard", "protover 2", "variant fischerandom", "force",
                                       std::string("setboard ") + c.fen};
        std::istringstream moves(c.moves);
        for (std::string m; moves >> m;) lines.push_back(m);
        lines.push_back(std::string("sd ") + c.depth);
        lines.push_back("go");
        for (const std::string& line : lines) engine.send(line);
        const auto out = engine.read_until([](const std::string& line) { return line.rfind("move ", 0) == 0; }, 60s);
        ASSERT_TRUE(out) << c.fen << "\n" << engine.transcript();
        if (*c.move_line) {
            EXPECT_EQ(out->back(), c.move_line) << c.fen;
        }
        EXPECT_TRUE(engine.lines_until_pong(1, 60s)) << engine.transcript();
        engine.send("quit");
        EXPECT_EQ(engine.wait_for_exit(60s), 0);
    }
}

// Shuffled arrays written with K, Q, k and q, as many tools write them and
// interfaces send them: both castlings of both sides are played by name.
TEST(PlayedMoves, ShuffledArraysReadKQkqAsTheOutermostRooks) {
    const struct {
        const char* variant;
        const char* fen;
    } cases[] = {
        {"fischerandom", "rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w KQkq - 0 1"},
        {"fischerandom", "rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w kqKQ - 0 1"},
        {"fischerandom", "1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1R2K1R1 w KQkq - 0 1"},
        {"caparandom", "rk7r/pppppppppp/10/10/10/10/PPPPPPPPPP/RK7R w KQkq - 0 1"},
    };
    for (const auto& c : cases) {
        for (const char* white : {"O-O", "O-O-O"}) {
            SCOPED_TRACE(std::string(c.fen) + " " + white);
            engine_process engine(VEXLAR_PROGRAM);
            const std::string black = std::string(white) == "O-O" ? "O-O-O" : "O-O";
            for (const std::string& line : {std::string("xboard"), std::string("protover 2"),
                                            std::string("variant ") + c.variant, std::string("force"),
                                            std::string("setboard ") + c.fen, std::string(white), black})
                engine.send(line);
            const auto lines = engine.lines_until_pong(1, 60s);
            ASSERT_TRUE(lines) << engine.transcript();
            for (const std::string& line : *lines) EXPECT_EQ(line.find("Illegal move"), std::string::npos) << line;
            // Both castlings were made: the next castling is refused.
            engine.send(white);
            const auto after = engine.lines_until_pong(2, 60s);
            ASSERT_TRUE(after) << engine.transcript();
            EXPECT_EQ(after->size(), 1u);
            EXPECT_EQ(after->empty() ? "" : after->front(), std::string("Illegal move: ") + white);
        }
    }
}
