// Games for the analysis tests: orthodox chess analysed, and small custom
// piece sets defined from movement texts.
#pragma once

#include <memory>

#include "board/analysis.h"
#include "board/zobrist.h"
#include "fixtures.h"

namespace vexlar::testing {

using game_ptr = std::unique_ptr<game, decltype(&destroy_game)>;

enum chess_type { knight, bishop, rook, queen, king, white_pawn, black_pawn };

inline game_ptr analysed_chess(int files = 8, int ranks = 8) {
    game_ptr g(make_chess_pieces(files, ranks), destroy_game);
    analyse_piece_types(g.get());
    derive_piece_eval_parameters(g.get());
    return g;
}

// An empty variant of the given size; add types with add_type, then call
// finish_types.
inline game_ptr empty_variant(int files, int ranks) {
    init_attack_tables_64();
    init_zobrist_keys();
    game_ptr g(create_game(), destroy_game);
    set_board_size(g.get(), files, ranks);
    reset_movement_tables();
    return g;
}

// A capture text of none means the type captures as it moves.
inline int add_type(game* g, const char* move, const char* capture, const char* symbols, u8 flags = 0,
                    large_bitboard zone = 0, const char* promotions = "") {
    const movement_descriptor md = parse_movement(move);
    const movement_descriptor cd = capture ? parse_movement(capture) : md;
    add_piece_type(g, md, cd, flags, zone, promotions, "Piece", symbols, symbols);
    return g->piece_set.type_count - 1;
}

inline void finish_types(game* g) {
    sort_piece_types_by_value(g);
    build_super_piece_reach();
    reserve_history(g, initial_history_capacity);
}

// Finishes the definitions and runs the analysis, with the evaluation
// parameters and the mating analysis unless only the measurements are wanted.
inline void analyse_variant(game* g, bool derive = true) {
    finish_types(g);
    analyse_piece_types(g);
    if (derive) derive_piece_eval_parameters(g);
}

// The set of the named squares ("e5 e6 e7") on the live board.
template <class S>
S squares_of(const char* names) {
    S set = 0;
    char name[4];
    for (const char* p = names; *p;) {
        while (*p == ' ') ++p;
        int n = 0;
        while (*p && *p != ' ' && n < 3) name[n++] = *p++;
        name[n] = 0;
        if (n) set |= single_bit<S>(sq(name));
    }
    return set;
}

}  // namespace vexlar::testing
