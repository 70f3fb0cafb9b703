// Random and mutated FEN texts on both layouts: whatever the text, the
// board stays self-consistent, writes back to a FEN that reads to the same
// pieces, and takes a move and its take-back.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "position_checks.h"

using namespace vexlar;
using namespace vexlar::testing;

namespace {

// Slashes, spaces and dashes are listed more than once so that an even draw hits the field
// separators more often. X names no piece and leads into the refusal path.
constexpr char fen_alphabet[] = "pnbrqkPNBRQKX0123456789////[]  --abcdefghijklmnop";

class fen_mutator {
public:
    explicit fen_mutator(u32 seed) : random_(seed) {}

    // Gives 0 to n - 1, so n must be above zero: a modulo by zero has no result. Callers whose
    // text may be empty test its size first.
    int below(int n) { return static_cast<int>(random_() % static_cast<u32>(n)); }

    char any_char() {
        // Three draws in four come from the alphabet. The - 1 leaves out the array's closing zero
        // byte, which would end the text early once it is passed as a C string.
        if (below(4)) return fen_alphabet[below(sizeof fen_alphabet - 1)];
        return static_cast<char>(1 + below(255));  // any byte but the terminator
    }

    std::string random_bytes() {
        // One text in eight is 4096 characters long, the others 0 to 199, so an empty text can
        // come up too.
        std::string text(below(8) ? below(200) : 4096, ' ');
        for (char& c : text) c = any_char();
        return text;
    }

    std::string mutate(std::string text) {
        for (int n = 1 + below(6); n > 0; --n) {
            // Measured again in each round, because the edit before may have emptied the text.
            // With size 0, at is 0 as well, which insert, erase and resize accept; the cases that
            // index into the text test size first.
            const int size = static_cast<int>(text.size());
            const int at = size ? below(size) : 0;
            switch (below(6)) {
                case 0:
                    if (size) text[at] = any_char();
                    break;
                case 1:
                    text.insert(text.begin() + at, any_char());
                    break;
                case 2:
                    // erase stops at the end of the text when fewer characters are left than asked
                    // for.
                    text.erase(at, 1 + below(8));
                    break;
                case 3:  // repeat a slice: overlong ranks, extra ranks, doubled fields
                    if (size) text.insert(at, text.substr(below(size), 1 + below(20)));
                    break;
                case 4:
                    if (size) std::swap(text[at], text[below(size)]);
                    break;
                default:
                    text.resize(at);
                    break;
            }
        }
        return text;
    }

private:
    std::mt19937 random_;
};

// S has to match the layout in use, so callers choose it from large_board. Castling status,
// en-passant squares, the clock and holdings are not compared.
template <class S>
bool same_pieces(const board& a, const board& b) {
    if (a.side_to_move != b.side_to_move || a.position_key != b.position_key || a.psq_sum != b.psq_sum ||
        a.material[0] != b.material[0] || a.material[1] != b.material[1])
        return false;
    for (int side = 0; side < 2; ++side)
        if (slot<S>(a.side_set[side]) != slot<S>(b.side_set[side])) return false;
    for (int t = 0; t < 16; ++t)
        if (slot<S>(a.type_set[t]) != slot<S>(b.type_set[t])) return false;
    return true;
}

void fuzz_layout(int files, int ranks, const std::vector<std::string>& seeds, u32 seed, int cases) {
    game_ptr g = make_evaluated_chess(files, ranks);
    fen_mutator mutator(seed);
    for (int i = 0; i < cases; ++i) {
        const std::string text =
            mutator.below(8) ? mutator.mutate(seeds[mutator.below(static_cast<int>(seeds.size()))])
                             : mutator.random_bytes();
        const board before = g->board;
        // Emptied for each case, because the check below takes an empty string to mean that this
        // very parse reported nothing.
        captured_errors.clear();
        const bool accepted = parse_fen(g.get(), text.c_str());
        SCOPED_TRACE("case " + std::to_string(i) + ": \"" + text.substr(0, 200) + "\"");
        ASSERT_TRUE(position_is_consistent(*g));
        // A refused text says why and leaves the position as it was.
        ASSERT_EQ(accepted, captured_errors.empty());
        if (!accepted) {
            ASSERT_EQ(captured_errors.rfind("Error: ", 0), 0u);
            const bool kept = g->board.large_board ? same_pieces<large_bitboard>(before, g->board)
                                                   : same_pieces<bitboard>(before, g->board);
            ASSERT_TRUE(kept);
        }

        // After a refused text this is the earlier position, so the round trip is checked on that
        // one too.
        const board read = g->board;
        const std::string written = format_fen(g.get(), nullptr);
        parse_fen(g.get(), written.c_str());
        const bool same = g->board.large_board ? same_pieces<large_bitboard>(read, g->board)
                                               : same_pieces<bitboard>(read, g->board);
        ASSERT_TRUE(same) << "written as " << written;

        // The written FEN was read last, so the original text is read again to put its own
        // castling, en-passant and holdings fields under test. If it is refused, the position from
        // the written FEN stays.
        parse_fen(g.get(), text.c_str());
        ASSERT_TRUE(survives_later_use(g.get()));
    }
}

constexpr int cases_per_layout = 3000;

}  // namespace

TEST(FenFuzz, EightByEight) {
    fuzz_layout(8, 8,
                {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                 "r3k2r/pp1n1ppp/2pbpn2/3pP3/2PP4/2NB1N2/PP3PPP/R3K2R w KQkq d6 4 7",
                 "4k3/8/8/3pP3/8/8/8/4K3 w - e6d5 9 1", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[QRBNqrbn] b HAha -",
                 "1k5r/8/8/8/8/8/8/1K5R w Hh - 0 1"},
                20260101, cases_per_layout);
}

TEST(FenFuzz, TenByEight) {
    // An empty rank of ten files is a two-digit run, so one edit can split the 10 or join it to
    // other digits.
    fuzz_layout(10, 8,
                {"rnbqkbnrqr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNBQKBNRQR w KQkq - 0 1",
                 "rn2k2r2/pppppppppp/10/10/10/10/PPPPPPPPPP/RN2K2R2 w HAha - 0 1",
                 "r8r/10/10/10/10/10/1p8/R3K4R[Nn] b - e3 3"},
                20260102, cases_per_layout);
}

TEST(FenFuzz, SixteenByEight) {
    fuzz_layout(16, 8,
                {"rnbqkbnrrnbqkbnr/pppppppppppppppp/16/16/16/16/PPPPPPPPPPPPPPPP/RNBQKBNRRNBQKBNR w - - 0 1",
                 "k15/16/16/16/16/16/16/15K w - p6 0", "r6k7r/16/16/16/16/16/16/R6K7R w PAp - 0 1"},
                20260103, cases_per_layout);
}

TEST(FenFuzz, NineByTen) {
    fuzz_layout(9, 10, {"rnbqkqbnr/ppppppppp/9/9/9/4N4/9/9/PPPPPPPPP/RNBQKQBNR w IAia - 0 1"}, 20260104,
                cases_per_layout);
}
