#include <cctype>

#include "board/geometry.h"
#include "board/move_text.h"
#include "xboard/protocol.h"

namespace vexlar {

// A pawn that captures a queen and becomes a queen arrives as the type of
// the piece it took; it is a promotion all the same, and the interface needs
// the letter. So the arriving piece is compared with the mover only.
bool takes_promotion_letter(move m) {
    return pickup_count(m) >= 1 && drop_count(m) == 1 &&
           element_type(first_drop(m)) != element_type(move_element_at(m, 0));
}

std::string format_move_line(const game& g, move m) {
    if (is_drop_shape(m) || is_castling_shape(m)) {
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
