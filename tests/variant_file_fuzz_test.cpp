// Seeded fuzzing of the variant-file reader: random bytes, and valid files
// with lines broken, repeated, dropped and changed. Whatever loads must
// start and survive a few random moves with a consistent board.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "variant_checks.h"
#include "variants/variant_file.h"

namespace vexlar::testing {
namespace {

// Keywords, values and separators of the variant format, mixed with out-of-range ones such as
// "z99". They are spliced in whole, because single random bytes would seldom spell a keyword.
const char* const fragments[] = {
    "Variant: ", "Board: ", "FEN: ", "XBoard pieces: ", "WinBoard pieces: ", "Zone: ", "Exclude: ", "WhiteFlag: ",
    "BlackFlag: ", "Piece: ", "Move: ", "Capture: ", "Special: ", "Castle: ", "Symbol: ", "Promotion: ", "Flags: ",
    "Value: ", "Rule: ", "\n", "\n\n", "#", "\"", ",", "=", "-", " with ", "x", "16x8", "8x8", "9x10", "10x10",
    "8x6", "a1", "e1", "h8", "p8", "i10", "z99", "leap (2,1)", "leap (0,1)|(1,1)", "aleap (0,1)|(-1,0)|(1,0)",
    "leap ((0,1)+(1,1))&(2,1)", "aleap (1,1)+(1,1)&(2,2)", "slide (H,V)", "hop (D,A)", "step N", "step 9NE,2SW",
    "none", "royal", "castle", "set_ep", "take_ep", "stalemate", "loneking", "captureanyflag", "captureallflags",
    "win", "loss", "draw", "illegal", "taboo", "\"K\" \"K,k\"", "\"P\" \"P,p\"", "\"QRBN\"", "white ", "black ",
    "8/8/8/8/8/8/8/8", "k7/8/8/8/8/8/8/K7", "[Nn]", " w - - 0 1", "32767", "-99999", "\t", "\r\n",
};

// About three pieces in four are single bytes, the rest whole fragments. The last fragment may
// carry the text past n, and n = 0 gives an empty text.
std::string random_bytes(std::mt19937& rng) {
    std::uniform_int_distribution<int> length(0, 3000), byte(0, 255), coin(0, 3);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(fragments) - 1);
    std::string text;
    const int n = length(rng);
    while (static_cast<int>(text.size()) < n) {
        if (coin(rng)) text += static_cast<char>(byte(rng));
        else text += fragments[pick(rng)];
    }
    return text;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A valid file changed by a handful of line and character edits.
std::string mutated(const std::string& valid, std::mt19937& rng) {
    std::vector<std::string> lines = lines_of(valid);
    std::uniform_int_distribution<int> edits(1, 8), kind(0, 7), byte(0, 255);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(fragments) - 1);
    // Erasing may use up the lines; stopping then keeps lines.size() - 1 from wrapping around.
    for (int e = edits(rng); e > 0 && !lines.empty(); --e) {
        std::uniform_int_distribution<std::size_t> at(0, lines.size() - 1);
        // This reference points into lines, so a case that inserts or erases there must not use it
        // afterwards.
        std::string& line = lines[at(rng)];
        // The upper bound is the line's length itself, so text can also be added at the end.
        // Overwriting a character needs an existing one, hence the remainder and the test for an
        // empty line in case 3.
        std::uniform_int_distribution<std::size_t> column(0, line.size());
        switch (kind(rng)) {
            case 0: lines.erase(lines.begin() + static_cast<long>(at(rng))); break;
            case 1: lines.insert(lines.begin() + static_cast<long>(at(rng)), line); break;
            case 2: line.insert(column(rng), fragments[pick(rng)]); break;
            case 3:
                if (!line.empty()) line[column(rng) % line.size()] = static_cast<char>(byte(rng));
                break;
            // column never exceeds the length, so this only shortens the line or leaves it alone.
            case 4: line.resize(column(rng)); break;
            case 5: lines.insert(lines.begin() + static_cast<long>(at(rng)), fragments[pick(rng)]); break;
            case 6:
                // Each digit is drawn anew, which changes numbers but keeps their length and the
                // text around them: "16x8" may become "70x3".
                for (char& c : line)
                    if (c >= '0' && c <= '9') c = static_cast<char>('0' + byte(rng) % 10);
                break;
            // Inserts a line of up to 255 * 20 = 5100 characters, or an empty one when byte gives
            // 0.
            default: lines.insert(lines.begin() + static_cast<long>(at(rng)), std::string(byte(rng) * 20, 'x')); break;
        }
    }
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Loads every section the names list offers (and one unlisted name), then
// starts and plays what loads.
void exercise(const std::string& text, std::mt19937& rng) {
    // The process id keeps test processes running side by side from overwriting each other's file.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("vexlar_variant_fuzz_" + std::to_string(::getpid()) + ".ini"))
                                 .string();
    // The temporary stream is closed at the end of this statement, so the text is written out
    // before the reader opens the file.
    std::ofstream(path, std::ios::binary) << text;
    read_variant_names(path.c_str());
    // At most the first four listed names are tried, which bounds the work for a text with many
    // sections.
    std::vector<std::string> names(file_variant_names.begin(),
                                   file_variant_names.begin() + std::min<std::size_t>(file_variant_names.size(), 4));
    names.push_back("");
    for (const std::string& name : names) {
        game_ptr g(load_variant_from_file(path.c_str(), name.c_str()));
        // Refusing a section is an acceptable result; the checks below apply only to what loads.
        if (!g) continue;
        g->tt_entries = 64;
        start_new_game(g.get());
        g->error_output = capture_error;
        // A failed assertion prints the whole input and leaves only this function, so the test
        // itself has to look for fatal failures.
        ASSERT_TRUE(position_is_consistent(*g)) << text;
        format_fen(g.get(), nullptr);
        // Draws from the shared generator only when a section loads, so later inputs depend on
        // which earlier ones loaded. To repeat a round, run the test from its start.
        ASSERT_TRUE(plays_consistently(g.get(), 6, static_cast<u32>(rng()))) << text;
    }
    std::remove(path.c_str());
}

TEST(VariantFileFuzz, RandomAndMutatedFilesNeverBreakTheReader) {
    // exercise loads games without start_setup, so the tables must be prepared here.
    prepare_process_tables();
    const std::string dir = std::string(VEXLAR_TEST_DATA_DIR);
    std::vector<std::string> valid;
    for (const char* f : {"/variants/sections.ini", "/variants/rules.ini", "/variants/zones.ini", "/../data/variants.ini"})
        valid.push_back(read_file(dir + f));
    // The fixed seed gives the same sequence of random numbers on every run.
    std::mt19937 rng(20240611);
    for (int round = 0; round < 300; ++round) {
        exercise(random_bytes(rng), rng);
        // The valid files take turns: with four of them, round 5 changes valid[1].
        exercise(mutated(valid[round % valid.size()], rng), rng);
        if (::testing::Test::HasFatalFailure()) return;
    }
    // These globals outlive the test; clearing them keeps names and errors from the last file away
    // from later tests in the same process.
    file_variant_names.clear();
    file_variant_count = 0;
    captured_errors.clear();
}

}  // namespace
}  // namespace vexlar::testing
