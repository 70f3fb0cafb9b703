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
    }
    std::string line = "move ";
    line += square_names[move_from_square(m)];
    line += square_names[move_to_square(m)];
    line += promotion;
    line += '\n';
    return line;
}

}  // namespace vexlar
