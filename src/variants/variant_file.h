// Variants defined in a variant configuration file, and the process-wide
// state of that file that the front end offers and selects from.
#pragma once

#include <string>
#include <vector>

#include "board/game.h"

namespace vexlar {

// Names of the file's variants in file order, as the last read found them.
extern std::vector<std::string> file_variant_names;
extern int file_variant_count;
// The board sizes of the file's sections ("9x6"), each once, in file order.
extern std::vector<std::string> file_variant_boards;
// The file in use (empty: none) and the index of the chosen variant in
// file_variant_names.
extern std::string variant_file_path;
extern int selected_file_variant;

// The piece being defined between a "Piece:" line and the line that ends it.
struct parsed_piece {
    large_bitboard special_zone = 0;
    large_bitboard promotion_zone = 0;
    std::string name;
    std::string notation_letter;
    std::string symbols;
    std::string promotion_letters;
    movement_descriptor move_descriptor = 0;
    movement_descriptor capture_descriptor = 0;
    movement_descriptor special_move = 0;
    u32 flags = 0;
    i32 value = 0;
    bool has_capture = false;
};

// Replaces file_variant_names with the names of every "Variant:" line, and
// file_variant_boards with the sizes of the "Board:" lines. False, with both
// empty, when the file cannot be read (missing, unreadable, not a regular
// file, or larger than 4 MB).
bool read_variant_names(const char* path);

// What a file variant is built from: the file as it was read (its path,
// for messages, and its text) and the name asked for in it.
struct variant_source {
    std::string file;
    std::string text;
    std::string name;
};

// Builds the game of the section whose name is the name given, or else of
// the first section whose name contains it; none when the file cannot be
// read, no section matches, or the section cannot be played as written.
// Without a game, why (when given) says which section was refused, where
// and for what reason, as one line for the user. With a game, source (when
// given) receives what it was built from.
game* load_variant_from_file(const char* path, const char* name, std::string* why = nullptr,
                             variant_source* source = nullptr);
// The same from a text read before, which builds the same game again
// however the file has changed since.
game* load_variant_from_text(const variant_source& source, std::string* why = nullptr);

// The set-up of the selected file variant; reads the file again each time.
// When it gives no game, variant_file_refusal says why (empty when no
// variant was selected at all); when it gives one, variant_file_source holds
// what it was built from.
game* setup_variant_from_file();
extern std::string variant_file_refusal;
extern variant_source variant_file_source;

// Turns the pending piece into a piece type and empties it. Returns 1, or 0
// when the type could not be added (no symbols, or 16 types already).
int add_parsed_piece(game* g, parsed_piece& piece);

}  // namespace vexlar
