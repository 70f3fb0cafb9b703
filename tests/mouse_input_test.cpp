// What XBoard tells the engine while the user handles a piece with the
// mouse: "lift" when a piece is picked up, "hover" when the pointer enters a
// square marked as a capture, "put" when the piece is put down. The engine
// marks where the piece may go, exactly the moves it would take, names the
// pieces a promotion may give where XBoard does not know them, and never
// takes any of these lines for a move.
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

// XBoard takes the marked squares for the legal destinations and every
// other square for an illegal one, also with its own legality testing off:
// a square marked for a move the engine then refuses lets the user enter a
// move that loses the game's thread.
TEST_F(Mouse, LiftMarksExactlyTheMovesTheEngineTakes) {
    const struct {
        const char* name;
        std::vector<std::string> setup;
        const char* lift;
        const char* highlight;
        const char* refused;  // a move of the piece that would leave its king attacked
        const char* taken;    // one it may make
    } cases[] = {
        {"a pinned knight", {"new", "force", "setboard 4r1k1/8/8/8/8/8/4N3/4K3 w - - 0 1"}, "lift e2",
         "highlight 8/8/8/8/8/8/8/8\n", "e2c3", "e1d1"},
        {"a king beside a square the rook attacks", {"new", "force", "setboard 4r1k1/8/8/8/8/8/3P4/4K3 w - - 0 1"},
         "lift e1", "highlight 8/8/8/8/8/8/5Y2/3Y1Y2\n", "e1e2", "e1f2"},
        {"a king in check on a larger board",
         {"variant capablanca", "force", "setboard 4r4k/10/10/10/10/10/3P6/4K5 w - - 0 1"}, "lift e1",
         "highlight 10/10/10/10/10/10/5Y4/3Y1Y4\n", "e1e2", "e1f2"},
        {"a pawn that would leave the check standing",
         {"variant capablanca", "force", "setboard 4r4k/10/10/10/10/10/3P6/4K5 w - - 0 1"}, "lift d2",
         "highlight 10/10/10/10/10/10/10/10\n", "d2d3", "e1d1"},
        {"the Maharaja beside a rook's lines",
         {"variant maharaja", "force", "setboard k7/8/8/8/8/8/3r4/4M3 w - - 0 1"}, "lift e1",
         "highlight 4Y3/4Y3/4Y3/4Y3/4Y2Y/4YYY1/3R4/YYY2YYY\n", "e1e2", "e1d2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        send_all(c.setup);
        EXPECT_EQ(answer(c.lift), c.highlight);
        EXPECT_EQ(answer(c.refused), std::string("Illegal move: ") + c.refused + "\n");
        EXPECT_EQ(answer(c.taken), "");
    }
}

// Where XBoard learns a variant from the set-up line, it knows nothing of
// its promotions and would offer its own pieces. The engine marks such a
// square magenta (XBoard asks which piece), or blue where only one piece can
// be had (XBoard promotes without asking), and answers the "put" there with
// the pieces, the most valuable first, the pawn itself last where it may
// stay a pawn. Where XBoard knows the variant it offers the right pieces by
// itself, and the square is marked as any other.
TEST_F(Mouse, PromotionSquaresNameThePiecesWhereXBoardDoesNotKnowThem) {
    const struct {
        const char* name;
        std::vector<std::string> setup;
        std::vector<exchange> exchanges;
    } cases[] = {
        {"Amazon chess",
         {"variant amazon", "force", "setboard 4k3/1P6/8/8/8/8/8/4K3 w - - 0 1"},
         {{"lift b7", "highlight 1M6/8/8/8/8/8/8/8\n"},
          {"hover b8", ""},
          {"put b8", "choice ARBN\n"},
          // XBoard puts the piece down again where the button is released.
          {"put b8", ""},
          {"b7b8a", ""}}},
        {"a capture that promotes",
         {"variant amazon", "force", "setboard r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1"},
         {{"lift b7", "highlight MM6/8/8/8/8/8/8/8\n"}, {"put a8", "choice ARBN\n"}, {"b7a8n", ""}}},
        // Promotion is optional short of the last rank, where only a Queen
        // can be had.
        {"Indian Grand chess, into the zone",
         {"option Variant fairy selects=Indian Grand (10x10)", "variant fairy", "force",
          "setboard 9k/1P8/10/P9/10/10/10/10/10/K9 w - - 0 1"},
         {{"lift a6", "highlight 10/10/M9/10/10/10/10/10/10/10\n"}, {"put a7", "choice QP\n"}, {"a6a7", ""}}},
        {"Indian Grand chess, onto the last rank",
         {"setboard 9k/1P8/10/P9/10/10/10/10/10/K9 w - - 0 1"},
         {{"lift b8", "highlight 1B8/10/10/10/10/10/10/10/10/10\n"}, {"put b9", "choice Q\n"}, {"b8b9q", ""}}},
        {"a file variant on ten files",
         {"option Variant fairy selects=Cornerless Courier", "variant fairy", "force",
          "setboard 5k4/1P8/10/10/10/10/10/4K5 w - - 0 1"},
         {{"lift b7", "highlight 1M8/10/10/10/10/10/10/10\n"}, {"put b8", "choice RCBNWF\n"}, {"b7b8w", ""}}},
        {"Burmese chess, on a diagonal promotion square",
         {"variant burmese", "force", "setboard 4k3/8/8/8/3P4/8/8/4K3[] w - - 0 1"},
         {{"lift d4", "highlight 8/8/8/3M4/8/8/8/8\n"}, {"put d5", "choice FP\n"}, {"d4d5f", ""}}},
        {"a put elsewhere first",
         {"variant amazon", "force", "setboard 4k3/1P6/8/8/8/8/8/4K3 w - - 0 1"},
         {{"lift b7", "highlight 1M6/8/8/8/8/8/8/8\n"}, {"put b7", ""}, {"put b8", ""}}},
        {"orthodox chess", {"variant normal", "force", "setboard 4k3/1P6/8/8/8/8/8/4K3 w - - 0 1"},
         {{"lift b7", "highlight 1Y6/8/8/8/8/8/8/8\n"}, {"put b8", ""}, {"b7b8q", ""}}},
        {"Shatranj, whose Ferz XBoard calls a Queen",
         {"variant shatranj", "force", "setboard 4k3/1P6/8/8/8/8/8/4K3 w - - 0 1"},
         {{"lift b7", "highlight 1Y6/8/8/8/8/8/8/8\n"}, {"put b8", ""}, {"b7b8q", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        send_all(c.setup);
        expect_exchanges(c.exchanges);
    }
}

}  // namespace
