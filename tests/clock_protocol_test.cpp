// The program under the clock and the protocol as real interfaces use them:
// the fixed time per move that XBoard sets and then reports clocks for, a
// clock that holds less than its increment, values at the edge of range,
// the end of input in every mode, a result while thinking, lines longer than
// the message buffer, and the console prompt. Timings have wide margins.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "engine_process.h"

using namespace std::chrono_literals;
using vexlar::testing::engine_process;
using vexlar::testing::is_move_line;
using vexlar::testing::is_thinking_line;

namespace {

constexpr auto patience = 60s;

auto line_is(const std::string& wanted) {
    return [wanted](const std::string& line) { return line == wanted; };
}

double seconds_since(engine_process::clock::time_point start) {
    return std::chrono::duration<double>(engine_process::clock::now() - start).count();
}

class Protocol : public ::testing::Test {
protected:
    void handshake() {
        engine.send("xboard");
        engine.send("protover 2");
        ASSERT_TRUE(engine.read_until(line_is("feature done=1"), patience));
    }
    std::vector<std::string> until(const std::function<bool(const std::string&)>& wanted, const char* what) {
        const auto lines = engine.read_until(wanted, patience);
        EXPECT_TRUE(lines) << "no " << what << " in\n" << engine.transcript();
        return lines ? *lines : std::vector<std::string>{};
    }
    // Seconds from the line that makes the engine move to its move line.
    double seconds_to_move(const std::string& line) {
        engine.send(line);
        const auto sent = engine_process::clock::now();
        until(is_move_line, "move line");
        const double seconds = seconds_since(sent);
        std::cout << "move after " << seconds << " s\n";
        return seconds;
    }

    engine_process engine{VEXLAR_PROGRAM};
};

}  // namespace

// XBoard in fixed-time mode sends "st" once, then the clocks before every
// move; the fixed time holds.
TEST_F(Protocol, FixedTimePerMoveHoldsThroughTheClockReports) {
    handshake();
    engine.send("new");
    engine.send("st 1");
    engine.send("time 100");
    engine.send("otim 100");
    const double seconds = seconds_to_move("e2e4");
    EXPECT_GE(seconds, 0.5);
    EXPECT_LE(seconds, 1.1);
}

TEST_F(Protocol, NoMoveTakesMoreThanTheClockHolds) {
    handshake();
    engine.send("new");
    engine.send("level 0 0:01 2");
    engine.send("time 100");
    engine.send("otim 100");
    EXPECT_LE(seconds_to_move("e2e4"), 0.9);
}

// Under the sanitizers an overflow ends the program; the driver's extra time
// for a failing root move adds the increment, here as large as it can be.
TEST_F(Protocol, TimeValuesAtTheEdgeOfRangeOverflowNothing) {
    handshake();
    const char* controls[] = {"level 0 0 1e308", "level 40 5 3000000", "level 1e9 1e308 1e308"};
    // Positions whose best move at the first iterations turns out to lose.
    const char* positions[] = {
        "r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5Q2/PPPP1PPP/RNB1K1NR b KQkq - 3 3",
        "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - - 0 7",
        "r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 10",
    };
    int id = 0;
    for (const char* control : controls) {
        for (const char* position : positions) {
            engine.send("new");
            engine.send("force");
            engine.send(std::string("setboard ") + position);
            engine.send(control);
            engine.send("time 2147483647");
            engine.send("otim -2147483648");
            engine.send("sd 6");
            engine.send("go");
            until(is_move_line, "move line");
            const auto answered = engine.lines_until_pong(++id, patience);
            ASSERT_TRUE(answered) << control << " " << position << "\n" << engine.transcript();
        }
    }
    engine.send("st 2147483647");
    engine.send("sd 2147483647");
    engine.send("quit");
    EXPECT_EQ(engine.wait_for_exit(patience), 0);
}

