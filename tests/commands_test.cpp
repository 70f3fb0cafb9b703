/*
 * Runs command lines through the same lookup as the command loop and checks what the handlers
 * leave behind: the text they write, the global settings, and the fields of current_game. Many
 * commands have two effects, a setting kept for later games and a change to the game being played,
 * and the tests cover both, as well as the case without a game. Since the state is global, steps
 * within a test often build on the ones before, so their order matters. Loops that need a fresh
 * state destroy the game and make a new one for each case.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <limits>
#include <string>

#include "board/geometry.h"
#include "board/make_move.h"
#include "board/zobrist.h"
#include "capture_output.h"
#include "frontend_fixture.h"
#include "search/hash.h"
#include "search/time_control.h"
#include "variant_checks.h"
#include "variants/setups.h"
#include "xboard/command_loop.h"
#include "xboard/commands.h"
#include "xboard/protocol.h"

using namespace vexlar;
using vexlar::testing::capture_output;
using vexlar::testing::FrontEnd;
using vexlar::testing::make_king_rook_game;
using vexlar::testing::prepare_process_tables;

namespace {

// The handler receives the whole line, command word included, and finds its own arguments in it.
void dispatch(const char* line) { find_command(line).handle(line); }
std::string output_of(const char* line) { return capture_output(1, [&] { dispatch(line); }); }

constexpr const char* kings_only = "4k3/8/8/8/8/8/8/4K3 w - - 0 1";

}  // namespace

// Positions count from 1, so 6 in "ping 7" is the digit. A position behind the end gives an empty
// text instead of a pointer past the terminator, which lets a handler ask for its argument without
// checking the length first.
TEST(CommandArguments, TextFromAPositionStopsAtTheLineEnd) {
    EXPECT_STREQ(text_from("ping 7", 6), "7");
    EXPECT_STREQ(text_from("ping", 6), "");
    EXPECT_STREQ(text_from("ping 7", 1), "ping 7");
    EXPECT_STREQ(text_from("", 9), "");
}

// A failed read returns false and leaves the variable alone, which is why handlers can keep an old
// setting by ignoring the result. A number out of range counts as read and becomes the nearest
// limit. Text behind the digits is ignored, but a sign must touch its digits: "- 3" is no number.
TEST(CommandArguments, NumbersReadLikeFormattedInputAndSaturate) {
    constexpr i32 i32_max = std::numeric_limits<i32>::max(), i32_min = std::numeric_limits<i32>::min();
    const struct {
        const char* text;
        bool read;
        i32 value;
    } signed_cases[] = {
        {"7", true, 7},          {"  -12", true, -12},         {"+5", true, 5},
        {"12abc", true, 12},     {"abc", false, 99},           {"", false, 99},
        {"- 3", false, 99},      {"99999999999", true, i32_max}, {"-99999999999999999999", true, i32_min},
    };
    for (const auto& c : signed_cases) {
        // The start value 99 appears in the table as the expected value of each failed read.
        i32 value = 99;
        EXPECT_EQ(read_i32(c.text, value), c.read) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    const struct {
        const char* text;
        bool read;
        u64 value;
    } unsigned_cases[] = {
        {" 64", true, 64},
        {"18446744073709551615", true, std::numeric_limits<u64>::max()},
        {"99999999999999999999", true, std::numeric_limits<u64>::max()},
        {"x", false, 5},
    };
    for (const auto& c : unsigned_cases) {
        u64 value = 5;
        EXPECT_EQ(read_u64(c.text, value), c.read) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST_F(FrontEnd, SettingsCommandsChangeTheirFlags) {
    // The answer to "xboard" is an empty line, and the command also turns the prompt off.
    EXPECT_EQ(output_of("xboard"), "\n");
    EXPECT_FALSE(prompt_mode);
    EXPECT_TRUE(xboard_mode);
    dispatch("prompt on");
    EXPECT_TRUE(prompt_mode);
    dispatch("prompt off");
    EXPECT_FALSE(prompt_mode);
    // The prompt commands change the prompt alone; turning it on and off again does not leave
    // xboard mode.
    EXPECT_TRUE(xboard_mode);

    const struct {
        const char* line;
        bool ponder;
    } ponder_cases[] = {{"hard", true}, {"easy", false}, {"ponder on", true}, {"ponder off", false}};
    // Each line expects the opposite of the one before it, so a command that did nothing would be
    // noticed.
    for (const auto& c : ponder_cases) {
        dispatch(c.line);
        EXPECT_EQ(ponder_enabled, c.ponder) << c.line;
    }

    // The setting is a function pointer, not a flag: null means that no thinking output is sent.
    dispatch("post");
    EXPECT_EQ(default_thinking_output, send_to_gui);
    dispatch("nopost");
    EXPECT_EQ(default_thinking_output, nullptr);

    dispatch("force");
    EXPECT_TRUE(force_mode);

    // The rejected feature's name decides: "setboard" leaves resend_options off, "Load variants"
    // turns it on.
    dispatch("rejected setboard");
    EXPECT_FALSE(resend_options);
    dispatch("rejected Load variants");
    EXPECT_TRUE(resend_options);

    // Draws a number first, so that the index checked below comes from "random" and not from a
    // generator nobody has used.
    next_random_u32();
    dispatch("random");
    EXPECT_EQ(random_index, 624);  // freshly seeded
}

// The cases run in order on one setting. After "sd -3" the value stays at -3 through "sd x", which
// has no number, and through "xsd 9", which is not the depth command at all.
TEST_F(FrontEnd, DepthLimitKeepsItsValueWhenNoNumberIsGiven) {
    const struct {
        const char* line;
        i32 depth;
    } cases[] = {{"sd 7", 7}, {"sd -3", -3}, {"sd x", -3}, {"xsd 9", -3}, {"sd  12", 12}};
    for (const auto& c : cases) {
        dispatch(c.line);
        EXPECT_EQ(depth_limit, c.depth) << c.line;
    }
}

TEST_F(FrontEnd, MemorySetsTheTableSizeForEveryGame) {
    dispatch("memory 4096");
    // The figures fit 24 bytes an entry: 4096 MB are 4294967296 bytes, and divided by 24 that
    // gives 178956970. The byte count is exactly 2^32, which would become 0 in 32 bits.
    EXPECT_EQ(tt_size_setting, 178956970u);  // no 32-bit wrap
    dispatch("memory 99999999999999999999");
    EXPECT_EQ(tt_size_setting, std::numeric_limits<u64>::max());  // no 64-bit wrap
    EXPECT_EQ(output_of("memory lots"), "telluser Warning: 'memory lots' names no size in megabytes; ignored\n");
    EXPECT_EQ(output_of("memory -5"), "telluser Warning: 'memory -5' names no size in megabytes; ignored\n");
    // The two refused lines have left the earlier setting in place.
    EXPECT_EQ(tt_size_setting, std::numeric_limits<u64>::max());

    current_game = make_king_rook_game(kings_only);
    dispatch("memory 64");
    // The setting keeps the plain quotient, 67108864 / 24 = 2796202, while the game's table gets
    // the largest power of two that fits, 2^21 = 2097152. With a game in progress the new size
    // takes effect at once.
    EXPECT_EQ(tt_size_setting, 2796202u);
    EXPECT_EQ(current_game->tt_entries, 2097152u);
    EXPECT_EQ(current_game->transposition_table->table_size, 2097152u);
}

TEST_F(FrontEnd, MemoryThatCannotBeHadLeavesAWorkingTableAndSaysSo) {
    prepare_process_tables();
    current_game = make_king_rook_game(kings_only);
    // Asks for about 10^14 bytes, far more than a machine is expected to give.
    const std::string reply = output_of("memory 99999999");
    const u64 obtained = current_game->transposition_table->table_size;
    // After a failed request tt_entries still holds the count asked for, and table_size the count
    // obtained. The message is built from both, so they must not be made equal before it is
    // written.
    EXPECT_LT(obtained, current_game->tt_entries);
    EXPECT_EQ(reply, "telluser Hash table of " + std::to_string(current_game->tt_entries) +
                         " entries could not be allocated; using " + std::to_string(obtained) + " entries\n");
    // Later games ask for what was obtained, and are not told again.
    EXPECT_EQ(tt_size_setting, obtained);
    EXPECT_EQ(output_of("new"), "");
    EXPECT_EQ(current_game->transposition_table->table_size, obtained);
}

TEST_F(FrontEnd, ClockCommandsSetTheTimeControl) {
    EXPECT_EQ(output_of("time 150"), "");  // no game: nothing happens
    EXPECT_EQ(output_of("level 40 5 0"), "");

    constexpr i32 before = 777;  // every field before the command
    constexpr i32 max_ms = std::numeric_limits<i32>::max();
    constexpr const char* unchanged = "";
    // "time" counts hundredths of a second and keeps a reserve: 150 is 1500 ms and is stored as
    // 1300, while 20 is 200 ms and is stored as 100. "level" takes 200 ms off only when there is
    // no increment: "40 5 0" gives 300000 - 200 = 299800, but "0 0:30 5" keeps the full 30000. In
    // "level 1e9 0:1e308 0" the moves stop at 1000000 and the seconds at 1000000 too, hence
    // 1000000000 - 200 ms.
    const struct {
        const char* line;
        i32 time_left, increment, moves;
        const char* telluser;  // text after "telluser ", or none
    } cases[] = {
        {"time 150", 1300, before, before, nullptr},
        {"time 20", 100, before, before, nullptr},
        {"time 15", 50, before, before, nullptr},
        {"time 5", 50, before, before, nullptr},
        {"time 0", 0, before, before, nullptr},
        {"time -1", -10, before, before, nullptr},  // the flag has fallen
        {"time 99999999999", max_ms, before, before, nullptr},
        {"time soon", before, before, before, "Warning: 'time soon' names no time; the clock is unchanged\n"},
        {"level 40 5 0", 299800, 0, 40, nullptr},
        {"level 0 2 12", 120000, 12000, 0, nullptr},
        {"level 40 0:30 0", 29800, 0, 40, nullptr},
        {"level 0 0:30 5", 30000, 5000, 0, nullptr},
        {"level 1 0 0", 0, 0, 1, nullptr},
        {"level 40 99999999999 99999999999", max_ms, max_ms, 40, nullptr},
        // XBoard sends sub-second increments with a fraction.
        {"level 0 0:10 0.1", 10000, 100, 0, nullptr},
        {"level 0 0:03 0.03", 3000, 30, 0, nullptr},
        {"level 40 0:30 0.0", 29800, 0, 40, nullptr},
        {"level 40 5 nan", before, before, before, "Warning: cannot read the time control 'level 40 5 nan'; it is unchanged\n"},
        {"level 40 5", before, before, before, "Warning: cannot read the time control 'level 40 5'; it is unchanged\n"},
        {"level 40 5:x 0", before, before, before,
         "Warning: cannot read the time control 'level 40 5:x 0'; it is unchanged\n"},
        {"level 40 -5 0", before, before, before,
         "Warning: negative numbers in the time control 'level 40 -5 0'; it is unchanged\n"},
        {"level 40 5 -2", before, before, before,
         "Warning: negative numbers in the time control 'level 40 5 -2'; it is unchanged\n"},
        // Huge and fractional fields are bounded before they become milliseconds.
        {"level 0 0 1e308", 0, max_ms, 0, nullptr},
        {"level 40 5 3000000", 300000, max_ms, 40, nullptr},
        {"level 0 1e308 0", max_ms, 0, 0, nullptr},
        {"level 1e9 0:1e308 0", 999999800, 0, 1000000, nullptr},
        {"level 0 0.5 0", 29800, 0, 0, nullptr},
        {"level 40.7 1:30.5 0.25", 90500, 250, 40, nullptr},
        {"level 0 inf 0", before, before, before, "Warning: cannot read the time control 'level 0 inf 0'; it is unchanged\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        destroy_game(current_game);
        // A fresh game for each case, because search_interrupt must start out null for the check
        // at the end of the loop.
        current_game = make_king_rook_game(kings_only);
        time_control& tc = current_game->time_control;
        // None of the expected results is 777, so a field that was left alone can be told from one
        // that was written.
        tc.time_left[0] = tc.time_left[1] = tc.time_increment[0] = tc.time_increment[1] = before;
        tc.moves_per_period = tc.moves_to_go = before;
        tc.fixed_move_time = 0;
        EXPECT_EQ(output_of(c.line), c.telluser ? std::string("telluser ") + c.telluser : unchanged);
        // Both sides get the same clock from one command, whichever side the engine plays.
        EXPECT_EQ(tc.time_left[0], c.time_left);
        EXPECT_EQ(tc.time_left[1], c.time_left);
        EXPECT_EQ(tc.time_increment[0], c.increment);
        EXPECT_EQ(tc.time_increment[1], c.increment);
        EXPECT_EQ(tc.moves_per_period, c.moves);
        EXPECT_EQ(tc.moves_to_go, c.moves);
        // A clock that was set is the one the search watches.
        EXPECT_EQ(tc.fixed_move_time, 0);
        // A refused line must not install the clock test either: the pointer stays null as in the
        // new game. An accepted one, "time" or "level", installs is_time_up.
        EXPECT_EQ(current_game->search_interrupt, c.telluser ? nullptr : is_time_up);
    }
}

// Three commands compete for the way the search is stopped. "st" installs the fixed-time test,
// "time" and "otim" update the clocks without replacing it, and "level" goes back to the clock.
TEST_F(FrontEnd, TheClockReportsKeepAFixedTimePerMoveUntilLevel) {
    current_game = make_king_rook_game(kings_only);
    // XBoard in fixed-time mode: "st" once, then the clocks before every move.
    dispatch("st 1");
    dispatch("time 100");
    dispatch("otim 90");
    time_control& tc = current_game->time_control;
    EXPECT_EQ(tc.fixed_move_time, 1000);
    EXPECT_EQ(current_game->search_interrupt, is_fixed_time_up);
    // From "time 100": 1000 ms less the 200 ms reserve, for both sides. "otim 90" has not touched
    // these fields; its 900 - 200 = 700 ms waits in clock_reports.
    EXPECT_EQ(tc.time_left[0], 800);
    EXPECT_EQ(tc.time_left[1], 800);
    // The opponent's clock is set when the engine is to move, once "go" has
    // said which side that is.
    EXPECT_TRUE(clock_reports.opponent_clock_known);
    EXPECT_EQ(clock_reports.opponent_time_left, 700);
    EXPECT_EQ(output_of("otim soon"), "telluser Warning: 'otim soon' names no time; the clock is unchanged\n");
    dispatch("level 40 5 0");
    EXPECT_EQ(tc.fixed_move_time, 0);
    EXPECT_EQ(current_game->search_interrupt, is_time_up);
    // A new game has neither.
    dispatch("new");
    EXPECT_FALSE(clock_reports.opponent_clock_known);
    // The "st" given before "level" does not come back with the next game.
    EXPECT_EQ(current_game->time_control.fixed_move_time, 0);
}

TEST_F(FrontEnd, TheClockReportAfterAMovePricesTheInterfacesCost) {
    current_game = make_king_rook_game(kings_only);
    // The overhead is not part of the game, so it is reset before and after the test; otherwise it
    // would carry over from one test to another.
    reset_interface_overhead();
    dispatch("level 0 0:10 0.1");
    // The engine's move: the clock stood at 10 s, the engine measured 300 ms;
    // the next report, 9.6 s, charged 400 ms less the 100 ms increment.
    const auto played = [&](i64 clock_before, i64 used, u64 ply) {
        // Fills in what is known after an engine move. The next report uses it only if the move is
        // still pending and move_ply equals the game's ply_count, which shows that nothing was
        // played or taken back in between.
        clock_reports.move_pending = true;
        clock_reports.move_ply = ply;
        clock_reports.clock_before_ms = clock_before;
        clock_reports.increment_ms = 100;
        clock_reports.used_ms = used;
    };
    played(10000, 300, current_game->ply_count);
    dispatch("time 960");
    // The clock went from 10000 to 9600 although 100 was added, so 10000 + 100 - 9600 = 500 ms
    // were charged. The engine measured 300 of them, and the other 200 are the interface's cost.
    EXPECT_EQ(interface_overhead_ms(), 200);
    EXPECT_FALSE(clock_reports.move_pending);
    EXPECT_TRUE(clock_reports.engine_clock_known);
    // The report is kept here in full, without the reserve that is taken off the game's clock.
    EXPECT_EQ(clock_reports.engine_clock_ms, 9600);
    // A report that follows another change of the game, or comes with a
    // fixed time per move, prices nothing.
    played(10000, 0, current_game->ply_count + 1);
    dispatch("time 100");
    // Had this report been priced, it would have charged 10000 + 100 - 1000 = 9100 ms, so the
    // unchanged 200 shows that it was passed over.
    EXPECT_EQ(interface_overhead_ms(), 200);
    dispatch("st 5");
    // The ply matches this time, so the fixed time per move set by "st 5" is what keeps the report
    // from being priced.
    played(10000, 0, current_game->ply_count);
    dispatch("time 100");
    EXPECT_EQ(interface_overhead_ms(), 200);
    reset_interface_overhead();
}

TEST_F(FrontEnd, ResultEndsPlayUntilACommandStartsIt) {
    current_game = make_king_rook_game(kings_only);
    // Cleared by hand, so that the flag checked next is the work of "result".
    force_mode = false;
    dispatch("result 1-0 {White wins on time}");
    EXPECT_TRUE(force_mode);
    dispatch("go");
    EXPECT_FALSE(force_mode);
}

TEST_F(FrontEnd, FixedTimePerMove) {
    dispatch("st 10");
    EXPECT_EQ(move_time_setting, 10);  // kept for the games to come

    // The node limit is the node rate times the seconds per move: 1000 * 10 = 10000. The product
    // needs 64 bits, as the saturated time shows, whereas the milliseconds stop at the 32-bit
    // maximum. "st soon" is ignored without a message, a negative number with one.
    const struct {
        const char* line;
        i32 setting, fixed_ms;
        u64 nodes;
        const char* reply;
    } cases[] = {
        {"st 10", 10, 10000, 10000, ""},  // after "nps 1000"
        {"st 0", 0, 0, 0, ""},
        {"st 99999999999", std::numeric_limits<i32>::max(), std::numeric_limits<i32>::max(),
         1000ull * std::numeric_limits<i32>::max(), ""},
        {"st soon", 5, 5000, 5, ""},
        {"st -3", 5, 5000, 5, "telluser Warning: ignoring a negative time per move\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        destroy_game(current_game);
        current_game = make_king_rook_game(kings_only);
        nps_setting = 1000;
        move_time_setting = 5;
        // Installs the fixed-time test in advance, since the refused lines are expected to find it
        // still there.
        set_fixed_move_time(current_game, 5000);
        // Differs from 1000 * 5, the limit these settings would give, so a refused line that still
        // recomputed the limit would be caught.
        current_game->node_limit = 5;
        EXPECT_EQ(output_of(c.line), c.reply);
        EXPECT_EQ(move_time_setting, c.setting);
        EXPECT_EQ(current_game->time_control.fixed_move_time, c.fixed_ms);
        EXPECT_EQ(current_game->search_interrupt, is_fixed_time_up);
        EXPECT_EQ(current_game->node_limit, c.nodes);
    }
}

TEST_F(FrontEnd, GoMakesTheEngineTheSideToMoveAndCountsMovesToGo) {
    EXPECT_EQ(output_of("go"), "");  // no game: nothing happens
    EXPECT_EQ(engine_side, 1);

    // The moves already made come off the period. At ply 3 black has made one, leaving 39, while
    // white to move counts two, leaving 38. At ply 82 white has made 41; 41 mod 40 is 1, so one
    // move of the new period is gone and 39 remain.
    const struct {
        const char* fen;
        u64 ply;
        i32 period, moves_to_go;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, 40, 40},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 2, 40, 39},
        {"4k3/8/8/8/8/8/8/4K3 b - - 0 1", 3, 40, 39},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 3, 40, 38},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 82, 40, 39},
        {"4k3/8/8/8/8/8/8/4K3 b - - 0 1", 9, 0, 17},  // no period: left alone
    };
    for (const auto& c : cases) {
        destroy_game(current_game);
        current_game = make_king_rook_game(c.fen);
        current_game->ply_count = c.ply;
        current_game->time_control.moves_per_period = c.period;
        // A value no calculation here produces; it must survive when the period is 0, which could
        // not be divided by.
        current_game->time_control.moves_to_go = 17;
        force_mode = true;
        dispatch("go");
        EXPECT_EQ(engine_side, current_game->board.side_to_move);
        EXPECT_FALSE(force_mode);
        EXPECT_EQ(current_game->time_control.moves_to_go, c.moves_to_go) << c.ply;
    }
}

TEST_F(FrontEnd, NodeRateAndNodeLimit) {
    dispatch("nps 1000");
    EXPECT_EQ(nps_setting, 1000);
    dispatch("nps many");
    EXPECT_EQ(nps_setting, 1000);

    current_game = make_king_rook_game(kings_only);
    // A leftover limit, so that the 0 below shows the command has written it.
    current_game->node_limit = 5;
    dispatch("nps 1000");
    EXPECT_EQ(current_game->node_limit, 0u);  // no time per move to spend it in
    move_time_setting = 10;
    dispatch("nps 1000");
    EXPECT_EQ(current_game->node_limit, 10000u);
    // The product, 4 * 10^12, does not fit 32 bits, so the factors must be widened before they are
    // multiplied.
    move_time_setting = 2000000;
    dispatch("nps 2000000");
    EXPECT_EQ(current_game->node_limit, 4000000000000u);

    dispatch("maxnodes 123456789012");
    EXPECT_EQ(current_game->node_limit, 123456789012u);
    // Without a number the limit is removed, unlike "sd" and "nps", which then keep their old
    // value.
    dispatch("maxnodes");
    EXPECT_EQ(current_game->node_limit, 0u);
}

// Without a game the command changes nothing, not even the global flags. With one, it stops the
// engine from playing, marks the game as analysed and turns the thinking output on, even if "post"
// was never sent.
TEST_F(FrontEnd, AnalyzeNeedsAGame) {
    dispatch("analyze");
    EXPECT_FALSE(force_mode);
    EXPECT_EQ(default_thinking_output, nullptr);

    current_game = make_king_rook_game(kings_only);
    dispatch("analyse");
    EXPECT_TRUE(force_mode);
    EXPECT_EQ(current_game->analyse_mode, 1);
    EXPECT_EQ(default_thinking_output, send_to_gui);
}

TEST_F(FrontEnd, PingAnswersWithTheTextAfterTheWord) {
    EXPECT_EQ(output_of("ping 7"), "pong 7\n");
    EXPECT_EQ(output_of("ping"), "pong \n");
    // The text is sent back as it came; used as a format string, the percent signs would be
    // interpreted.
    EXPECT_EQ(output_of("ping %s%n"), "pong %s%n\n");
}

// The answer is laid out like a FEN board, top rank first, with Y on the squares the piece can
// move to and numbers for runs of other squares. For the king on e1 the last two ranks read 3YYY2
// (d2, e2, f2) and 3Y1Y2 (d1, f1).
TEST_F(FrontEnd, LiftHighlightsTheSquareNamedInTheText) {
    EXPECT_EQ(output_of("lift g1"), "");  // no game

    current_game = make_king_rook_game("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    EXPECT_EQ(output_of("lift e1"), "highlight 8/8/8/8/8/8/3YYY2/3Y1Y2\n");
    // Of two names the first square in numbering order.
    EXPECT_EQ(output_of("lift e1 a1"), "highlight Y7/Y7/Y7/Y7/Y7/Y7/Y7/1YYY4\n");
    EXPECT_EQ(output_of("lift @"), "");
    EXPECT_EQ(output_of("lift"), "");

    // Twelve ranks: "a1" is part of "a12", which is the square meant.
    destroy_game(current_game);
    current_game = make_king_rook_game("K7/8/8/8/8/8/8/8/8/8/8/R7 w - - 0 1", 8, 12);
    // The king in the corner reaches b12, a11 and b11. Had "a1" been taken from the text, the
    // answer would show the rook's moves, as the next check does.
    EXPECT_EQ(output_of("lift a12"), "highlight 1Y6/YY6/8/8/8/8/8/8/8/8/8/8\n");
    EXPECT_EQ(output_of("lift a1"), "highlight 8/Y7/Y7/Y7/Y7/Y7/Y7/Y7/Y7/Y7/Y7/1YYYYYYY\n");
}

// A board of ten ranks is numbered from 0 in xboard mode, so that each rank has one digit; boards
// of eight ranks start at 1 in either mode.
TEST_F(FrontEnd, InXBoardModeNewGamesNumberTenRanksFromZero) {
    prepare_process_tables();
    const struct {
        bool xboard;
        variant_setup setup;
        const char* line;
        const char *first, *last;
    } cases[] = {
        {false, setup_chess, "variant xiangqi", "a1", "i10"},
        {true, setup_chess, "variant xiangqi", "a0", "i9"},
        {true, setup_chess, "variant grand", "a0", "j9"},
        {true, setup_chess, "variant capablanca", "a1", "j8"},
        // "new" is orthodox chess, whatever was played before.
        {true, setup_xiangqi, "new", "a1", "h8"},
        // Only "new" and "variant" rename.
        {true, setup_xiangqi, "setboard 4k4/9/9/9/9/9/9/9/9/4K4 w - - 0 1", "a1", "i10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        destroy_game(current_game);
        // Cleared as well as destroyed, so that the handler does not meet a freed game and the
        // assertion below proves that the command started one.
        current_game = nullptr;
        xboard_mode = c.xboard;
        current_setup = c.setup;
        capture_output(1, [&] { dispatch(c.line); });
        ASSERT_TRUE(current_game);
        EXPECT_STREQ(square_names[0], c.first);
        // Squares are numbered rank by rank, so the last name belongs to the far corner: on the 9
        // by 10 board that is number 89.
        EXPECT_STREQ(square_names[board_width * board_height - 1], c.last);
    }
}

TEST_F(FrontEnd, HintNamesTheExpectedReply) {
    EXPECT_EQ(output_of("hint"), "");
    current_game = make_king_rook_game(kings_only);
    EXPECT_EQ(output_of("hint"), "");  // no reply expected yet
    // Square numbers run along the ranks from a1 = 0: 60 is 7 * 8 + 4, which is e8, and 52 is e7.
    current_game->ponder_move = make_quiet_move(0, 1, 60, 52);
    EXPECT_EQ(output_of("hint"), "Hint: Ke8-e7\n");
}

TEST_F(FrontEnd, ReadfenTakesTheFirstLineOfTheFile) {
    prepare_process_tables();
    const std::string path = ::testing::TempDir() + "vexlar_readfen.fen";
    std::FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_TRUE(file);
    // The first line ends in a carriage return and newline and stops after the side to move. The
    // second has white to move, so the side checked below also tells which line was used.
    std::fputs("4k3/8/8/8/8/8/8/R3K3 b\r\n8/8/8/8/8/8/8/8 w - - 0 1\n", file);
    std::fclose(file);

    dispatch("readepd /nonexistent/position.epd");
    EXPECT_EQ(current_game, nullptr);  // silently ignored
    const std::string line = "readfen " + path;
    EXPECT_EQ(output_of(line.c_str()), "");
    ASSERT_TRUE(current_game);  // a game started for it
    EXPECT_EQ(current_game->board.side_to_move, 1);
    // Without a castling field the pieces keep their unmoved status; the line
    // end is not read as a castling field that takes it away.
    EXPECT_TRUE(can_castle(current_game->board, 0));
    std::remove(path.c_str());
}

TEST_F(FrontEnd, ReadfenIgnoresWhatIsNoRegularFile) {
    prepare_process_tables();
    // Opening a pipe for reading would wait for a writer that never comes.
    const std::string fifo = ::testing::TempDir() + "vexlar_readfen_fifo_" + std::to_string(::getpid());
    // The process number in the name keeps parallel runs apart; mkfifo fails if the name already
    // exists.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Besides the pipe, a directory, and a device that delivers bytes without end and never a
    // newline. All are passed over silently, and no game is started for them.
    for (const std::string& path : {fifo, ::testing::TempDir(), std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(output_of(("readfen " + path).c_str()), "");
        EXPECT_EQ(current_game, nullptr);
    }
    std::remove(fifo.c_str());
}

// A line that matches no command is taken as move text, even an empty one. Without a game it is
// answered like any illegal move.
TEST_F(FrontEnd, MoveTextWithoutAGameIsAnIllegalMove) {
    EXPECT_EQ(output_of("e2e4"), "Illegal move: e2e4\n");
    EXPECT_EQ(output_of(""), "Illegal move: \n");
}
