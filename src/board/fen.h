// Positions in extended FEN: holdings, two-digit empty runs, castling by
// partner file, an en-passant square with an explicit victim.
#pragma once

namespace vexlar {

struct game;

// Sets the game's position from the text; with no text it does nothing.
// Errors go through the game's error hook.
void parse_fen(game* g, const char* text);

// Writes the position into the buffer (at least 4,096 bytes) or, with none,
// into a buffer of its own that the next call overwrites.
const char* format_fen(game* g, char* buffer);

}  // namespace vexlar
