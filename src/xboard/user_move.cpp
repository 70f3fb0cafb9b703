#include "xboard/user_move.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "board/geometry.h"
#include "board/make_move.h"
#include "board/move_text.h"
#include "board/movegen.h"
#include "board/piece_set.h"
#include "xboard/frontend.h"
#include "xboard/protocol.h"

namespace vexlar {

namespace {

// First type whose notation letter begins with the character, else with its
// upper-case form; -1 when none.
int type_by_notation(const game* g, char c) {
    const piece_set& ps = g->piece_set;
    for (int pass = 0; pass < 2; ++pass) {
        const char wanted = pass ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        for (int t = 0; t < ps.type_count; ++t)
            if (notation_letter_table[t] == wanted && wanted) return t;
    }
    return -1;
}

// A square as a file letter and a rank number; ranks of two digits are read
// too, so that every square of a board with ten or more ranks can be typed.
// Returns the square or -1, and advances the text past it.
int read_square(const char*& p, int rank_offset) {
    if (*p < 'a' || *p > 'p') return -1;
    const int file = *p++ - 'a';
    if (!std::isdigit(static_cast<unsigned char>(*p))) return -1;
    int number = *p++ - '0';
    if (std::isdigit(static_cast<unsigned char>(*p)) && number * 10 + (*p - '0') - 1 + rank_offset < board_height)
        number = number * 10 + (*p++ - '0');
    const int rank = number - 1 + rank_offset;
    if (file >= board_width || rank < 0 || rank >= board_height) return -1;
    return rank * board_width + file;
}

// Among the moves with the typed squares: the one the letter names; without
// a letter the move that keeps the mover's type, which declines an optional
// promotion as the interface sends it. Where no move changes type the letter
// is ignored. The test of the move alone would miss a pawn that becomes the
// type it takes, and make it whatever letter was typed. -1 when the letter
// is needed and names none.
int choose_promotion(const game* g, const move_list& list, int from, int to, char letter) {
    const int type = letter ? type_by_notation(g, letter) : -1;
    int plain = -1, named = -1;
    bool promotes = false;
    for (int i = 0; i < list.count; ++i) {
        const move m = list.moves[i];
        if (move_from_square(m) != from || move_to_square(m) != to) continue;
        if (!takes_promotion_letter(m)) {
            // In a shuffled array a king's step can have the squares of a
            // castling; there the interface names a castling, so the squares
            // mean the step.
            if (plain < 0 || (is_castling_shape(list.moves[plain]) && !is_castling_shape(m))) plain = i;
            continue;
        }
        promotes = true;
        if (named < 0 && type >= 0 && element_type(first_drop(m)) == type) named = i;
    }
    if (!promotes) return plain;
    if (!letter) return plain;
    // The mover's own letter declines the promotion, as XBoard writes it.
    if (named < 0 && plain >= 0 &&
        std::toupper(static_cast<unsigned char>(letter)) ==
            drop_letter(g->piece_set, element_type(move_element_at(list.moves[plain], 0))))
        return plain;
    return named;
}

bool refuse_with_list(const move_list& list) {
    std::fputs("# Legal moves: ", stderr);
    char text[256];
    for (int i = 0; i < list.count; ++i) {
        std::fputs(format_move_long_algebraic(list.moves[i], text), stderr);
        std::fputc(' ', stderr);
    }
    std::fputc('\n', stderr);
    return false;
}

}  // namespace

bool parse_and_make_user_move(game* g, const char* text) {
    if (!g || !text || !*text) return false;
    move_list list;
    generate_moves(list, g->board, g->board.side_to_move);
    while (*text == ' ') ++text;
    const int rank_offset = (xboard_mode && board_height > 9) ? 1 : 0;
    const std::size_t length = std::strlen(text);

    int selected = -1;
    if (length >= 2 && text[1] == '@') {
        const int type = type_by_notation(g, text[0]);
        const char* p = text + 2;
        const int square = read_square(p, rank_offset);
        for (int i = 0; i < list.count && selected < 0 && type >= 0 && square >= 0; ++i) {
            const move_element e = first_drop(list.moves[i]);
            if (element_type(e) == type && element_square(e) == square) selected = i;
        }
        // Types written with a blank (the pawns) are dropped by the letter
        // the move line gives them.
        const char wanted = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        for (int i = 0; i < list.count && selected < 0 && square >= 0; ++i) {
            const move m = list.moves[i];
            const move_element e = first_drop(m);
            if (is_drop_shape(m) && element_square(e) == square && notation_letter_table[element_type(e)] == ' ' &&
                drop_letter(g->piece_set, element_type(e)) == wanted)
                selected = i;
        }
        if (selected < 0) return refuse_with_list(list);
    } else if (std::strncmp(text, "O-O", 3) == 0) {
        // A check or mate mark after the name does not change the castling.
        std::size_t name_length = length;
        while (name_length > 3 && (text[name_length - 1] == '+' || text[name_length - 1] == '#')) --name_length;
        const bool queen_side_name = name_length == std::strlen(castling_name_queenside) &&
                                     std::strncmp(text, castling_name_queenside, name_length) == 0;
        for (int i = 0; i < list.count && selected < 0; ++i) {
            const move m = list.moves[i];
            if (is_castling_shape(m) && castles_toward_last_file(m) != queen_side_name) selected = i;
        }
        if (selected < 0) return refuse_with_list(list);
    } else {
        const char* p = text;
        const int from = read_square(p, rank_offset);
        const int to = from >= 0 ? read_square(p, rank_offset) : -1;
        if (to >= 0) selected = find_move_by_squares(&list, from, to);
        if (selected < 0) return refuse_with_list(list);
        selected = choose_promotion(g, list, from, to, *p);
        if (selected < 0) return false;
    }
    // The generator leaves its moves unchecked for the search's sake; a move
    // typed by a user or sent by an interface that tests no legality must
    // not leave the mover's royal pieces attacked.
    const move m = list.moves[selected];
    if (move_exposes_own_royals(g->board, m)) return false;
    make_move(g, m);
    return true;
}

}  // namespace vexlar
