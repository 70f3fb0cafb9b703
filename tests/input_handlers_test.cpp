#include <gtest/gtest.h>

#include <limits>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "board/fen.h"
#include "capture_output.h"
#include "frontend_fixture.h"
#include "search/time_control.h"
#include "stdin_pipe.h"
#include "variant_checks.h"
#include "xboard/command_loop.h"
#include "xboard/input_handlers.h"
#include "xboard/protocol.h"

using namespace vexlar;
using vexlar::testing::capture_output;
using vexlar::testing::stdin_pipe;

namespace {

constexpr const char* chess_start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

class Handlers : public vexlar::testing::FrontEnd {
protected:
    void SetUp() override {
        vexlar::testing::prepare_process_tables();
        reset_input_handlers();
        tt_size_setting = 1024;
        const char* line = "new";
        find_command(line).handle(line);
        g = current_game;
    }
    void TearDown() override {
        reset_input_handlers();
        FrontEnd::TearDown();
    }

    std::vector<std::string> kept() {
        std::vector<std::string> lines;
        while (has_kept_lines()) lines.push_back(take_kept_line().text);
        return lines;
    }

    std::string fen() {
        char text[4096];
        return format_fen(g, text);
    }

    game* g = nullptr;
    stdin_pipe input;
};

using Thinking = Handlers;
using Analysing = Handlers;

}  // namespace

TEST(InputPending, PipeFileAndTerminalReportWholeLinesOnly) {
    {
        stdin_pipe input;
        EXPECT_FALSE(is_input_pending());
        input.send("ping 1\nping 2\n");
        EXPECT_TRUE(is_input_pending());
        char line[64];
        ASSERT_TRUE(std::fgets(line, sizeof line, stdin));
        EXPECT_STREQ(line, "ping 1\n");
        // The second line must still be in the pipe, not in a buffer.
        EXPECT_TRUE(is_input_pending());
        ASSERT_TRUE(std::fgets(line, sizeof line, stdin));
        EXPECT_FALSE(is_input_pending());
        // A closed pipe counts as input, and the read then fails.
        input.close_writer();
        EXPECT_TRUE(is_input_pending());
        EXPECT_FALSE(std::fgets(line, sizeof line, stdin));
    }
    {
        // A file always has something to say, if only its end.
        std::FILE* file = std::tmpfile();
        const int saved = dup(0);
        dup2(fileno(file), 0);
        EXPECT_TRUE(is_input_pending());
        dup2(saved, 0);
        close(saved);
        std::fclose(file);
    }
    {
        // A terminal in line mode: a line typed in part is not yet input.
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
        ASSERT_GE(terminal, 0);
        const int saved = dup(0);
        dup2(terminal, 0);
        EXPECT_FALSE(is_input_pending());
        ASSERT_EQ(write(master, "pin", 3), 3);
        usleep(50000);
        EXPECT_FALSE(is_input_pending());
        ASSERT_EQ(write(master, "g\n", 2), 2);
        bool pending = false;
        for (int i = 0; i < 200 && !pending; ++i, usleep(10000)) pending = is_input_pending();
        EXPECT_TRUE(pending);
        dup2(saved, 0);
        close(saved);
        close(terminal);
        close(master);
    }
}

