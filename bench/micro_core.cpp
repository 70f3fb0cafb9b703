// Cost of the hottest rules-core operations: the check test and the line
// lookups of both layouts.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "../tests/fixtures.h"
#include "board/check.h"
#include "board/fen.h"

using namespace vexlar;
using namespace vexlar::testing;

namespace {

// Positions to test, one game each, cycled so that no single answer can be
// cached. Every game repeats the same set-up, so the process-wide tables of
// the last one serve all of them.
template <class Make>
std::vector<game*> positions(Make make, u32 rule_flags, std::initializer_list<const char*> fens) {
    // The list holds raw pointers and nothing here frees them; run_check takes them over.
    std::vector<game*> games;
    for (const char* fen : fens) {
        game* g = make();
        set_rule_flags(g, rule_flags);
        parse_fen(g, fen);
        games.push_back(g);
    }
    return games;
}

// Asks about the games in turn and takes the side from the low bit of i. With an odd number of
// games both sides of a position come up: with five, game 0 is asked for side 0 at i = 0 and for
// side 1 at i = 5. An even number would tie each game to one side. The list must not be empty,
// because of the remainder by n.
void run_check(benchmark::State& state, const std::vector<game*>& games) {
    const std::size_t n = games.size();
    std::size_t i = 0;
    for (auto _ : state) {
        // Without DoNotOptimize the compiler could drop a result that nobody reads, and the work
        // with it.
        benchmark::DoNotOptimize(is_in_check(games[i % n], static_cast<int>(i & 1)));
        ++i;
    }
    // Freed after the timed loop, so a list of games serves a single run.
    for (game* g : games) destroy_game(g);
}

// The library may call a benchmark function several times while it settles on an iteration count.
// The games are built anew each time, before the loop over state, so that their set-up is not
// timed.
void is_in_check_8x8(benchmark::State& state) {
    // The last position puts a queen directly beside the white king, so that the list also covers
    // a side that is in check.
    const auto games = positions(
        [] { return make_chess_pieces(); }, 0,
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
         "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
         "r2q1rk1/pp2bppp/2n1pn2/3p4/3P1B2/2NBPN2/PP3PPP/R2Q1RK1 w - - 0 10",
         "8/5k2/3p4/1p1Pp2p/pP2Pp1P/P4P1K/8/8 b - - 0 1", "4k3/8/8/8/8/8/4q3/4K3 w - - 0 1"});
    run_check(state, games);
}
BENCHMARK(is_in_check_8x8);

void is_in_check_10x8(benchmark::State& state) {
    // The first position has two kings on either side, the others one.
    const auto games = positions(
        [] { return make_chess_pieces(10, 8); }, 0,
        {"rnbqkkbnrr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNBQKKBNRR w - - 0 1",
         "r1bqk2n1r/ppp2ppppp/2n7/3pp5/4P1b3/2NP3N2/PPP2PPPPP/R1BQKB3R w - - 0 6",
         "5k4/10/10/10/10/10/5q4/5K4 w - - 0 1"});
    run_check(state, games);
}
BENCHMARK(is_in_check_10x8);

void is_in_check_xiangqi(benchmark::State& state) {
    // 0 general, 1 advisor, 2 elephant, 3 horse, 4 chariot, 5 cannon, 6 soldier
    const auto make = [] {
        // The cannon is the one type here whose two descriptors differ: it slides to move but hops
        // to capture, so what it attacks depends on a screen.
        return make_game(9, 10,
                         {{"leap (0,1)", "leap (0,1)", flag_royal, "K,k"},
                          {"leap (1,1)", "leap (1,1)", 0, "A,a"},
                          {"leap ((1,1)+(1,1))&(2,2)", "leap ((1,1)+(1,1))&(2,2)", 0, "E,e"},
                          {"leap ((0,1)+(1,1))&(2,1)", "leap ((0,1)+(1,1))&(2,1)", 0, "H,h"},
                          {"slide (H,V)", "slide (H,V)", 0, "R,r"},
                          {"slide (H,V)", "hop (H,V)", 0, "C,c"},
                          {"aleap (0,1)|(-1,0)|(1,0)", "aleap (0,1)|(-1,0)|(1,0)", 0, "P,p"}});
    };
    // In the last position the two generals face each other along a file with nothing between
    // them.
    const auto games = positions(make, rule_taboo,
                                 {"rheakaehr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RHEAKAEHR w - - 0 1",
                                  "r1eakaehr/9/1ch4c1/p1p1p1p1p/9/2P6/P3P1P1P/1C2C4/9/RHEAKAEHR b - - 0 2",
                                  "4k4/9/9/9/9/9/9/9/9/4K4 w - - 0 1"});
    run_check(state, games);
}
BENCHMARK(is_in_check_xiangqi);

