// Leaf counts of the legal move tree, counted the way the search meets the
// tree: generation with the in-check flag set, make, the check test, unmake.
#pragma once

#include <string>
#include <vector>

#include "board/game.h"

namespace vexlar {

u64 perft(game* g, int depth);

struct divide_entry {
    std::string move_text;  // as the engine writes it after "move "
    u64 nodes;
};
std::vector<divide_entry> perft_divide(game* g, int depth);

// Builds the named variant (a built-in name, or a section of the variant
// file when one is given), starts it in XBoard mode, reads the FEN if any and
// plays the moves. Returns none and sets the error text on failure.
game* prepare_perft_game(const std::string& variant, const std::string& variant_file, const std::string& fen,
                         const std::string& moves, std::string& error);

}  // namespace vexlar
