// Leaf counts of the legal move tree against a table of known counts: an
// independent engine's, published figures and hand counts.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "perft_core.h"

using namespace vexlar;

namespace {

struct perft_case {
    std::string variant, fen, moves, note;
    int depth;
    u64 nodes;
    int line;
};

std::vector<perft_case> read_cases(const std::string& path) {
    std::vector<perft_case> cases;
    std::ifstream in(path);
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        if (text.empty() || text[0] == '#') continue;
        std::vector<std::string> fields;
        std::stringstream columns(text);
        for (std::string field; std::getline(columns, field, '\t');) fields.push_back(field);
        if (fields.size() < 5) continue;
        perft_case c{fields[0], fields[1] == "-" ? "" : fields[1], fields[2] == "-" ? "" : fields[2],
                     fields.size() > 5 ? fields[5] : "", std::stoi(fields[3]), std::stoull(fields[4]), line};
        cases.push_back(c);
    }
    return cases;
}

#ifdef VEXLAR_SANITIZED_BUILD
// The sanitizers slow the counts down by far; the large trees run in the
// normal build only.
constexpr u64 node_budget = 200000;
#else
constexpr u64 node_budget = ~0ULL;
#endif

}  // namespace

TEST(Perft, KnownCounts) {
    const std::vector<perft_case> cases = read_cases(std::string(VEXLAR_TEST_DATA_DIR) + "/data/perft_cases.tsv");
    ASSERT_GT(cases.size(), 100u);
    for (const perft_case& c : cases) {
        if (c.nodes > node_budget) continue;
        std::string error;
        game* g = prepare_perft_game(c.variant, "", c.fen, c.moves, error);
        ASSERT_NE(g, nullptr) << "line " << c.line << ": " << error;
        EXPECT_EQ(perft(g, c.depth), c.nodes) << "line " << c.line << " " << c.variant << " depth " << c.depth << " "
                                              << c.note;
        destroy_game(g);
    }
}
