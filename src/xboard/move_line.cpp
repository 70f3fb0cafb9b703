#include <cctype>

#include "board/geometry.h"
#include "board/move_text.h"
#include "xboard/protocol.h"

namespace vexlar {

char drop_letter(const piece_set& ps, int type) {
    const std::string& notation = ps.notation_letter[type];
    if (!notation.empty() && notation[0] != ' ') return notation[0];
    const std::string& symbols = ps.piece_symbols[type];
    const char fen_letter = symbols.empty() ? '?' : symbols[0] == ',' && symbols.size() > 1 ? symbols[1] : symbols[0];
    return static_cast<char>(std::toupper(static_cast<unsigned char>(fen_letter)));
}

namespace {

// A plain move of a type that promotes, into its zone: a promotion declined.
template <class S>
bool declines_promotion(const game& g, move m) {
    if (is_drop_shape(m) || is_castling_shape(m) || takes_promotion_letter(m)) return false;
    const int type = element_type(move_element_at(m, 0));
    return g.piece_set.promotion_choices[type] &&
           (slot<S>(g.piece_set.promotion_zone[type]) & single_bit<S>(move_to_square(m)));
}

}  // namespace

std::string format_move_line(const game& g, move m) {
    if (is_drop_shape(m)) {
        const move_element e = first_drop(m);
        return std::string("move ") + drop_letter(g.piece_set, element_type(e)) + "@" +
               square_names[element_square(e)] + "\n";
    }
    if (is_castling_shape(m)) {
        char text[256];
        return std::string("move ") + format_move_long_algebraic(m, text) + "\n";
    }
    char promotion = ' ';
    if (takes_promotion_letter(m)) {
        const std::string& letter = g.piece_set.notation_letter[element_type(first_drop(m))];
        if (!letter.empty()) promotion = static_cast<char>(std::tolower(static_cast<unsigned char>(letter[0])));
    } else if (g.board.large_board ? declines_promotion<large_bitboard>(g, m) : declines_promotion<bitboard>(g, m)) {
        // XBoard reads a bare move into the zone as a promotion to its first
        // choice; it takes the mover's own letter as the promotion declined.
        promotion = static_cast<char>(std::tolower(static_cast<unsigned char>(
            drop_letter(g.piece_set, element_type(move_element_at(m, 0))))));
    }
    std::string line = "move ";
    line += square_names[move_from_square(m)];
    line += square_names[move_to_square(m)];
    line += promotion;
    line += '\n';
    return line;
}

}  // namespace vexlar
