// A variant file edited while the engine runs, as one does when designing a
// variant: a section refused after the edit leaves the game in progress as
// it was, with its board, its pieces' moves, its squares' names and letters,
// however the file now reads, and also when the section that broke is the
// one being played.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine_process.h"

using namespace std::chrono_literals;
using vexlar::testing::engine_process;

namespace {

const std::string alpha_section = R"(Variant: Alpha
Board: 8x8
FEN: "4k3/8/8/8/8/8/8/3WK3 w - - 0 1"
Piece: Wazir
Move: leap (0,1)
Symbol: "W" "W,w"

Piece: King
Move: leap (0,1)|(1,1)
Flags: royal
Symbol: "K" "K,k"

)";

std::string read_text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_text(const std::string& path, const std::string& text) {
    // Written aside and renamed over, as editors save.
    const std::string aside = path + ".new";
    std::ofstream(aside) << text;
    std::rename(aside.c_str(), path.c_str());
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// Alpha, and Beta: the same with a King that never builds.
const std::string wazir_file =
    alpha_section + replace_all(replace_all(alpha_section, "Variant: Alpha", "Variant: Beta"),
                                "Move: leap (0,1)|(1,1)", "Move: lepa (0,1)");

// Two copies of Throne Chess from the sample file, named Alpha and Beta.
std::string throne_copies() {
    const std::string sample = read_text(std::string(VEXLAR_TEST_DATA_DIR) + "/../data/variants.ini");
    const std::size_t start = sample.find("Variant: Throne Chess");
    const std::size_t end = sample.find("\nVariant:", start + 1);
    const std::string section = sample.substr(start, end - start) + "\n";
    return replace_all(section, "Variant: Throne Chess", "Variant: Alpha") +
           replace_all(section, "Variant: Throne Chess", "Variant: Beta");
}

// A shuffled array whose castlings the position itself defines, and a
// section that never builds.
const std::string refused_only = R"(Variant: Beta
Board: 8x8
FEN: "4k3/8/8/8/8/8/8/4K3 w - - 0 1"
Piece: King
Move: lepa (0,1)
Flags: royal
Symbol: "K" "K,k"
)";

class VariantFileEdits : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vexlar-edits-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        folder = pattern;
        path = folder + "/cur.ini";
    }
    void TearDown() override {
        std::remove(path.c_str());
        rmdir(folder.c_str());
    }

    std::string folder, path;
};

// Everything the engine answers up to the pong of a ping sent now (at the
// console a prompt stands before it on its line).
std::string answers(engine_process& engine, const std::vector<std::string>& lines, int id) {
    for (const std::string& line : lines) engine.send(line);
    engine.send("ping " + std::to_string(id));
    const std::string pong = "pong " + std::to_string(id);
    const auto seen = engine.read_until(
        [&pong](const std::string& line) {
            return line.size() >= pong.size() && line.compare(line.size() - pong.size(), pong.size(), pong) == 0;
        },
        60s);
    if (!seen) return "no " + pong + " in\n" + engine.transcript();
    std::string text;
    for (const std::string& line : *seen) text += line + "\n";
    return text;
}

}  // namespace

TEST_F(VariantFileEdits, ARefusedSectionLeavesTheGameInProgressAsItWas) {
    const std::vector<std::string> console_alpha = {"new", "variant Alpha", "force"};
    const std::vector<std::string> xboard_alpha = {"xboard", "protover 2", "option Variant fairy selects=Alpha",
                                                   "new", "variant fairy", "force"};
    const std::vector<std::string> console_beta = {"variant Beta"};
    const std::vector<std::string> xboard_beta = {"option Variant fairy selects=Beta", "variant fairy"};
    const struct {
        const char* what;
        std::string file;
        std::vector<std::string> before, played;
        std::function<std::string(const std::string&)> edit;
        std::vector<std::vector<std::string>> refused;
        // What the refusal says after the file's path, when the case is about it.
        std::string reason = "";
    } cases[] = {
        {"the pieces of the running game would change their moves", wazir_file, console_alpha, {},
         [](const std::string& text) {
             return replace_all(text, "Move: leap (0,1)\nSymbol: \"W\"", "Move: leap (1,1)\nSymbol: \"W\"");
         },
         {console_beta}},
        {"the running game's section no longer builds", wazir_file, console_alpha, {},
         [](const std::string& text) { return replace_all(text, "Move: leap (0,1)|(1,1)", "Move: lepa (0,1)"); },
         {console_beta, {"variant Alpha"}}},
        {"a game with a move played, both sections broken", throne_copies(), console_alpha, {"e2e4"},
         [](const std::string& text) { return replace_all(text, "Move: leap (2,1)", "Move: lepa (2,1)"); },
         {console_beta, {"variant Alpha"}}},
        {"the same through XBoard's option", throne_copies(), xboard_alpha, {"e2e4"},
         [](const std::string& text) { return replace_all(text, "Move: leap (2,1)", "Move: lepa (2,1)"); },
         {xboard_beta, {"option Variant fairy selects=Alpha", "variant fairy"}}},
        {"the file grew past 4 MB", throne_copies(), console_alpha, {"e2e4"},
         [](const std::string& text) {
             std::string grown = text;
             while (grown.size() <= (5u << 20)) grown += "# " + std::string(1000, '-') + "\n";
             return grown;
         },
         {console_beta, {"variant Alpha"}}, "): the file is larger than 4 MB"},
        {"castlings that a shuffled array defines", refused_only,
         {"new", "variant fischerandom", "force", "setboard rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w HAha - 0 1"}, {},
         [](const std::string& text) { return text; }, {console_beta}},
    };
    const std::vector<std::string> inspect = {"board", "moves", "pieceinfo"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_text(path, c.file);
        engine_process engine(VEXLAR_PROGRAM, {path});
        int id = 0;
        answers(engine, c.before, ++id);
        answers(engine, c.played, ++id);
        const std::string before = answers(engine, inspect, 100);
        write_text(path, c.edit(c.file));
        for (const auto& refused : c.refused) {
            SCOPED_TRACE(refused.back());
            const std::string reply = answers(engine, refused, ++id);
            EXPECT_NE(reply.find("refused (" + path + c.reason), std::string::npos) << reply;
            EXPECT_NE(reply.find("telluser Could not initialise game!"), std::string::npos) << reply;
            EXPECT_EQ(answers(engine, inspect, 100), before);
        }
    }
}
