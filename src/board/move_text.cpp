/*
 * Turns a packed move into text in three styles. The long and the short form let one shared helper
 * write castlings and drops, and otherwise take the mover from the pick-ups and the destination
 * from the first drop. The short form also generates the moves of the given board to see whether a
 * piece of the same type reaches the same square. The raw form lists the elements in stored order.
 */
#include "board/move_text.h"

#include <cstdio>

#include "board/geometry.h"
#include "board/movegen.h"
#include "board/piece_set.h"

namespace vexlar {

namespace {

constexpr int text_size = 256;

char letter_of(int type) { return notation_letter_table[type & 15]; }

const char* name_of(int square) {
    const char* name = square_names[square & 127];
    return name ? name : "??";
}

// The mover is the first picked-up piece of the arriving piece's colour.
move_element mover_of(move m) {
    // The arriving piece keeps the mover's colour even after a promotion, so colour and not type
    // tells the mover from a captured piece.
    const int colour = element_colour(first_drop(m));
    for (int i = 0; i < pickup_count(m); ++i)
        if (element_colour(move_element_at(m, i)) == colour) return move_element_at(m, i);
    return move_element_at(m, 0);
}

// Castling and drops read the same in both forms; false for other moves.
bool format_castling_or_drop(move m, char* buffer) {
    if (is_castling_shape(m)) {
        std::snprintf(buffer, text_size, "%s",
                      castles_toward_last_file(m) ? castling_name_kingside : castling_name_queenside);
        return true;
    }
    if (is_drop_shape(m)) {
        const move_element e = first_drop(m);
        std::snprintf(buffer, text_size, "%c@%s", letter_of(element_type(e)), name_of(element_square(e)));
        return true;
    }
    return false;
}

}  // namespace

const char* format_move_long_algebraic(move m, char* buffer) {
    static char own[text_size];
    if (!buffer) buffer = own;
    if (format_castling_or_drop(m, buffer)) return buffer;
    const move_element mover = mover_of(m);
    const move_element arriving = first_drop(m);
    const char promotion = takes_promotion_letter(m) ? letter_of(element_type(arriving)) : 0;
    // A zero promotion letter is written as the terminator itself, so the text then ends after the
    // destination square.
    std::snprintf(buffer, text_size, "%c%s%c%s%c", letter_of(element_type(mover)), name_of(element_square(mover)),
                  is_capture_shape(m) ? 'x' : '-', name_of(element_square(arriving)), promotion);
    return buffer;
}

const char* format_move_san(const board* b, move m, char* buffer) {
    static char own[text_size];
    if (!buffer) buffer = own;
    move_list list;
    list.count = 0;
    // The board must stand before the move with the mover's side to play, since rivals are looked
    // for among that side's pseudo-legal moves. Without a board no file or rank is added.
    if (b) generate_moves(list, *b, b->side_to_move);
    if (m == 0) {
        std::snprintf(buffer, 15, "(null)");
        return buffer;
    }
    if (format_castling_or_drop(m, buffer)) return buffer;

    const move_element mover = mover_of(m);
    const int from = element_square(mover);
    const int to = move_to_square(m);
    const bool capture = is_capture_shape(m);
    char letter = letter_of(element_type(mover));
    // A type with a blank letter is named in a capture by its starting file: from the e-file onto
    // d5 gives exd5.
    if (capture && letter == ' ') letter = static_cast<char>('a' + file_of(from));

    char disambiguation[12] = "";  // a file letter or a rank number, with room for any int
    if (b) {
        const int type = element_type(move_element_at(m, 0));
        int same_target = 0, same_file = 0;
        for (int i = 0; i < list.count; ++i) {
            const move other = list.moves[i];
            if (element_type(move_element_at(other, 0)) != type || move_to_square(other) != to) continue;
            ++same_target;
            if (file_of(move_from_square(other)) == file_of(from)) ++same_file;
        }
        // The move itself is in the list, so a lone piece counts 1 and a rival makes it 2. Knights
        // on b1 and f1 going to d2: same_target 2, same_file 1, hence the letter b. Rooks on a1
        // and a5 going to a3: same_file 2, hence the rank, 0 + 1 = 1.
        if (same_target >= 2) {
            if (same_file == 1) std::snprintf(disambiguation, sizeof disambiguation, "%c", 'a' + file_of(from));
            else std::snprintf(disambiguation, sizeof disambiguation, "%d", rank_of(from) + 1);
        }
    }
    const char promotion = takes_promotion_letter(m) ? letter_of(element_type(first_drop(m))) : 0;
    std::snprintf(buffer, text_size, "%c%s%s%s%c", letter, disambiguation, capture ? "x" : "", name_of(to), promotion);
    return buffer;
}

const char* format_move_pickups_drops(move m, char* buffer) {
    static char own[text_size];
    if (!buffer) buffer = own;
    const int pickups = pickup_count(m), drops = drop_count(m);
    std::snprintf(buffer, text_size, "-");
    for (int i = 0; i < pickups; ++i) {
        const move_element e = move_element_at(m, i);
        std::snprintf(buffer + 1 + 3 * i, text_size - 1 - 3 * i, "%c%s", letter_of(element_type(e)),
                      name_of(element_square(e)));
    }
    std::snprintf(buffer + 1 + 3 * pickups, text_size - 1 - 3 * pickups, "+");
    for (int i = 0; i < drops; ++i) {
        const move_element e = move_element_at(m, pickups + i);
        const int at = 2 + 3 * pickups + 3 * i;
        std::snprintf(buffer + at, text_size - at, "%c%s", letter_of(element_type(e)), name_of(element_square(e)));
    }
    return buffer;
}

}  // namespace vexlar