TEST_F(Thinking, ActsOnItsOwnCommandsAndKeepsEveryOtherLineInOrder) {
    g->thinking_output = nullptr;
    EXPECT_FALSE(handle_input_while_thinking(g));  // nothing waits
    input.send("hard\npost\nping 4\notim 100\ntime 100\nhint\n?\n");
    const std::string output = capture_output(1, [&] {
        for (int i = 0; i < 6; ++i) EXPECT_FALSE(handle_input_while_thinking(g)) << i;
        EXPECT_TRUE(handle_input_while_thinking(g));
    });
    EXPECT_EQ(output, "");  // the pong waits for the move
    EXPECT_TRUE(ponder_enabled);
    EXPECT_EQ(g->thinking_output, send_to_gui);
    EXPECT_EQ(default_thinking_output, send_to_gui);
    EXPECT_EQ(g->time_control.time_left[0], 0);
    EXPECT_EQ(kept(), (std::vector<std::string>{"ping 4", "hint"}));
    EXPECT_FALSE(game_changed_while_thinking);

    input.send("easy\nnopost\n ?\ne2e4\n");
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(handle_input_while_thinking(g)) << i;
    EXPECT_FALSE(ponder_enabled);
    EXPECT_EQ(g->thinking_output, nullptr);
    EXPECT_EQ(kept(), (std::vector<std::string>{" ?", "e2e4"}));
    EXPECT_EQ(fen(), chess_start);
}

TEST_F(Thinking, LinesThatChangeOrEndTheGameStopTheSearch) {
    for (const char* line : {"force", "new", "variant capablanca", "setboard 8/8/8/8/8/8/8/8 w - -", "readfen a.fen",
                             "undo", "remove", "result 1-0 {White mates}", "analyze"}) {
        game_changed_while_thinking = false;
        input.send(std::string("ping 1\n") + line + "\n");
        EXPECT_FALSE(handle_input_while_thinking(g)) << line;
        EXPECT_TRUE(handle_input_while_thinking(g)) << line;
        EXPECT_TRUE(game_changed_while_thinking) << line;
        EXPECT_EQ(kept(), (std::vector<std::string>{"ping 1", line}));
        EXPECT_EQ(fen(), chess_start) << line;
    }
    game_changed_while_thinking = false;
    for (const char* line : {"variants", "go", "level 40 5 0", "memory 8", "sd 4"}) {
        input.send(std::string(line) + "\n");
        EXPECT_FALSE(handle_input_while_thinking(g)) << line;
        EXPECT_FALSE(game_changed_while_thinking) << line;
        EXPECT_EQ(kept(), std::vector<std::string>{line});
    }
}

TEST_F(Thinking, PauseIsNotChargedAndKeepsTheLinesInBetween) {
    prompt_mode = false;
    start_move_clock(g);
    const u64 started = g->time_control.think_start_us;
    input.send("pause\nping 2\nhard\n");
    // "resume" comes 50 ms after the handler has taken every line before it.
    std::thread resume([&] {
        int waiting = 1;
        while (ioctl(0, FIONREAD, &waiting) == 0 && waiting > 0) usleep(1000);
        usleep(50000);
        input.send("resume\n");
    });
    EXPECT_FALSE(handle_input_while_thinking(g));
    resume.join();
    EXPECT_GE(g->time_control.think_start_us - started, 50000u);
    EXPECT_TRUE(ponder_enabled);
    EXPECT_EQ(kept(), std::vector<std::string>{"ping 2"});

    // "?" while paused plays as soon as the pause ends; a game-changing line
    // ends the pause at once.
    input.send("pause\n?\nresume\n");
    EXPECT_TRUE(handle_input_while_thinking(g));
    input.send("pause\nforce\n");
    EXPECT_TRUE(handle_input_while_thinking(g));
    EXPECT_TRUE(game_changed_while_thinking);
    EXPECT_EQ(kept(), std::vector<std::string>{"force"});
    // The end of input ends a pause too, and the search: nothing more will
    // come, and the command loop is to meet the end.
    input.send("pause\n");
    input.close_writer();
    EXPECT_TRUE(handle_input_while_thinking(g));
    EXPECT_TRUE(handle_input_while_thinking(g));
}

TEST_F(Thinking, TheEndOfInputStopsTheSearch) {
    input.send("ping 3\n");
    input.close_writer();
    EXPECT_FALSE(handle_input_while_thinking(g));
    EXPECT_TRUE(handle_input_while_thinking(g));
    EXPECT_TRUE(handle_input_while_thinking(g));
    EXPECT_EQ(kept(), std::vector<std::string>{"ping 3"});
}

