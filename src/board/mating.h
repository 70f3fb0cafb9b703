// Which material can force mate against a bare royal piece, decided at
// set-up by trying placements: single types with their royal, then pairs.
#pragma once

namespace vexlar {

struct board;
struct game;

// Marks every type that never mates the lone royal with only its own royal
// to help (cannot_mate_alone). Works on a scratch board.
void mark_mate_potential(game* g);

// Fills can_mate_with for pairs of types. Uses the game's board for the
// placements and gives it back exactly as it was.
void analyse_mating_material(game* g);

// Whether white attacks some black royal piece.
bool is_black_royal_attacked(const board& b);

}  // namespace vexlar
