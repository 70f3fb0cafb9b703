// The two searches that play no move: pondering on the opponent's expected
// reply, and analysis of the position until the interface ends it.
#pragma once

#include "board/game.h"

namespace vexlar {

// Searches the position after the expected reply (ponder_move, which must be
// a move of the side to move) until input arrives or the search ends, and
// takes everything back: only the hash tables keep what it found. The
// expected reply stays only when input waits. Always true.
bool ponder(game* g);

// While analyse mode is on: searches the position, printing thinking lines,
// then lets the input handler read what the interface sent. Always true.
bool analyse_position(game* g);

}  // namespace vexlar
