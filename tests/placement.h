// Positions written as piece letters and square names, for tests that need
// the same position on both layouts without going through FEN.
#pragma once

#include <cstring>
#include <string>

#include "board/game.h"
#include "board/piece_set.h"
#include "fixtures.h"

namespace vexlar::testing {

// "Ke1 Qd1 ke8": the letter picks the type and colour as FEN does, the rest
// is the square. The board is cleared first; only the square sets change.
inline void place_pieces(game* g, const char* text, int side_to_move = 0) {
    clear_board(g->board);
    g->ply_count = 0;
    g->board.side_to_move = side_to_move;
    char word[8];
    for (const char* p = text; *p;) {
        while (*p == ' ') ++p;
        if (!*p) break;
        std::size_t n = std::strcspn(p, " ");
        if (n >= sizeof word) n = sizeof word - 1;
        std::memcpy(word, p, n);
        word[n] = 0;
        p += n;
        bool white = false;
        const int type = find_type_by_symbol(g->piece_set, word[0], &white);
        if (type >= 0) put_piece(g->board, white ? 0 : 1, type, sq(word + 1));
    }
}

}  // namespace vexlar::testing
