// Drives built engine programs through standard input and output.
//
//   engine_runner selfplay PROGRAM DEPTH PLIES VARIANT [VARIANT_FILE]
//     The engine plays both sides at a fixed depth until it announces a
//     result or PLIES plies are played. Every move it sends must be legal in
//     the game this runner keeps with the engine's own library, and it must
//     announce a result exactly when that game is over by rule. VARIANT is a
//     name for "variant", or "fairy:NAME" for a choice of the option
//     "Variant fairy selects" (a variant of VARIANT_FILE or a built-in one).
//
//   engine_runner same-nodes INPUT PROGRAM...
//     Feeds INPUT to each program; the thinking lines must agree in depth,
//     score and node count (the time may differ) and there must be some.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/check.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board/zobrist.h"
#include "engine_process.h"
#include "search/game_end.h"
#include "variants/setups.h"
#include "variants/variant_file.h"
#include "xboard/frontend.h"
#include "xboard/protocol.h"
#include "xboard/user_move.h"

using namespace vexlar;

namespace {

using vexlar::testing::engine_process;

// Long enough for a deep search on a slow, busy machine.
constexpr std::chrono::minutes patience(10);

bool is_result_line(const std::string& line) {
    return line.rfind("1-0 {", 0) == 0 || line.rfind("0-1 {", 0) == 0 || line.rfind("1/2-1/2 {", 0) == 0;
}

bool is_thinking_line(const std::string& line) {
    int depth, score;
    unsigned long long time, nodes;
    return std::sscanf(line.c_str(), "%d %d %llu %llu", &depth, &score, &time, &nodes) == 4;
}

// The game-end rules the engine must announce when it is to move.
bool is_over_by_rule(game* g) {
    const int side = g->board.side_to_move;
    return !has_legal_move(g) || g->halfmove_history[g->ply_count] >= 100 || count_repetitions(g) > 2 ||
           has_captured_flag(g, side) || has_captured_flag(g, side ^ 1) ||
           evaluate_lone_king_rule(g, side ^ 1) != -1;
}

game* make_reference_game(const std::string& variant, const char* variant_file) {
    game* g = nullptr;
    if (variant.rfind("fairy:", 0) == 0) {
        const std::string name = variant.substr(6);
        if (name == "Indian Grand (10x10)") g = setup_indian_grand_chess();
        else if (variant_file) g = load_variant_from_file(variant_file, name.c_str());
    } else if (const variant_setup setup = find_variant_setup(variant.c_str())) {
        g = setup();
    }
    if (!g) return nullptr;
    // The engine runs in XBoard mode: its start positions, letters and
    // square names are XBoard's.
    xboard_mode = true;
    apply_xboard_conventions(g);
    g->tt_entries = 1024;
    start_new_game(g);
    g->error_output = nullptr;
    apply_xboard_square_names();
    return g;
}

int run_selfplay(const std::string& program, int depth, int plies, const std::string& variant,
                 const char* variant_file) {
    init_attack_tables_64();
    init_zobrist_keys();
    game* g = make_reference_game(variant, variant_file);
    if (!g) {
        std::fprintf(stderr, "cannot set up %s\n", variant.c_str());
        return 2;
    }
    std::vector<std::string> arguments;
    if (variant_file) arguments.push_back(variant_file);
    engine_process engine(program, arguments);
    if (!engine.started()) return 2;
    engine.send("xboard");
    engine.send("protover 2");
    if (variant.rfind("fairy:", 0) == 0) {
        engine.send("option Variant fairy selects=" + variant.substr(6));
        engine.send("variant fairy");
    } else {
        engine.send("variant " + variant);
    }
    engine.send("force");
    engine.send("sd " + std::to_string(depth));
    if (!engine.lines_until_pong(0, patience)) return 2;

    for (int ply = 0; ply < plies; ++ply) {
        const bool over = is_over_by_rule(g);
        // A "force" sent while the engine thinks would cancel its move: it
        // goes after the reply, and nothing else may come before the pong.
        engine.send("go");
        std::vector<std::string> replies;
        for (std::optional<std::string> line; replies.empty();) {
            if (!(line = engine.next_line(patience))) break;
            if (!is_thinking_line(*line)) replies.push_back(*line);
        }
        engine.send("force");
        const auto lines = engine.lines_until_pong(ply + 1, patience);
        if (replies.empty() || !lines) {
            std::fprintf(stderr, "%s: the engine stopped answering at ply %d\n", variant.c_str(), ply);
            return 1;
        }
        for (const std::string& line : *lines)
            if (!is_thinking_line(line)) replies.push_back(line);
        // A move that leaves the other side without a move is followed by
        // the result at once.
        const bool move_then_result = replies.size() == 2 && replies[0].rfind("move ", 0) == 0 &&
                                      is_result_line(replies[1]);
        if (replies.size() != 1 && !move_then_result) {
            std::fprintf(stderr, "%s: ply %d: expected one move or result, got %zu lines\n", variant.c_str(), ply,
                         replies.size());
            for (const std::string& line : replies) std::fprintf(stderr, "  %s\n", line.c_str());
            return 1;
        }
        const std::string& reply = replies[0];
        if (is_result_line(reply)) {
            if (!over) {
                std::fprintf(stderr, "%s: ply %d: result '%s' in a game that goes on\n", variant.c_str(), ply,
                             reply.c_str());
                return 1;
            }
            std::printf("%s: %s after %d plies\n", variant.c_str(), reply.c_str(), ply);
            destroy_game(g);
            return 0;
        }
        if (over) {
            std::fprintf(stderr, "%s: ply %d: '%s' after the game ended by rule\n", variant.c_str(), ply,
                         reply.c_str());
            return 1;
        }
        const int side = g->board.side_to_move;
        if (reply.rfind("move ", 0) != 0 || !parse_and_make_user_move(g, reply.c_str() + 5) ||
            is_in_check(g, side)) {
            std::fprintf(stderr, "%s: ply %d: illegal '%s'\n", variant.c_str(), ply, reply.c_str());
            return 1;
        }
        if (has_legal_move(g) == move_then_result) {
            std::fprintf(stderr, "%s: ply %d: '%s' %s\n", variant.c_str(), ply, reply.c_str(),
                         move_then_result ? "followed by a result in a game that goes on"
                                          : "leaves no move, and no result follows");
            return 1;
        }
        if (move_then_result) {
            // A mate is the mover's win; a stalemate may be either.
            const std::string winner = side == 0 ? "1-0 {" : "0-1 {";
            if (is_in_check(g, side ^ 1) && replies[1].rfind(winner, 0) != 0) {
                std::fprintf(stderr, "%s: ply %d: '%s' mates, but the result is '%s'\n", variant.c_str(), ply,
                             reply.c_str(), replies[1].c_str());
                return 1;
            }
            std::printf("%s: %s after %d plies\n", variant.c_str(), replies[1].c_str(), ply + 1);
            destroy_game(g);
            return 0;
        }
    }
    std::printf("%s: no result within %d plies\n", variant.c_str(), plies);
    destroy_game(g);
    return 0;
}

std::optional<std::vector<std::string>> thinking_of(const std::string& program, const std::string& input_path) {
    std::ifstream in(input_path);
    if (!in) return std::nullopt;
    engine_process engine(program, {});
    if (!engine.started()) return std::nullopt;
    int id = 0;
    std::vector<std::string> thinking;
    for (std::string line; std::getline(in, line) && line != "quit";) {
        engine.send(line);
        const auto lines = engine.lines_until_pong(++id, patience);
        if (!lines) return std::nullopt;
        for (const std::string& l : *lines) {
            int depth, score;
            unsigned long long time, nodes;
            if (std::sscanf(l.c_str(), "%d %d %llu %llu", &depth, &score, &time, &nodes) == 4)
                thinking.push_back(std::to_string(depth) + " " + std::to_string(score) + " " + std::to_string(nodes));
            else if (l.rfind("move ", 0) == 0)
                thinking.push_back(l);
        }
    }
    engine.send("quit");
    return thinking;
}

int run_same_nodes(const std::string& input_path, const std::vector<std::string>& programs) {
    std::optional<std::vector<std::string>> first;
    for (const std::string& program : programs) {
        const auto thinking = thinking_of(program, input_path);
        if (!thinking || thinking->empty()) {
            std::fprintf(stderr, "%s: no thinking lines\n", program.c_str());
            return 1;
        }
        if (!first) {
            first = thinking;
            continue;
        }
        if (*thinking != *first) {
            std::fprintf(stderr, "%s differs from %s\n", program.c_str(), programs[0].c_str());
            for (std::size_t i = 0; i < thinking->size() || i < first->size(); ++i)
                std::fprintf(stderr, "  %-40s %s\n", i < first->size() ? (*first)[i].c_str() : "-",
                             i < thinking->size() ? (*thinking)[i].c_str() : "-");
            return 1;
        }
    }
    std::printf("%zu thinking lines and moves agree\n", first ? first->size() : 0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    signal(SIGPIPE, SIG_IGN);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "selfplay" && (argc == 6 || argc == 7))
        return run_selfplay(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), argv[5], argc == 7 ? argv[6] : nullptr);
    if (mode == "same-nodes" && argc >= 4) return run_same_nodes(argv[2], std::vector<std::string>(argv + 3, argv + argc));
    std::fprintf(stderr,
                 "usage: %s selfplay PROGRAM DEPTH PLIES VARIANT [VARIANT_FILE]\n"
                 "       %s same-nodes INPUT PROGRAM...\n",
                 argv[0], argv[0]);
    return 2;
}