// The interface goes away while the engine is busy: the program ends within a
// second or so, with status 0, whatever it was doing.
TEST(EndOfInput, EndsTheProgramInEveryMode) {
    const struct {
        const char* mode;
        std::vector<const char*> lines;
        bool wait_for_thinking;
    } cases[] = {
        {"thinking without limit", {"new", "force", "go"}, true},
        {"fixed time per move", {"new", "st 30", "e2e4"}, true},
        {"clock", {"new", "level 0 5 0", "time 30000", "otim 30000", "e2e4"}, true},
        {"pondering", {"new", "hard", "sd 3", "e2e4"}, true},
        {"analysis", {"new", "analyze"}, true},
        {"pause while thinking", {"new", "st 30", "e2e4"}, true},
        {"force mode", {"new", "force", "e2e4"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        engine_process engine{VEXLAR_PROGRAM};
        engine.send("xboard");
        engine.send("protover 2");
        for (const char* line : c.lines) engine.send(line);
        if (c.wait_for_thinking) {
            // When pondering, the thinking after the move.
            if (std::string(c.mode) == "pondering") {
                ASSERT_TRUE(engine.read_until(is_move_line, patience));
            }
            ASSERT_TRUE(engine.read_until(is_thinking_line, patience)) << engine.transcript();
        }
        if (std::string(c.mode) == "pause while thinking") engine.send("pause");
        engine.close_input();
        const auto closed = engine_process::clock::now();
        const auto status = engine.wait_for_exit(3s);
        EXPECT_EQ(status, std::optional<int>(0)) << engine.transcript();
        std::cout << c.mode << ": ended " << seconds_since(closed) << " s after the end of input\n";
    }
}

TEST_F(Protocol, NoMoveFollowsAResultUntilPlayStartsAgain) {
    handshake();
    engine.send("new");
    engine.send("st 2");
    engine.send("e2e4");
    until(is_move_line, "move line");
    engine.send("d2d4");
    until(is_thinking_line, "thinking line");
    engine.send("result 1-0 {White wins on time}");
    const auto before_pong = engine.lines_until_pong(1, patience);
    ASSERT_TRUE(before_pong);
    EXPECT_TRUE(std::none_of(before_pong->begin(), before_pong->end(), is_move_line)) << engine.transcript();
    // Longer than the search would take.
    const auto later = engine.read_until(is_move_line, 4s);
    EXPECT_FALSE(later) << engine.transcript();
    // A command that starts play again.
    engine.send("go");
    until(is_move_line, "move line after \"go\"");
}

// A reply that echoes a line longer than the message buffer is cut, but keeps
// its line end: the next line, here a pong, stands on a line of its own.
TEST_F(Protocol, LongEchoesKeepTheirLineEnd) {
    handshake();
    engine.send("new");
    engine.send("force");
    const std::string junk(65530, 'z');
    const struct {
        const char* what;
        std::string line;
        std::string reply_start;
    } cases[] = {
        {"illegal move", junk, "Illegal move: zzz"},
        // The input line itself must fit the line buffer, or it would be read
        // in pieces.
        {"unreadable time control", "level " + junk.substr(10), "telluser Warning: cannot read the time control 'level zzz"},
    };
    int id = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine.send(c.line);
        const auto lines = engine.lines_until_pong(++id, patience);
        ASSERT_TRUE(lines) << "the pong was glued onto the echo";
        ASSERT_EQ(lines->size(), 1u);
        EXPECT_EQ(lines->front().rfind(c.reply_start, 0), 0u);
        EXPECT_EQ(lines->front().size(), c.what == std::string("illegal move") ? 65534u : 65534u + 9u);
    }
}

// A line longer than the line buffer is one input, refused as a whole: no
// part of it (here a "ping", or a "quit" that would end the program) runs as
// a command of its own, whether it arrives at rest, while the engine thinks
// or while it analyses. The prefixes end exactly where the buffer did.
TEST_F(Protocol, AnOverlongLineIsRefusedAsOneInput) {
    handshake();
    engine.send("new");
    engine.send("force");
    const struct {
        const char* when;
        std::vector<std::string> before, after;
        std::size_t prefix;
        const char* tail;
    } cases[] = {
        {"at rest", {}, {}, 65535, "ping 77"},
        {"at rest, three buffers", {}, {}, 196605, "quit"},
        {"at rest, one short", {}, {}, 65534, "xping 77"},
        {"while thinking", {"st 2", "go"}, {}, 131070, "ping 77"},
        {"while analysing", {"analyze"}, {"exit"}, 65535, "ping 77"},
    };
    int id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        for (const std::string& line : c.before) engine.send(line);
        engine.send(std::string(c.prefix, 'x') + c.tail);
        for (const std::string& line : c.after) engine.send(line);
        engine.send("force");
        const auto lines = engine.lines_until_pong(++id, patience);
        ASSERT_TRUE(lines) << engine.transcript();
        const auto refusals = std::count_if(lines->begin(), lines->end(), [](const std::string& l) {
            return l.rfind("Error (line longer than 65535 characters): xxx", 0) == 0;
        });
        EXPECT_EQ(refusals, 1);
        for (const std::string& line : *lines) {
            EXPECT_NE(line, "pong 77");
            EXPECT_EQ(line.rfind("Illegal move", 0), std::string::npos) << line;
        }
    }
}

