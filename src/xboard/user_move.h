// The opponent's moves as text: coordinates, promotions with their letter,
// drops with "@" and castling by name, matched against the generated moves
// of the side to move.
#pragma once

namespace vexlar {

struct game;

// True when a move was made. A text that names no move is refused and the
// possible moves are listed on standard error after "# Legal moves: ".
bool parse_and_make_user_move(game* g, const char* text);

}  // namespace vexlar
