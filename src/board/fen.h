// Positions in extended FEN: holdings, two-digit empty runs, castling by
// partner file, an en-passant square with an explicit victim.
#pragma once

#include <string>

namespace vexlar {

struct game;

// Sets the game's position from the text and returns true. A text whose
// board field does not fill the board's ranks and files exactly, or names a
// piece the variant lacks, is refused: the error hook hears why and the game
// is left as it was. With no text it does nothing and returns false.
bool parse_fen(game* g, const char* text);

// Why the text's board field does not describe the game's board (ranks of
// exactly the board's width, as many as the board's height, letters of the
// variant's pieces); empty when it does.
std::string check_fen_board(const game* g, const char* text);

// Writes the position into the buffer (at least 4,096 bytes) or, with none,
// into a buffer of its own that the next call overwrites.
const char* format_fen(game* g, char* buffer);

}  // namespace vexlar
