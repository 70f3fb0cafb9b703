/*
 * Tells when a move's text needs a type letter, and finds a move in a list by its two squares.
 */
#include "board/move.h"

namespace vexlar {

bool takes_promotion_letter(move m) {
    return pickup_count(m) >= 1 && drop_count(m) == 1 &&
           element_type(first_drop(m)) != element_type(move_element_at(m, 0));
}

int find_move_by_squares(const move_list* list, int from, int to) {
    if (!list) return -1;
    for (int i = 0; i < list->count; ++i) {
        const move m = list->moves[i];
        // Promotions to different types share both squares, so the first in list order wins.
        if (move_from_square(m) == from && move_to_square(m) == to) return i;
    }
    return -1;
}

}  // namespace vexlar