// The handlers clean a line of the longest length the engine takes as the
// command loop does, whether they act on it or keep it.
TEST_F(Handlers, TheLongestLineIsTrimmedLikeAShortOne) {
    const std::string blanks(65529, ' ');
    const auto send_in_turn = [&](const std::string& line) {
        // More than the pipe holds: written while the handler reads.
        std::thread sender([&pipe = input, text = line + blanks + "\r\n"] { pipe.send(text); });
        while (!is_input_pending()) usleep(1000);
        return sender;
    };
    std::thread sender = send_in_turn("ping 4");
    EXPECT_FALSE(handle_input_while_thinking(g));
    sender.join();
    EXPECT_EQ(kept(), std::vector<std::string>{"ping 4"});

    g->analyse_mode = 1;
    const std::string output = capture_output(1, [&] {
        sender = send_in_turn("ping 5");
        EXPECT_FALSE(handle_input_while_analysing(g));
        sender.join();
    });
    EXPECT_EQ(output, "pong 5\n");
}

TEST_F(Thinking, APauseWaitsAtThePromptAtTheConsole) {
    input.send("pause\nping 5\nresume\n");
    const std::string output = capture_output(1, [&] { EXPECT_FALSE(handle_input_while_thinking(g)); });
    EXPECT_EQ(output, "#[Chess] 0w>#[Chess] 0w>");
}

TEST_F(Thinking, QuitEndsTheProcessAtOnce) {
    input.send("quit\n");
    EXPECT_EXIT(handle_input_while_thinking(g), ::testing::ExitedWithCode(0), "");
}

