// Static exchange evaluation: the material a move wins or loses when both
// sides recapture on its target square with their least valuable attackers
// and may stop at any point.
#pragma once

#include "board/game.h"

namespace vexlar {

// From the view of the side to move; the board is not changed.
i32 evaluate_static_exchange(const board& b, move m);

// The light make used on the exchange's private board copy.
void make_move_on_copy_128(board& copy, move m);

}  // namespace vexlar
