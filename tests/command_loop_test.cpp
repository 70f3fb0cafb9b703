/*
 * Checks how a line of input is cleaned and matched to its row of the command table, what the
 * prompt shows, and what happens after a line when there is no game. The cases stand in tables
 * that a loop walks through, so a new case is one more row. Dispatch is checked by position:
 * moving or inserting a row in command_table shifts the expected numbers behind it.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "frontend_fixture.h"
#include "xboard/command_loop.h"

using namespace vexlar;
using vexlar::testing::FrontEnd;

namespace {

// Measures how far the returned reference lies from the start of command_table, so find_command
// must return an element of that table and not a copy. Rows count from 1.
int row_of(const char* line) { return static_cast<int>(&find_command(line) - command_table) + 1; }

}  // namespace

// Some words match with text behind them, others must be the whole line: "protover 2" gives row 2,
// while "xboard 2" and "quit now" fall through to row 50. A longer word that starts like a command
// is no match either, as "undone" and "sd5" show.
TEST(Dispatch, TheLinesFirstWordsChooseTheRow) {
    const struct {
        const char* line;
        int row;
    } cases[] = {
        {"xboard", 1},         {"xboard 2", 50},        {"protover 2", 2},     {"accepted variants", 3},
        {"rejected option", 4}, {"option Load variants", 5}, {"variants", 6},  {"variant capablanca", 7},
        {"new", 8},            {"new game", 50},        {"memory 64", 9},      {"set memory 64", 50},
        {"analyze", 10},       {"analyse", 10},         {"force", 11},         {"undo", 12},
        {"remove", 13},        {"setboard 8/8 w", 14},  {"pieceinfo", 15},     {"eval", 16},
        {"readfen a.fen", 17}, {"readepd a.epd", 17},   {"sd 5", 18},          {"go", 19},
        {"algorithm", 50},     {"st 10", 20},           {"computer", 21},      {"prompt on", 22},
        {"prompt off", 23},    {"say prompt on", 50},   {"lift e2", 24},       {"put", 25},
        {"random", 26},        {"easy", 27},            {"ponder off", 27},    {"hard", 28},
        {"ponder on", 28},     {"nopost", 29},          {"post", 30},          {"?", 31},
        {"? now", 31},         {"a?", 50},              {"hint", 32},          {"otim 100", 33},
        {"ping 7", 34},        {"result 1-0", 35},      {"time 100", 36},      {"time 100 level", 36},
        {"nps 1000", 37},      {"maxnodes 5", 38},      {"level 40 5 0", 39},  {"quit", 40},
        {"quit now", 50},      {"board", 41},           {"moves", 42},         {"e2e4", 50},
        {"", 50},              {"Opponent Name", 50},
        // Words further on are free text: a result comment, an engine name,
        // an option value or a file path runs no command of its own.
        {"result 1-0 {White wins; opponent asked to undo}", 35},
        {"result 1/2-1/2 {ponder on the draw? go ahead}", 35},
        {"option Variant configuration file=/home/new/setboard.ini", 5},
        {"readfen /tmp/quit", 17},
        {"ping 7 time 100", 34},
        {"name Post Office Engine", 50},
        {"e2e4 undo", 50},
        {"gone", 50},          {"timeout", 50},         {"undone", 50},        {"sd5", 50},
        {"pause", 43},         {"resume", 44},          {"paused", 50},
        {"st", 20},            {"prompt on now", 22},   {"ponder onward", 50}, {"force\tnow", 11},
        {"hover d5", 45},      {"draw", 46},            {"drawn", 50},         {"bk", 47},
        {"exit", 48},          {".", 49},               {". 5", 50},           {".5", 50},
    };
    for (const auto& c : cases) EXPECT_EQ(row_of(c.line), c.row) << '"' << c.line << '"';
    // Ties the 50 expected above for unmatched lines to the last row of the table.
    EXPECT_EQ(std::size(command_table), 50u);
}

// With a newline, the text is cut at the first one, together with the blanks and carriage return
// before it. Without a newline the end stays as it is, blanks included.
TEST(LineCleaning, TrimsTheLineEndAndLeadingWhiteSpace) {
    const struct {
        const char* raw;
        const char* trimmed;
        const char* cleaned;
    } cases[] = {
        {"ping 7\n", "ping 7", "ping 7"},
        {"  ping 7 \t\r\n", "  ping 7", "ping 7"},
        {"no newline  ", "no newline  ", "no newline  "},
        {"first\nsecond\n", "first", "first"},
        {"   \t \n", "", ""},
        {"\n", "", ""},
        {"", "", ""},
        {"\v\f x\n", "\v\f x", "x"},
    };
    for (const auto& c : cases) {
        // Both functions take a writable buffer, so each works on its own copy and a cut made by
        // the first cannot help the second to pass.
        std::string a = c.raw, b = c.raw;
        EXPECT_STREQ(trim_line_end(a.data()), c.trimmed) << '"' << c.raw << '"';
        EXPECT_STREQ(clean_line(b.data()), c.cleaned) << '"' << c.raw << '"';
    }
}

// The plus sign concerns the side to move: the rook on a1 attacks the white king in the second and
// third case alike, but the mark is missing when black is to move. The number is ply_count, not a
// counter from the FEN.
TEST_F(FrontEnd, PromptShowsGameSideAndCheck) {
    EXPECT_EQ(format_prompt(nullptr), "#[-]>");
    const struct {
        const char* fen;
        u64 ply;
        const char* prompt;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, "#[Test] 0w>"},
        {"4k3/8/8/8/8/8/8/r3K3 w - - 0 1", 0, "#[Test] 0w+>"},
        {"4k3/8/8/8/8/8/8/r3K3 b - - 0 1", 37, "#[Test] 37b>"},
        {"4k2R/8/8/8/8/8/8/4K3 b - - 0 1", 12, "#[Test] 12b+>"},
        // Two royal pieces: in check only when both are attacked.
        {"4k3/8/8/8/r6K/8/8/r2K4 w - - 0 1", 0, "#[Test] 0w+>"},
        {"4k3/8/8/8/7K/8/8/r2K4 w - - 0 1", 0, "#[Test] 0w>"},
    };
    for (const auto& c : cases) {
        game* g = vexlar::testing::make_king_rook_game(c.fen);
        g->ply_count = c.ply;
        EXPECT_EQ(format_prompt(g), c.prompt) << c.fen;
        destroy_game(g);
    }
}

TEST_F(FrontEnd, WithoutAGameTheMoveListIsEmptiedAfterEveryLine) {
    // A count left from before, so that the 0 below must come from the step itself.
    legal_moves.count = 3;
    run_steps_after_line();
    EXPECT_EQ(legal_moves.count, 0);
}
