// Move text: the long form with both squares, the short form of the
// principal variations, and a raw list of pick-ups and drops.
#pragma once

#include "board/game.h"

namespace vexlar {

// Each writes into the buffer given (at least 256 bytes) or, with none, into
// a static buffer of its own that the next such call overwrites.
const char* format_move_long_algebraic(move m, char* buffer);
const char* format_move_san(const board* b, move m, char* buffer);
const char* format_move_pickups_drops(move m, char* buffer);

}  // namespace vexlar
