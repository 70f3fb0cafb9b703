// Search speed and the search's node signature: a fixed-depth search of the
// start position and one middlegame of every built-in variant, on both board
// layouts. Usage: vexlar_search_bench [--depth N]
//
// The random generator is reseeded before each search, so that the random
// term of the root order in the first plies repeats and the node total is
// the same from run to run and from build to build.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/attacks.h"
#include "board/fen.h"
#include "board/move_text.h"
#include "board/zobrist.h"
#include "search/driver.h"
#include "search/hash.h"
#include "search/search_state.h"
#include "search/time_control.h"
#include "variants/setups.h"

using namespace vexlar;

namespace {

struct bench_case {
    const char* name;
    variant_setup setup;
    const char* middlegame;  // reached by the engine's own play from the start
};

const bench_case cases[] = {
    {"chess", setup_chess, "2kr1br1/pppqpp2/2n1bn2/3p2pp/1P1P4/P1N1PP2/2PB1NPP/R2QKBR1 w KQ - 2 11"},
    {"courier", setup_courier_chess, "r2bmk1wb2r/1ppp3pppp1/3pe1fe1n2/p10p/P5P4P/4PPFE4/1PPP3PPPP1/R2BMK1WB1NR w - - 0 11"},
    {"knightmate", setup_knightmate, "rk2n2r/pppqb1kp/3p2p1/4pb2/2P5/1Q1K1B2/PP1P1PPP/1RB1N1KR w KQkq - 2 11"},
    {"maharaja", setup_maharaja, "r1b2b1r/pppp2pp/2n1pk2/3n1p2/4q3/3M4/8/8 w - - 14 11"},
    {"makruk", setup_makruk, "r3k2r/1smnn1s1/p1p2p2/1p2p1pp/1PP3P1/P3PP1P/2SNNMS1/R2K3R w - - 0 11"},
    {"shatranj", setup_shatranj, "r2kf2r/2pppp2/1pneen1p/1p4p1/8/P1NEEN2/2PPPPPP/R2KF2R w - - 0 11"},
    {"indiangrand", setup_indian_grand_chess,
     "r1bqk4r/ppppca1ppp/2n1p1pn2/3mbp4/10/5m4/4N1M3/P1NPPPP3/1PP1MCQPPP/R1B1AK1B1R w - - 1 11"},
    {"janus", setup_janus_chess, "r2bkqb2r/pp1ppjpppp/3n1p4/2p5n1/3N1P2N1/1P2P2P2/P1PP2P1PP/RJ1BKQB2R w KQkq c6 0 11"},
    {"capablanca", setup_capablanca_chess,
     "r1ab1kb2r/ppppp1pppp/n4p1n2/4q5/6P2N/4A4P/PPPPPPP2R/RN1BQKB3 w KQkq - 1 11"},
    {"gothic", setup_gothic_chess, "r1bq1k3r/ppp1pp2pp/2n3pp1n/3pb5/4APa3/2NP3N2/PPQPP1PPPP/R1B3KB1R w kq d6 0 11"},
    {"amazon", setup_amazon_chess, "r3kb1r/1pp1p1pp/3ppn2/p7/bP2P3/P2P1N2/R1P2PPP/2B1KB1R w KQkq a6 0 11"},
    {"berolina", setup_berolina_chess, "r3kb1r/p1p1pppp/p3q2n/1p6/PnbPPP2/P1N5/P2Q2PP/1RB1KBNR w KQkq - 0 11"},
    {"pocketknight", setup_pocket_knight_chess,
     "r1b1kb1r/pppp1ppp/5n2/1n1Nn2q/3PP3/5PP1/PPP2N1P/R1BQKB1R w KQkq - 1 11"},
    {"xiangqi", setup_xiangqi, "1r2kae1r/4a4/4e3h/p3p1p1p/9/6C2/PcP1P1c1P/E3E1H2/3HA4/R2AK3R w - - 4 11"},
    {"grand", setup_grand_chess, "r3k4r/1nbq3b2/ppp1p1pppp/5pc3/3p6/10/7BP1/PPPPPPPP1P/1NBQKM2N1/R8R w - - 3 11"},
    {"burmese", setup_burmese_chess, "r6r/1eefn2k/3npppp/1ppP4/p1P2PPP/PP1PNN2/K3FEE1/R6R w - - 0 11"},
    {"spartan", setup_spartan_chess, "1gk2k2/h1hhh1hh/h2cc1h1/4l3/6w1/P2P3N/1PPQPPPP/R1B1KBR1 w KQ - 4 11"},
};

// The score of the last thinking line, caught from the thinking hook.
i32 last_score = 0;

int catch_thinking(const char* format, ...) {
    char line[4096];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    int depth = 0;
    if (std::sscanf(line, "%d %d", &depth, &last_score) != 2) last_score = 0;
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    int depth = 7;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--depth") == 0 && i + 1 < argc) {
            depth = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--depth N]\n", argv[0]);
            return 2;
        }
    }
    init_attack_tables_64();
    init_zobrist_keys();
    set_diagnostic_output_hook(nullptr);
    set_thinking_output_hook(catch_thinking);

    u64 total_nodes = 0, total_us = 0;
    std::printf("%-14s %-10s %-10s %6s %12s %8s\n", "variant", "position", "best", "score", "nodes", "ms");
    for (const bench_case& c : cases) {
        for (const char* fen : {static_cast<const char*>(nullptr), c.middlegame}) {
            game* g = c.setup();
            if (!g) continue;
            start_new_game(g);
            if (fen) parse_fen(g, fen);
            // The tables' pages are touched now, so that the first searches
            // do not pay for the memory the system hands out lazily.
            for (const hash_table* table : {g->transposition_table, g->eval_cache})
                if (table)
                    std::memset(table->entries, 0,
                                (table->table_size + 3) * (table == g->eval_cache ? sizeof(eval_cache_entry)
                                                                                  : sizeof(transposition_entry)));
            seed_random(4357);
            last_score = 0;
            const u64 start = read_clock_us();
            const bool played = search_and_play_move(g, depth);
            const u64 us = read_clock_us() - start;
            char text[256];
            std::printf("%-14s %-10s %-10s %6d %12llu %8llu\n", c.name, fen ? "middlegame" : "start",
                        played ? format_move_long_algebraic(g->move_history[g->ply_count - 1], text) : "-", last_score,
                        static_cast<unsigned long long>(moves_searched), static_cast<unsigned long long>(us / 1000));
            std::fflush(stdout);
            total_nodes += moves_searched;
            total_us += us;
            destroy_game(g);
        }
    }
    const u64 ms = total_us / 1000;
    std::printf("total %llu nodes %llu ms %llu nps\n", static_cast<unsigned long long>(total_nodes),
                static_cast<unsigned long long>(ms),
                static_cast<unsigned long long>(total_us ? total_nodes * 1000000 / total_us : 0));
    return 0;
}
