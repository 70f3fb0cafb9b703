// Seeded random games of legal moves, to sample positions of any variant.
#pragma once

#include "board/check.h"
#include "board/make_move.h"
#include "board/movegen.h"

namespace vexlar::testing {

// A generator of its own, so that samples do not depend on the engine's
// random state.
struct sample_random {
    u64 state;
    u32 next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<u32>(state >> 33);
    }
};

// Plays a random legal move for the side to move; false when it has none.
inline bool play_random_legal_move(game* g, sample_random& random) {
    const int side = g->board.side_to_move;
    g->board.in_check = is_in_check(g, side);
    move_list list;
    list.count = 0;
    generate_moves(list, g->board, side);
    while (list.count > 0) {
        const int i = static_cast<int>(random.next() % static_cast<u32>(list.count));
        make_move(g, list.moves[i]);
        if (!is_in_check(g, side)) return true;
        unmake_move(g);
        list.moves[i] = list.moves[--list.count];
    }
    return false;
}

}  // namespace vexlar::testing
