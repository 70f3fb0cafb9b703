// The root of every search: game-end tests at the root, root move ordering,
// iterative deepening with aspiration windows, thinking output, and the
// move that is finally played.
#pragma once

#include "board/game.h"

namespace vexlar {

// Set when the driver finds the game over with a decisive result.
extern u8 decisive_result;
// The keys that compare_root_moves sorts root-move indices by.
extern const i32* root_sort_keys;

// True when a search ran: the best move is made on the game (unless in
// analyse mode) and ponder_move holds the expected reply or 0. False when
// the game is already over, decisive_result telling whether decisively.
bool search_and_play_move(game* g, i32 max_depth);

// Orders root-move indices by descending key.
int compare_root_moves(const void* a, const void* b);

// The main line through the diagnostic hook.
void print_principal_variation(game* g);

}  // namespace vexlar
