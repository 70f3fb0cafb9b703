/*
 * Counts the leaves of the legal move tree and prepares the game to count from. Preparation builds
 * the process-wide tables once, sets up the variant, then applies the position and the moves in
 * that order. Counting picks the board layout once at the root and recurses on the game's own
 * board, making and unmaking moves in place. Moves are generated without a full legality test, so
 * those that leave the mover's royals attacked are weeded out here.
 */
#include "perft_core.h"

#include <sstream>

#include "board/attacks.h"
#include "board/check.h"
#include "board/fen.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board/zobrist.h"
#include "variants/setups.h"
#include "variants/variant_file.h"
#include "xboard/frontend.h"
#include "xboard/protocol.h"
#include "xboard/user_move.h"

namespace vexlar {

namespace {

// Needs a depth of at least 1, which perft sees to. The value of lines_only depends on the piece
// set alone, so one answer serves the whole tree.
template <class S>
u64 perft_layout(game* g, int depth, bool lines_only) {
    move_list list;
    board& b = g->board;
    const int side = b.side_to_move;
    // Must be set before generate_moves, which works from the flag on the board.
    b.in_check = royals_attacked<S>(b, side);
    generate_moves(list, b, side);
    const legality_shortcut<S> shortcut = make_legality_shortcut<S>(b, side, lines_only);
    u64 nodes = 0;
    if (depth <= 1) {
        // At the last ply only legality matters, which the square sets decide.
        for (int i = 0; i < list.count; ++i)
            nodes += move_surely_legal(shortcut, list.moves[i]) || !move_exposes_royals<S>(b, list.moves[i], side);
        // No move is made at this ply: with 20 legal moves the node returns 20 straight away.
        return nodes;
    }
    for (int i = 0; i < list.count; ++i) {
        const move m = list.moves[i];
        make_move_layout<S>(g, m);
        // Making the move passes the turn, so the test uses the side saved on entry. A move the
        // shortcut vouches for skips the attack test.
        if (move_surely_legal(shortcut, m) || !royals_attacked<S>(g->board, side))
            nodes += perft_layout<S>(g, depth - 1, lines_only);
        // Runs for illegal moves too, since the next move in the list expects the node's own
        // position.
        unmake_move_layout<S>(g);
    }
    return nodes;
}

// Cuts the five characters of "move " and the trailing blanks, so "move e2e4 \n" becomes "e2e4".
std::string coordinate_text(const game& g, move m) {
    std::string line = format_move_line(g, m);  // "move XXX\n" or "move e2e4 \n"
    line = line.substr(5);
    while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
    return line;
}

}  // namespace

u64 perft(game* g, int depth) {
    // The position itself is the one leaf, which gives each move a count of 1 in a divide of depth
    // 1.
    if (depth <= 0) return 1;
    const bool lines_only = discoveries_only_along_lines(g->piece_set);
    return g->board.large_board ? perft_layout<large_bitboard>(g, depth, lines_only)
                                : perft_layout<bitboard>(g, depth, lines_only);
}

std::vector<divide_entry> perft_divide(game* g, int depth) {
    std::vector<divide_entry> entries;
    move_list list;
    const int side = g->board.side_to_move;
    g->board.in_check = is_in_check(g, side);
    generate_moves(list, g->board, side);
    for (int i = 0; i < list.count; ++i) {
        const move m = list.moves[i];
        make_move(g, m);
        // Only legal moves get an entry, and for a depth of 1 or more the entries add up to perft
        // of the same depth.
        if (!is_in_check(g, side)) entries.push_back({coordinate_text(*g, m), perft(g, depth - 1)});
        unmake_move(g);
    }
    return entries;
}

game* prepare_perft_game(const std::string& variant, const std::string& variant_file, const std::string& fen,
                         const std::string& moves, std::string& error) {
    static bool tables_ready = false;
    if (!tables_ready) {
        init_attack_tables_64();
        init_zobrist_keys();
        tables_ready = true;
    }
    xboard_mode = true;
    // A built-in name wins; the variant file is consulted only for a name that is not built in.
    const variant_setup setup = find_variant_setup(variant.c_str());
    game* g = nullptr;
    if (setup) {
        g = setup();
    } else if (!variant_file.empty()) {
        g = load_variant_from_file(variant_file.c_str(), variant.c_str());
    } else {
        error = "unknown variant '" + variant + "'";
        return nullptr;
    }
    if (!g) {
        error = "variant '" + variant + "' could not be set up";
        return nullptr;
    }
    // The search's tables are of no use to a count.
    g->tt_entries = 1;
    start_new_game(g);
    apply_xboard_square_names();
    if (!fen.empty()) parse_fen(g, fen.c_str());
    std::istringstream words(moves);
    std::string text;
    while (words >> text) {
        // Saved before the move, because the check test below asks about the side that made it.
        const int side = g->board.side_to_move;
        if (!parse_and_make_user_move(g, text.c_str()) || is_in_check(g, side)) {
            if (g->ply_count && is_in_check(g, side)) unmake_move(g);
            error = "illegal or unreadable move '" + text + "'";
            // The half-played game is freed here, so a caller that gets none has nothing to
            // destroy. On success the caller owns the game.
            destroy_game(g);
            return nullptr;
        }
    }
    return g;
}

}  // namespace vexlar