// Random occupancies of the live board and squares to look up from.
template <class S>
struct lookup_inputs {
    // Entry k of this vector is used together with entry k of square.
    std::vector<S> occupancy;
    std::vector<int> square;
};

// The fixed seed gives repeated runs the same inputs. The count of 1024 is tied to the index mask
// in line_lookups.
template <class S>
lookup_inputs<S> make_inputs(int squares_on_board, S board) {
    std::mt19937_64 random(7);
    lookup_inputs<S> in;
    for (int i = 0; i < 1024; ++i) {
        // The AND of two random words leaves a bit set one time in four, about 16 occupied squares
        // on an 8x8 board.
        const S bits = static_cast<S>(make_large(random(), random()) & make_large(random(), random()));
        in.occupancy.push_back(bits & board);
        in.square.push_back(static_cast<int>(random() % static_cast<unsigned>(squares_on_board)));
    }
    return in;
}

// One lookup by the layout's own twin, direction H, V, D or A.
template <class S>
S look_up(int direction, S occupancy, int square) {
    // Decided at compile time, so that only the lookups that fit the width of S are instantiated.
    if constexpr (is_large_v<S>) {
        switch (direction) {
            case 0: return rank_attacks_128(row_slider_attacks_128, occupancy, square);
            // Files have a table of their own in the large layout; the other three directions
            // share the row table.
            case 1: return file_attacks_128(column_slider_attacks_128, occupancy, square);
            case 2: return diagonal_attacks_128(row_slider_attacks_128, occupancy, square);
            default: return antidiagonal_attacks_128(row_slider_attacks_128, occupancy, square);
        }
    } else {
        switch (direction) {
            case 0: return rank_attacks_64(slider_attacks_64, occupancy, square);
            case 1: return file_attacks_64(slider_attacks_64, occupancy, square);
            case 2: return diagonal_attacks_64(slider_attacks_64, occupancy, square);
            default: return antidiagonal_attacks_64(slider_attacks_64, occupancy, square);
        }
    }
}

// Arguments: direction, files, ranks.
template <class S>
void line_lookups(benchmark::State& state) {
    const int direction = static_cast<int>(state.range(0));
    const int files = static_cast<int>(state.range(1)), ranks = static_cast<int>(state.range(2));
    // The timed loop never touches this game. It is built for the process-wide geometry that geo
    // and the lookups read, so it must come before make_inputs, and S must be the layout that this
    // board size uses.
    game* g = make_chess_pieces(files, ranks);
    const lookup_inputs<S> in = make_inputs<S>(files * ranks, geo<S>().board_mask);
    std::size_t i = 0;
    for (auto _ : state) {
        // Wraps at the 1024 prepared inputs without a division: after 1023 comes 0 again.
        const std::size_t k = i++ & 1023;
        benchmark::DoNotOptimize(look_up<S>(direction, in.occupancy[k], in.square[k]));
    }
    // Arguments 1, 10, 8 give the label "V 10x8".
    state.SetLabel("HVDA"[direction] + std::string(" ") + std::to_string(files) + "x" + std::to_string(ranks));
    destroy_game(g);
}
BENCHMARK(line_lookups<bitboard>)->ArgsProduct({{0, 1, 2, 3}, {8}, {8}});
// 10x8 gathers files by a multiply, 9x10 (more ranks than files) bit by bit.
BENCHMARK(line_lookups<large_bitboard>)
    ->ArgsProduct({{0, 1, 2, 3}, {10}, {8}})
    ->ArgsProduct({{0, 1, 2, 3}, {9}, {10}});

}  // namespace
