// What XBoard tells the engine while the user handles a piece with the
// mouse: "lift" when a piece is picked up, "hover" when the pointer enters a
// square marked as a capture, "put" when the piece is put down. The engine
// marks where the piece may go and never takes any of these lines for a
// move.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine_process.h"

using namespace std::chrono_literals;
using vexlar::testing::engine_process;

namespace {

constexpr auto patience = 60s;

struct exchange {
    std::string line;
    std::string answer;  // every line the engine sent before the next pong, joined
};

class Mouse : public ::testing::Test {
protected:
    void SetUp() override {
        engine.send("xboard");
        engine.send("protover 2");
        const auto handshake = engine.read_until([](const std::string& l) { return l == "feature done=1"; }, patience);
        ASSERT_TRUE(handshake) << engine.transcript();
    }

    // What the engine answers to the line: everything it writes before the
    // pong of a ping sent after it, one line after the other.
    std::string answer(const std::string& line) {
        engine.send(line);
        const auto lines = engine.lines_until_pong(++pings_, patience);
        EXPECT_TRUE(lines) << "no pong after \"" << line << "\" in\n" << engine.transcript();
        std::string text;
        for (const std::string& l : lines.value_or(std::vector<std::string>{})) text += l + "\n";
        return text;
    }
    // Lines whose answers do not matter here (the set-up lines of a variant).
    void send_all(const std::vector<std::string>& lines) {
        for (const std::string& line : lines) answer(line);
    }
    void expect_exchanges(const std::vector<exchange>& exchanges) {
        for (const exchange& e : exchanges) EXPECT_EQ(answer(e.line), e.answer) << e.line;
    }
    // The "moves" list, to tell where the pieces stand.
    std::string moves_listed() { return answer("moves"); }

    engine_process engine{VEXLAR_PROGRAM, {std::string(VEXLAR_TEST_DATA_DIR) + "/../data/variants.ini"}};

private:
    int pings_ = 0;
};

// XBoard sends "hover" between the "lift" and the "put" of a capture. Taken
// for a move it was refused, and XBoard took the user's capture back while
// the engine kept it.
TEST_F(Mouse, HoverIsNoMoveAndTheCaptureStaysOnBothSides) {
    const struct {
        const char* name;
        std::vector<std::string> setup;
        std::vector<exchange> exchanges;
        const char* capture_back;  // a capture in "moves" only when the user's capture was made
    } cases[] = {
        {"orthodox chess in force mode",
         {"new", "force", "e2e4", "d7d5"},
         {{"lift e4", "highlight 8/8/8/3RY3/8/8/8/8\n"}, {"hover d5", ""}, {"put d5", ""}, {"e4d5", ""}},
         "Qd8xd5"},
        // Ten ranks, counted from 0 in XBoard mode.
        {"Grand chess",
         {"variant grand", "force", "setboard k3r5/10/10/10/10/4p5/3P6/10/10/9K w - - 0 1"},
         {{"lift d3", "highlight 10/10/10/10/10/3YR5/10/10/10/10\n"}, {"hover e4", ""}, {"put e4", ""}, {"d3e4", ""}},
         "Re9xe4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        send_all(c.setup);
        expect_exchanges(c.exchanges);
        const std::string moves = moves_listed();
        EXPECT_NE(moves.find(c.capture_back), std::string::npos) << moves;
    }
}

}  // namespace