TEST_F(Analysing, MovesTakeBacksAndSetboardChangeTheAnalysedPosition) {
    g->analyse_mode = 1;
    g->ponder_move = 1;
    input.send("e2e4\nundo\nsetboard 4k3/8/8/8/8/8/8/4K2R w K - 0 1\n\n");
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(handle_input_while_analysing(g)) << i;
    EXPECT_EQ(fen().substr(0, 22), "4k3/8/8/8/8/8/8/4K2R w");
    EXPECT_EQ(g->analyse_mode, 1);
    EXPECT_EQ(g->ponder_move, 0u);

    input.send(std::string("setboard ") + chess_start + "\ne2e4\n");
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(handle_input_while_analysing(g)) << i;
    EXPECT_EQ(fen(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    EXPECT_EQ(legal_moves.count, 20);  // of black, for "moves" and "lift"
}

// The new game may be of other rules than the game analysed: the command
// loop builds it, and the analysis goes on there.
TEST_F(Analysing, NewIsLeftToTheCommandLoopAndTheAnalysisGoesOnAfterIt) {
    g->analyse_mode = 1;
    input.send("new\n");
    EXPECT_TRUE(handle_input_while_analysing(g));
    EXPECT_EQ(g->analyse_mode, 0);
    EXPECT_EQ(kept(), std::vector<std::string>{"new"});
    EXPECT_TRUE(analyse_after_new);
    analyse_after_new = false;
}

TEST_F(Analysing, AnswersAndSettingsGoOnAndPositionCommandsEndTheAnalysis) {
    g->analyse_mode = 1;
    g->thinking_output = nullptr;
    input.send(".\nbk\nping 9\nnopost\npost\nhard\nsd 7\nst 5\nlevel 40 5 0\ntime 3000\notim 3000\ncomputer\n"
               "accepted setboard\nzz9\n");
    const std::string output = capture_output(1, [&] {
        for (int i = 0; i < 14; ++i) EXPECT_FALSE(handle_input_while_analysing(g)) << i;
    });
    EXPECT_EQ(output, "pong 9\nIllegal move: zz9\n");
    EXPECT_EQ(g->thinking_output, send_to_gui);
    EXPECT_TRUE(ponder_enabled);
    EXPECT_EQ(depth_limit, 7);
    EXPECT_EQ(g->time_control.time_left[0], 29800);
    EXPECT_EQ(g->analyse_mode, 1);
    EXPECT_FALSE(has_kept_lines());

    for (const char* line : {"force", "go", "variant xiangqi", "readfen a.fen", "remove", "result 1-0"}) {
        g->analyse_mode = 1;
        input.send(std::string(line) + "\n");
        EXPECT_TRUE(handle_input_while_analysing(g)) << line;
        EXPECT_EQ(g->analyse_mode, 0) << line;
        EXPECT_EQ(kept(), std::vector<std::string>{line});
        EXPECT_EQ(fen(), chess_start) << line;
    }
    g->analyse_mode = 1;
    input.send("exit\n");
    EXPECT_TRUE(handle_input_while_analysing(g));
    EXPECT_EQ(g->analyse_mode, 0);

    // At the end of input the analysis ends, so that the command loop can
    // meet it.
    g->analyse_mode = 1;
    input.close_writer();
    EXPECT_TRUE(handle_input_while_analysing(g));
    EXPECT_EQ(g->analyse_mode, 0);
}

TEST_F(Analysing, QuitEndsTheProcessAtOnce) {
    g->analyse_mode = 1;
    input.send("quit\n");
    EXPECT_EXIT(handle_input_while_analysing(g), ::testing::ExitedWithCode(0), "");
}

TEST(TimeAllotment, SharesOfTheClock) {
    vexlar::testing::prepare_process_tables();
    game* g = vexlar::testing::make_king_rook_game("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    reset_interface_overhead();
    ASSERT_EQ(interface_overhead_ms(), 100);
    constexpr i32 most = std::numeric_limits<i32>::max();
    const struct {
        i32 left, increment, to_go, ply, extra, allotment;
    } cases[] = {
        // Sudden death at the start: a 40th of the clock less 40 times the
        // interface's 100 ms; the horizon grows by half the moves each side made.
        {60000, 0, 0, 0, 0, 1400},
        {300000, 0, 0, 0, 0, 7400},
        {60000, 0, 0, 40, 0, 1120},        // move 21: a 50th
        {60000, 0, 0, 200, 0, 622},        // move 101: a 90th
        {3000, 0, 0, 0, 0, 0},             // the interface's cost takes it all
        {5000, 2000, 0, 0, 0, 1975},       // the increments of the horizon's moves count
        {800, 2000, 0, 0, 0, 600},         // but never more than the clock holds, less twice the cost
        // With a move count, two moves more are planned than the period has.
        {60000, 0, 40, 90, 0, 1328},
        {60000, 0, 1, 90, 0, 19900},
        {60000, 2000, 3, 0, 0, 13500},
        // The extra time of a failing root move, while the move stays within
        // half of the clock.
        {60000, 0, 0, 0, 20000, 21400},
        {60000, 0, 0, 0, 30000, 1400},
        // The flag has fallen: nothing.
        {-500, 0, 0, 0, 0, 0},
        {-500, 400, 0, 0, 0, 0},
        // The largest values the commands give overflow nothing.
        {most, most, 1000000, most, most, most - 200},
        {most, most, 0, most, most, most - 200},
        {most, most, 0, 0, most, most - 200},
    };
    set_normal_time_control(g);
    for (const auto& c : cases) {
        time_control& tc = g->time_control;
        tc.time_left[1] = c.left;
        tc.time_increment[1] = c.increment;
        tc.time_left[0] = tc.time_increment[0] = 999999;  // the other side's clock plays no part
        tc.moves_to_go = c.to_go;
        tc.search_ply = c.ply;
        tc.search_side = 1;
        tc.extra_time = c.extra;
        EXPECT_EQ(compute_time_for_move_ms(g), c.allotment)
            << c.left << ' ' << c.increment << ' ' << c.to_go << ' ' << c.ply;
    }
    g->time_control.search_ply = 0;
    g->time_control.extra_time = 0;

    // The interface's cost is the most that any of the last eight moves cost.
    time_control& tc = g->time_control;
    tc.time_left[1] = 60000;
    tc.time_increment[1] = tc.moves_to_go = 0;
    note_interface_overhead_ms(250);
    EXPECT_EQ(interface_overhead_ms(), 250);
    EXPECT_EQ(compute_time_for_move_ms(g), 1250);
    for (int i = 0; i < 7; ++i) note_interface_overhead_ms(-40);  // a clock that gained counts as no cost
    EXPECT_EQ(interface_overhead_ms(), 250);
    note_interface_overhead_ms(6);
    EXPECT_EQ(interface_overhead_ms(), 6);
    EXPECT_EQ(compute_time_for_move_ms(g), 1494);
    note_interface_overhead_ms(1e9);  // a stall of the interface is believed up to five seconds
    EXPECT_EQ(interface_overhead_ms(), 5000);
    reset_interface_overhead();

    // A fixed time per move overrides the clock; without any clock the time
    // is unlimited, also while a front-end test is chained in.
    set_fixed_move_time(g, 1000);
    EXPECT_EQ(compute_time_for_move_ms(g), 1000);
    clear_search_interrupt(g);
    g->time_control.fixed_move_time = 0;
    EXPECT_EQ(compute_time_for_move_ms(g), 2147483647);
    chain_search_interrupt(g, [](game*) { return false; });
    EXPECT_EQ(compute_time_for_move_ms(g), 2147483647);
    unchain_search_interrupt(g);
    EXPECT_EQ(g->search_interrupt, nullptr);
    set_normal_time_control(g);
    g->time_control.time_left[1] = 5000;
    g->time_control.time_increment[1] = 2000;
    chain_search_interrupt(g, [](game*) { return false; });
    EXPECT_EQ(compute_time_for_move_ms(g), 1975);
    unchain_search_interrupt(g);
    EXPECT_EQ(g->search_interrupt, is_time_up);

    // Pondering and analysis: unlimited until input waits, then nothing.
    {
        stdin_pipe input;
        g->no_time_limit = 1;
        EXPECT_EQ(compute_time_for_move_ms(g), 2147483647);
        input.send("e7e5\n");
        EXPECT_EQ(compute_time_for_move_ms(g), 0);
    }
    destroy_game(g);
}

TEST(TimeAllotment, TheClockStopsWhenTheNextPollCouldComeTooLate) {
    vexlar::testing::prepare_process_tables();
    game* g = vexlar::testing::make_king_rook_game("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    set_fixed_move_time(g, 10000);
    start_move_clock(g);
    u64& start = g->time_control.think_start_us;
    start -= 3000000;  // a first poll after 3 s: another such interval, and half, still fits
    EXPECT_FALSE(is_fixed_time_up(g));
    start -= 2000000;  // 5 s: the longest interval so far still fits
    EXPECT_FALSE(is_fixed_time_up(g));
    start -= 1000000;  // 6 s: it no longer does
    EXPECT_TRUE(is_fixed_time_up(g));
    destroy_game(g);
}

TEST(TimeAllotment, ChainedTestRunsAfterTheClock) {
    vexlar::testing::prepare_process_tables();
    game* g = vexlar::testing::make_king_rook_game("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    static int calls;
    calls = 0;
    set_fixed_move_time(g, 0);  // the clock's test fires at once
    chain_search_interrupt(g, [](game*) { return ++calls > 1; });
    start_move_clock(g);
    EXPECT_TRUE(g->search_interrupt(g));
    EXPECT_EQ(calls, 0);
    set_fixed_move_time(g, 1000000);
    chain_search_interrupt(g, [](game*) { return ++calls > 1; });
    EXPECT_FALSE(g->search_interrupt(g));
    EXPECT_TRUE(g->search_interrupt(g));
    unchain_search_interrupt(g);
    EXPECT_EQ(g->search_interrupt, is_fixed_time_up);
    destroy_game(g);
}
