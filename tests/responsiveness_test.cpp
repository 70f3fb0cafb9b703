// The program while it thinks, ponders and analyses: it answers, obeys and
// loses no line. Lines go in with pauses, and every wait for an answer has a
// generous timeout, so that a slow machine passes too.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine_process.h"

using namespace std::chrono_literals;
using vexlar::testing::engine_process;
using vexlar::testing::is_move_line;
using vexlar::testing::is_thinking_line;

namespace {

constexpr auto patience = 60s;

bool any_move_line(const std::vector<std::string>& lines) {
    return std::any_of(lines.begin(), lines.end(), is_move_line);
}

auto line_is(const std::string& wanted) {
    return [wanted](const std::string& line) { return line == wanted; };
}

// The first move of a thinking line's main line, as the line writes it.
std::string first_main_line_move(const std::string& line) {
    std::istringstream words(line);
    std::vector<std::string> w{std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
    return w.size() > 5 ? w[5] : "";
}

class Engine : public ::testing::Test {
protected:
    void SetUp() override {
        engine.send("xboard");
        engine.send("protover 2");
        ASSERT_TRUE(engine.read_until(line_is("feature done=1"), patience));
    }

    std::vector<std::string> until(const std::string& wanted) {
        const auto lines = engine.read_until(line_is(wanted), patience);
        EXPECT_TRUE(lines) << "no \"" << wanted << "\" in\n" << engine.transcript();
        return lines ? *lines : std::vector<std::string>{};
    }
    std::vector<std::string> until_line(bool (*wanted)(const std::string&), const char* what) {
        const auto lines = engine.read_until(wanted, patience);
        EXPECT_TRUE(lines) << "no " << what << " in\n" << engine.transcript();
        return lines ? *lines : std::vector<std::string>{};
    }
    // The answer of "moves": its count line and the line of moves.
    std::string moves_listed() {
        engine.send("moves");
        const auto count = engine.read_until([](const std::string& l) { return l.find(" moves") != std::string::npos; },
                                             patience);
        const auto list = engine.next_line(patience);
        return (count ? count->back() : "") + "\n" + list.value_or("");
    }
    // Starts a long search on the engine's move and waits until it thinks.
    void think_long() {
        engine.send("new");
        engine.send("st 1000");
        engine.send("e2e4");
        until_line(is_thinking_line, "thinking line");
    }

    // A line that changes the game while the engine thinks: no move comes
    // before the pong of a ping sent after it. The moves listed then.
    std::string moves_after_thinking_ends_with(const std::string& line) {
        think_long();
        engine.send(line);
        engine.send("ping 2");
        EXPECT_FALSE(any_move_line(until("pong 2"))) << engine.transcript();
        return moves_listed();
    }

    // Pondering on: the engine plays its first move and thinks on the reply.
    void ponder_after_first_move() {
        engine.send("new");
        engine.send("hard");
        engine.send("st 1");
        engine.send("e2e4");
        until_line(is_move_line, "move line");
        until_line(is_thinking_line, "pondering");
    }

    engine_process engine{VEXLAR_PROGRAM};
};

}  // namespace

TEST_F(Engine, MoveNowEndsALongSearchAndAPingSentDuringItIsAnsweredAfterTheMove) {
    think_long();
    engine.send("ping 1");
    engine.send("?");
    const auto sent = engine_process::clock::now();
    const auto before_move = until_line(is_move_line, "move line");
    const auto waited = engine_process::clock::now() - sent;
    EXPECT_EQ(std::count(before_move.begin(), before_move.end(), "pong 1"), 0) << engine.transcript();
    until("pong 1");
    // Left alone, the search would run for minutes.
    EXPECT_LT(waited, 30s);
    std::cout << "move after \"?\" in " << std::chrono::duration_cast<std::chrono::milliseconds>(waited).count()
              << " ms\n";
}

TEST_F(Engine, ForceDuringThinkingSendsNoMoveAndKeepsThePositionBeforeTheSearch) {
    const std::string black_to_move = moves_after_thinking_ends_with("force");
    EXPECT_NE(black_to_move.find("20 moves"), std::string::npos) << black_to_move;
    EXPECT_NE(black_to_move.find("Ng8-f6"), std::string::npos) << black_to_move;
    // The game goes on from there.
    engine.send("d7d5");
    engine.send("st 1");
    engine.send("go");
    const auto lines = until_line(is_move_line, "move line");
    const auto refused = [](const std::string& l) { return l.rfind("Illegal", 0) == 0; };
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), refused)) << engine.transcript();
}

