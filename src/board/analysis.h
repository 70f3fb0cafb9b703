// What a variant's piece definitions imply about each type, measured once at
// set-up on a scratch board: attack-from tables, pawn types and their tables,
// mobility, king-attack weights, and the evaluation parameters built on them.
#pragma once

#include "board/game.h"

namespace vexlar {

// The number of defined types, never more than the tables hold.
inline int defined_type_count(const piece_set& ps) { return ps.type_count < 16 ? ps.type_count : 16; }

// Fills the measured fields of the piece set and the royal-contact rule flag;
// the game's own position is left alone.
void analyse_piece_types(game* g);

// Turns the measurements into piece-square weights, promotion gains and
// mobility scores, then runs the mating-material analysis. Needs
// analyse_piece_types first.
void derive_piece_eval_parameters(game* g);

}  // namespace vexlar
