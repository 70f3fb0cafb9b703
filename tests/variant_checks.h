// Helpers for the variant tests: starting a set-up's game cheaply, legal
// moves of the side to move, and finding moves by their squares.
#pragma once

#include <string>
#include <vector>

#include "board/check.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board/zobrist.h"
#include "position_checks.h"

namespace vexlar::testing {

inline void prepare_process_tables() {
    static const bool ready = [] {
        init_attack_tables_64();
        init_zobrist_keys();
        return true;
    }();
    (void)ready;
}

// The game of a set-up, started with a small transposition table.
inline game_ptr start_setup(game* (*setup)()) {
    prepare_process_tables();
    game_ptr g(setup());
    if (g) {
        g->tt_entries = 1024;
        start_new_game(g.get());
        g->error_output = capture_error;
    }
    return g;
}

// Moves of the side to move that do not leave its royal pieces attacked.
inline std::vector<move> legal_moves_of(game* g) {
    board& b = g->board;
    const int side = b.side_to_move;
    b.in_check = 0;
    move_list list;
    generate_moves(list, b, side);
    std::vector<move> legal;
    for (int i = 0; i < list.count; ++i) {
        make_move(g, list.moves[i]);
        if (!is_in_check(g, side)) legal.push_back(list.moves[i]);
        unmake_move(g);
    }
    return legal;
}

inline void set_position(game* g, const char* fen) {
    captured_errors.clear();
    parse_fen(g, fen);
}

// Destinations of the legal moves from a square, as square names.
inline std::vector<std::string> destinations_from(game* g, const char* from) {
    std::vector<std::string> names;
    for (const move m : legal_moves_of(g))
        if (pickup_count(m) && move_from_square(m) == sq(from)) names.push_back(square_names[move_to_square(m)]);
    return names;
}

// Types a legal move from one square to another arrives as.
inline std::vector<int> arriving_types(game* g, const char* from, const char* to) {
    std::vector<int> types;
    for (const move m : legal_moves_of(g))
        if (pickup_count(m) && move_from_square(m) == sq(from) && move_to_square(m) == sq(to))
            types.push_back(element_type(first_drop(m)));
    return types;
}

inline int type_of(const game* g, char letter) { return find_type_by_symbol(g->piece_set, letter); }

}  // namespace vexlar::testing