TEST_F(Engine, NewDuringThinkingStartsTheNewGameWithoutAMove) {
    const std::string white_to_move = moves_after_thinking_ends_with("new");
    EXPECT_NE(white_to_move.find("20 moves"), std::string::npos) << white_to_move;
    EXPECT_NE(white_to_move.find("Ng1-f3"), std::string::npos) << white_to_move;
}

TEST_F(Engine, QuitDuringThinkingEndsTheProgramAtOnce) {
    think_long();
    engine.send("quit");
    EXPECT_EQ(engine.wait_for_exit(patience), 0);
}

TEST_F(Engine, PonderingAnswersPingTakesTheReplyAndStopsOnEasy) {
    ponder_after_first_move();
    // A ping ends the thinking on the expected reply at once.
    engine.send("ping 4");
    until("pong 4");
    // Nf3 is a legal reply to any first move of black.
    engine.send("g1f3");
    until_line(is_move_line, "move line");
    engine.send("easy");
    engine.send("ping 5");
    until("pong 5");
    const auto after = engine.next_line(1500ms);
    EXPECT_FALSE(after) << "still thinking after \"easy\": " << *after;
}

TEST_F(Engine, QuitDuringPonderingEndsTheProgramAtOnce) {
    ponder_after_first_move();
    engine.send("quit");
    EXPECT_EQ(engine.wait_for_exit(patience), 0);
}

TEST_F(Engine, AnalysisFollowsThePositionAndAnswersAtOnce) {
    engine.send("new");
    engine.send("analyze");
    for (int i = 0; i < 3; ++i) until_line(is_thinking_line, "analysis");
    engine.send("ping 6");
    until("pong 6");

    // Black to move: the main line starts "1. ...".
    engine.send("e2e4");
    until_line([](const std::string& l) { return is_thinking_line(l) && l.find("1. ...") != std::string::npos; },
               "analysis of black's move");
    engine.send("undo");
    until_line([](const std::string& l) { return is_thinking_line(l) && l.find("1. ...") == std::string::npos; },
               "analysis of white's move");
    engine.send("setboard 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
    until_line([](const std::string& l) { return is_thinking_line(l) && first_main_line_move(l) == "Ra8"; },
               "the mate");

    // Status requests are not answered; nothing but thinking comes back.
    engine.send(".");
    engine.send("bk");
    engine.send("ping 7");
    const auto lines = until("pong 7");
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_TRUE(is_thinking_line(lines[i])) << lines[i];

    engine.send("new");
    engine.send("ping 8");
    until("pong 8");
    const std::set<std::string> first_moves{"a3", "a4", "b3", "b4", "c3", "c4", "d3", "d4", "e3", "e4",
                                            "f3", "f4", "g3", "g4", "h3", "h4", "Na3", "Nc3", "Nf3", "Nh3"};
    const auto start = until_line(is_thinking_line, "analysis of the start position");
    if (!start.empty()) {
        EXPECT_EQ(first_moves.count(first_main_line_move(start.back())), 1u) << start.back();
    }

    engine.send("exit");
    engine.send("ping 9");
    until("pong 9");
    const auto after = engine.next_line(1500ms);
    EXPECT_FALSE(after) << "still analysing after \"exit\": " << *after;
    engine.send("quit");
    EXPECT_EQ(engine.wait_for_exit(patience), 0);
}

TEST_F(Engine, QuitDuringAnalysisEndsTheProgramAtOnce) {
    engine.send("new");
    engine.send("analyze");
    until_line(is_thinking_line, "analysis");
    engine.send("quit");
    EXPECT_EQ(engine.wait_for_exit(patience), 0);
}

// XBoard sends "hover" when the pointer enters a square marked as a
// capture, also while the engine ponders; it is no move, and the game goes
// on from the move the user then makes.
TEST_F(Engine, MouseCommandsWhilePonderingAreNoMoves) {
    ponder_after_first_move();
    for (const char* line : {"lift g1", "hover f3", "put f3"}) engine.send(line);
    engine.send("g1f3");
    const auto lines = until_line(is_move_line, "move line");
    const auto refused = [](const std::string& l) { return l.rfind("Illegal", 0) == 0; };
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), refused)) << engine.transcript();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("highlight ", 0) == 0; }),
              1)
        << engine.transcript();
}

