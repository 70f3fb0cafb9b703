// Pseudo-legal move generation for both layouts. The order of the moves is
// part of the contract: the search meets them in this order before it sorts
// them, and the front end lists them so.
#pragma once

#include "board/game.h"

namespace vexlar {

// All pseudo-legal moves of the side; with the board's in_check flag set only
// moves whose destination lies within the reach of the side's royal pieces.
void generate_moves(move_list& list, const board& b, int side);
// Captures and moves into promotion zones, for the quiescence search.
void generate_tactical_moves(move_list& list, const board& b, int side);

// Append the moves of pieces in the from mask to destinations in the to mask.
void generate_moves_64(move_list& list, const board& b, bitboard from_mask, bitboard to_mask, int side);
void generate_moves_128(move_list& list, const board& b, large_bitboard from_mask, large_bitboard to_mask, int side);

}  // namespace vexlar
