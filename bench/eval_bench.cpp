// Evaluations per second on a fixed set of positions from several variants:
// every evaluation made in full (no cache), and every one answered by the
// evaluation cache. Usage: vexlar_eval_bench [seconds per measurement]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "../tests/random_games.h"
#include "board/attacks.h"
#include "board/fen.h"
#include "board/zobrist.h"
#include "search/evaluate.h"
#include "search/hash.h"
#include "variants/setups.h"

using namespace vexlar;
using namespace vexlar::testing;

namespace {

struct variant_case {
    const char* name;
    variant_setup setup;
};

// Positions along seeded random games from the start position, one taken
// every few plies; only legal moves are played.
std::vector<board> sample_positions(game* g, u64 seed, int games, int plies, int every) {
    std::vector<board> positions;
    sample_random random{seed};
    for (int n = 0; n < games; ++n) {
        parse_fen(g, g->start_fen.c_str());
        for (int ply = 0; ply < plies; ++ply) {
            if (ply % every == 0) positions.push_back(g->board);
            if (!play_random_legal_move(g, random)) break;
        }
    }
    parse_fen(g, g->start_fen.c_str());
    return positions;
}

// The sum of the scores of one pass over the positions.
i64 evaluate_all(game* g, const std::vector<board>& positions) {
    i64 sum = 0;
    for (const board& position : positions) {
        g->board = position;
        sum += evaluate_position(g, position.side_to_move, -32000, 32000);
    }
    return sum;
}

double evaluations_per_second(game* g, const std::vector<board>& positions, double seconds) {
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    i64 evaluations = 0;
    volatile i64 sink = 0;
    double elapsed = 0;
    do {
        sink = sink + evaluate_all(g, positions);
        evaluations += static_cast<i64>(positions.size());
        elapsed = std::chrono::duration<double>(clock::now() - start).count();
    } while (elapsed < seconds);
    return static_cast<double>(evaluations) / elapsed;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 0.5;
    init_attack_tables_64();
    init_zobrist_keys();
    const variant_case variants[] = {
        {"Chess", setup_chess},           {"Shatranj", setup_shatranj},   {"Makruk", setup_makruk},
        {"Capablanca", setup_capablanca_chess}, {"Courier", setup_courier_chess}, {"Xiangqi", setup_xiangqi},
        {"Grand", setup_grand_chess},
    };
    std::printf("%-12s %9s %16s %16s\n", "variant", "positions", "full eval/s", "cached eval/s");
    for (const variant_case& v : variants) {
        game* g = v.setup();
        resize_transposition_table(g, 1024);
        start_new_game(g);
        const std::vector<board> positions = sample_positions(g, 20240611, 8, 80, 5);
        g->root_board = g->board;
        g->ply_count = 0;
        g->halfmove_history[0] = 0;

        hash_table* cache = g->eval_cache;
        g->eval_cache = nullptr;
        const i64 full_sum = evaluate_all(g, positions);
        const double full = evaluations_per_second(g, positions, seconds);
        g->eval_cache = cache;
        evaluate_all(g, positions);  // fills the cache
        const i64 cached_sum = evaluate_all(g, positions);
        const double cached = evaluations_per_second(g, positions, seconds);
        std::printf("%-12s %9zu %16.0f %16.0f%s\n", v.name, positions.size(), full, cached,
                    full_sum == cached_sum ? "" : "   (cached scores differ)");
        destroy_game(g);
    }
    return 0;
}
