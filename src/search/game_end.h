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

// Whether the side to move has a move that leaves its royal pieces safe.
bool has_legal_move(game* g);
// For a side to move that has no legal move: whether that loses by the
// variant's rules (a mate, a stalemate that loses, no pieces left that
// loses); otherwise the game is drawn.
bool has_lost_without_moves(game* g);

}  // namespace vexlar