namespace {

// A state XBoard may send its commands in, and how the engine gets there.
struct engine_state {
    const char* name;
    std::vector<std::string> setup;
    bool wait_for_move;      // the engine plays a move first
    bool wait_for_thinking;  // then it is busy: thinking, pondering or analysing
    const char* user_move;   // a move XBoard may send in that state, or none
};

// Thinking lines tell that the engine is busy, and a command ("nopost") may
// have turned them off.
const engine_state engine_states[] = {
    {"waiting", {"variant normal", "new", "sd 3", "easy"}, false, false, "e2e4"},
    {"force", {"variant normal", "new", "sd 3", "force"}, false, false, "e2e4"},
    // A fixed time bounds every search the commands may start.
    {"thinking", {"post", "variant normal", "new", "easy", "st 3", "e2e4"}, false, true, nullptr},
    {"pondering", {"post", "variant normal", "new", "sd 3", "hard", "e2e4"}, true, true, "g1f3"},
    {"analysing", {"post", "variant normal", "new", "analyze"}, false, true, "e2e4"},
};

void PrintTo(const engine_state& state, std::ostream* out) { *out << state.name; }

// The commands XBoard 4.9.1 sends to an engine that announces setboard,
// time, highlight, analyze, ping, memory, pause and nps (and "draw", which
// it sends unless told not to), with the engine's own options.
std::vector<std::vector<std::string>> xboard_commands(const engine_state& state) {
    std::vector<std::vector<std::string>> commands = {
        {"xboard"}, {"protover 2"}, {"accepted setboard"}, {"rejected myversion"}, {"new"}, {"variant capablanca"},
        {"random"}, {"force"}, {"go"}, {"level 40 5 0"}, {"level 0 0:10 0.1"}, {"st 5"}, {"sd 4"}, {"nps 100000"},
        {"time 30000"}, {"otim 30000"}, {"?"}, {"draw"}, {"result 1-0 {White mates}"},
        {"setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"}, {"hint"}, {"bk"}, {"undo"},
        {"remove"}, {"hard"}, {"easy"}, {"post"}, {"nopost"}, {"analyze"}, {"exit"}, {"."}, {"computer"},
        {"pause", "resume"}, {"memory 64"}, {"option Variant fairy selects=Amazon (8x8)"},
        {"option Variant seirawan selects=Burmese"}, {"lift e2"}, {"put e4"}, {"lift e2", "hover d5", "put d5"},
    };
    if (state.user_move) commands.push_back({state.user_move});
    return commands;
}

class EveryXBoardCommand : public Engine, public ::testing::WithParamInterface<engine_state> {
protected:
    void enter_state() {
        const engine_state& state = GetParam();
        for (const std::string& line : state.setup) engine.send(line);
        if (state.wait_for_move) until_line(is_move_line, "move line");
        if (state.wait_for_thinking) until_line(is_thinking_line, "thinking line");
    }
};

}  // namespace

// XBoard reads a line that begins "Illegal move" as the refusal of the last
// move it sent, and takes that move back from its board: no command may be
// answered so, in any state.
TEST_P(EveryXBoardCommand, IsAnsweredButNeverAsAnIllegalMove) {
    int ping = 100;
    for (const std::vector<std::string>& command : xboard_commands(GetParam())) {
        SCOPED_TRACE(command.front());
        enter_state();
        for (const std::string& line : command) engine.send(line);
        // Whatever the command started ends: a search plays now, an
        // analysis stops.
        for (const char* line : {"?", "?", "exit"}) engine.send(line);
        const auto lines = engine.lines_until_pong(++ping, patience);
        ASSERT_TRUE(lines) << engine.transcript();
        for (const std::string& line : *lines) EXPECT_NE(line.rfind("Illegal move", 0), 0u) << line;
    }
    // The game goes on.
    engine.send("variant normal");
    engine.send("new");
    engine.send("sd 3");
    engine.send("e2e4");
    until_line(is_move_line, "move line");
    engine.send("quit");
    EXPECT_EQ(engine.wait_for_exit(patience), 0);
}

INSTANTIATE_TEST_SUITE_P(States, EveryXBoardCommand, ::testing::ValuesIn(engine_states),
                         [](const ::testing::TestParamInfo<engine_state>& info) { return info.param.name; });