// A line of the longest length the engine takes is cleaned like any shorter
// one: its trailing blanks and its line end go, and a CR LF counts as a LF,
// not as a character. One character more and it is refused.
TEST_F(Protocol, ALineOfTheLongestLengthIsTrimmedLikeAShortOne) {
    const auto blanks = [](std::size_t n) { return std::string(n, ' '); };
    const std::string refusal = "Error (line longer than 65535 characters): ";
    const struct {
        const char* what;
        std::string line;
        const char* then;
        std::string first_answer;
        std::size_t answers;
    } cases[] = {
        {"an exact command", "new" + blanks(65532), "moves", "20 moves", 2},
        {"an exact command one blank over", "new" + blanks(65533), "moves", refusal + "new...", 2},
        {"a CR LF line end", "ping 3" + blanks(65528) + "\r", "", "pong 3", 1},
        {"a CR LF after the longest line", "ping 3" + blanks(65529) + "\r", "", "pong 3", 1},
        {"a CR LF after one blank over", "ping 3" + blanks(65530) + "\r", "", refusal + "ping 3...", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine_process fresh(VEXLAR_PROGRAM);
        fresh.send("xboard");
        ASSERT_TRUE(fresh.lines_until_pong(8, patience));
        fresh.send(c.line);
        if (*c.then) fresh.send(c.then);
        const auto lines = fresh.lines_until_pong(9, patience);
        ASSERT_TRUE(lines) << fresh.transcript();
        ASSERT_EQ(lines->size(), c.answers) << fresh.transcript();
        EXPECT_EQ(lines->front(), c.first_answer);
    }
}

// While the search is paused only a real "resume" ends the pause: an
// over-long line that begins with the word is refused in its turn after the
// move, like any other line the pause holds.
TEST_F(Protocol, AnOverlongResumeLeavesTheSearchPaused) {
    handshake();
    engine.send("new");
    engine.send("st 2");
    engine.send("go");
    until(is_thinking_line, "thinking line");
    engine.send("pause");
    engine.send("resume " + std::string(70000, 'x'));
    // Refused while the engine stays paused, and no move for twice the time
    // the move was given.
    const std::string refusal = "Error (line longer than 65535 characters): resume " + std::string(33, 'x') + "...";
    const auto refused = engine.read_until([](const std::string& l) { return l.rfind("Error", 0) == 0; }, patience);
    ASSERT_TRUE(refused) << engine.transcript();
    EXPECT_EQ(refused->back(), refusal);
    EXPECT_EQ(std::find_if(refused->begin(), refused->end(), is_move_line), refused->end()) << engine.transcript();
    EXPECT_FALSE(engine.read_until(is_move_line, 4s)) << engine.transcript();
    engine.send("resume");
    const auto lines = engine.lines_until_pong(7, patience);
    ASSERT_TRUE(lines) << engine.transcript();
    EXPECT_NE(std::find_if(lines->begin(), lines->end(), is_move_line), lines->end()) << engine.transcript();
}

// At the console the prompt comes before every line the engine handles, a
// line kept while it thought too, and when it starts to wait for input while
// it ponders.
TEST_F(Protocol, ThePromptStandsBeforeKeptLinesAndWhenPonderingStarts) {
    engine.send("new");
    engine.send("nopost");
    engine.send("st 1");
    engine.send("e2e4");
    engine.send("ping 1");
    const auto lines = until([](const std::string& l) { return l.find("pong 1") != std::string::npos; }, "pong");
    ASSERT_GE(lines.size(), 2u);
    // The prompts of the lines read before the move come first on its line.
    EXPECT_TRUE(is_move_line(lines[lines.size() - 2].substr(lines[lines.size() - 2].rfind('>') + 1)))
        << engine.transcript();
    EXPECT_EQ(lines.back(), "#[Chess] 2w>pong 1") << engine.transcript();

    engine.send("hard");
    engine.send("post");
    engine.send("d2d4");
    // The prompt was written after the pong, before "hard" was read; the move
    // comes after the prompts of "post" and "d2d4".
    const auto move = until([](const std::string& l) { return l.find("move ") != std::string::npos; }, "move");
    ASSERT_FALSE(move.empty());
    // Pondering starts, or with no reply to expect the engine waits: either
    // way the prompt comes first, without more input (with a "+" when the
    // engine's move gave check).
    EXPECT_TRUE(engine.next_output_begins("#[Chess] 4w", patience)) << engine.transcript();
    engine.send("quit");
    EXPECT_EQ(engine.wait_for_exit(patience), 0);
}
