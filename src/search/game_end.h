// Game-end rules: repetition counting, the lone-king rule, piece-type
// counts, the flag rules and the game-end queries.
#pragma once

#include "board/game.h"

namespace vexlar {

int count_repetitions(const game* g);
int evaluate_lone_king_rule(const game* g, int side);
int count_piece_types(const board& b, int side);
bool has_captured_flag(const game* g, int side);

bool is_draw_at_game_end(game* g);
bool has_black_won(game* g);
bool is_checkmate(game* g);
bool is_game_over(game* g);
bool has_few_piece_types(game* g);

}  // namespace vexlar
