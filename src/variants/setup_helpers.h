// The steps shared by every variant set-up, and piece definitions written as
// data so that each set-up reads as its variant's table.
#pragma once

#include <initializer_list>

#include "board/game.h"

namespace vexlar {

// One piece type as a set-up lists it. A move text of several parts joined
// by " + " is a compound piece: each part is parsed by itself and the parts
// are combined. A capture text of none means the type captures as it moves;
// a capture text equal to one of the move parts reuses that part's tables.
struct piece_definition {
    const char* name;
    const char* move;
    const char* capture;
    u8 flags;
    large_bitboard promotion_zone;
    const char* promotion_letters;
    const char* symbols;
    const char* notation;
    // The letter XBoard gives the piece in a variant it knows by name, where
    // it differs from the variant's own; 0 where they agree.
    char xboard_letter = 0;
};

// The orthodox pieces, the same in every variant that has them.
piece_definition knight(u8 flags = 0);
piece_definition bishop();
piece_definition rook();
piece_definition queen();
piece_definition king(u8 flags);
// A one-letter piece used by both sides ("F,f" with notation "F").
piece_definition simple_piece(const char* name, const char* move, const char* symbols, const char* notation,
                              u8 flags = 0);
// The compounds of a line piece with the knight's leap.
piece_definition bishop_knight(const char* name, const char* symbols, const char* notation);
piece_definition rook_knight(const char* name, const char* symbols, const char* notation);
piece_definition queen_knight(const char* name, const char* symbols, const char* notation, u8 flags = 0);
// The piece as XBoard writes it (upper case; lower case for black).
piece_definition with_xboard_letter(piece_definition piece, char letter);
// Orthodox pawns: one type per side, stepping forward and capturing diagonally.
piece_definition white_pawn(u8 flags, large_bitboard promotion_zone, const char* promotion_letters);
piece_definition black_pawn(u8 flags, large_bitboard promotion_zone, const char* promotion_letters);

inline constexpr u8 en_passant_flags = flag_set_ep | flag_take_ep;

struct piece_value_entry {
    const char* letters;
    i16 value;
};

// Steps 1 to 3 of the set-up sequence: a new game with the board size in
// force and empty movement registries.
game* begin_setup(int files, int ranks);
// Step 4: the piece types in the order given.
void add_piece_types(game* g, std::initializer_list<piece_definition> pieces);
// The pawn double steps: "P" two squares north from the white rank, "p" two
// squares south from the black rank (ranks counted from 1).
void add_double_steps(game* g, int white_rank, int black_rank);
void set_piece_values(game* g, std::initializer_list<piece_value_entry> values);
// Step 6: sorting by value and the piece-type analysis.
void analyse_setup(game* g);
// Steps 6 to 8 with nothing in between.
void complete_setup(game* g);
// Step 9: the owned texts; xboard_pieces may be none.
void store_variant_texts(game* g, const char* start_fen, const char* xboard_pieces, const char* name);

// Zones on the live board: whole ranks (counted from 1), whole files (by
// letter), and squares by name ("d5 e5 c6").
large_bitboard rank_range_zone(int first_rank, int last_rank);
large_bitboard file_zone(const char* file_letters);
large_bitboard named_squares_zone(const char* names);
// Square number of a name such as "e1" or "j10" on the live board.
int square_by_name(const char* name);

// Writes one castling of both sides into the castling tables directly; the
// squares are white's, black's are the same files on the last rank. kind 1
// is the king side, 0 the queen side; the king is the unmoved castling piece.
void write_castling(int kind, const char* destination, const char* unmoved, const char* empty, const char* safe);

}  // namespace vexlar
