// Helpers shared by the FEN tests: a chess game with piece-square tables,
// a from-scratch check of everything the board caches, and a round of later
// operations that a parsed position must survive.
#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>

#include "board/castling.h"
#include "board/fen.h"
#include "board/make_move.h"
#include "fixtures.h"
#include "search/eval_tables.h"

namespace vexlar::testing {

// Everything written through a game's error hook since the last clear.
inline std::string captured_errors;

// Takes printf-style arguments and appends, so messages pile up until a test clears the string.
// Text beyond 8191 characters is cut, but the return value is still the full formatted length.
inline int capture_error(const char* format, ...) {
    char text[8192];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    captured_errors += text;
    return n;
}

// The fields the piece-type analysis would fill for the orthodox pieces,
// set by hand so that these tests do not depend on it.
inline void give_chess_eval_inputs(game* g) {
    // Each side's pawn is a type of its own, so both symbols are looked up and both get the same
    // weights below.
    piece_set& ps = g->piece_set;
    ps.pawn_type[0] = find_type_by_symbol(ps, 'P');
    ps.pawn_type[1] = find_type_by_symbol(ps, 'p');
    set_piece_square_weights(g, "N", 1, 0, 3);
    set_piece_square_weights(g, "B", 0, 0, 2);
    set_piece_square_weights(g, "Q", 0, 0, 1);
    set_piece_square_weights(g, "P", 1, 8, 2);
    set_piece_square_weights(g, "p", 1, 8, 2);
}

// Lets a unique_ptr release a game through destroy_game, also when an assertion leaves the test
// early.
struct game_deleter {
    void operator()(game* g) const { destroy_game(g); }
};
using game_ptr = std::unique_ptr<game, game_deleter>;

// The weights must be in place before the evaluation tables are built from them. The error hook is
// installed last, so only messages from after the set-up are captured.
inline game_ptr make_evaluated_chess(int files = 8, int ranks = 8) {
    game_ptr g(make_chess_pieces(files, ranks));
    give_chess_eval_inputs(g.get());
    init_evaluation_tables(g.get());
    g->error_output = capture_error;
    return g;
}

// Gives a set with one bit for each square of the layout in use. A 10x8 board on the large layout
// has the lowest 80 bits set.
template <class S>
S squares_of_board() {
    const int n = is_large_v<S> ? board_width * board_height : 64;
    // Shifting by the full width of the type is undefined, so a board that fills the set gets all
    // ones directly.
    return n >= square_capacity_v<S> ? ~static_cast<S>(0) : (static_cast<S>(1) << n) - 1;
}

// Recomputes what the board caches from its sets and compares.
template <class S>
::testing::AssertionResult position_is_consistent_in(const game& g) {
    const board& b = g.board;
    const piece_set& ps = g.piece_set;
    const S on_board = squares_of_board<S>();
    const S white = slot<S>(b.side_set[0]), black = slot<S>(b.side_set[1]);
    const S occupied = white | black;
    // This comes first because the loop below takes every piece that is not white for black.
    if (white & black) return ::testing::AssertionFailure() << "a square belongs to both sides";
    if (occupied & ~on_board) return ::testing::AssertionFailure() << "a piece stands off the board";
    S typed = 0, royal = 0;
    // The expected key is the side key when black is to move, combined by exclusive or with one
    // key per piece. Castling rights and the en-passant square take no part in it.
    u64 key = b.side_to_move ? side_key : 0;
    i32 material[2] = {0, 0}, psq = 0;
    // Goes through all 16 slots, not just the defined types, so that a piece in an unused slot is
    // reported.
    for (int t = 0; t < 16; ++t) {
        const S of_type = slot<S>(b.type_set[t]);
        if (of_type & typed) return ::testing::AssertionFailure() << "a square holds two types";
        if (of_type && t >= ps.type_count) return ::testing::AssertionFailure() << "undefined type " << t;
        typed |= of_type;
        if (ps.piece_flags[t] & flag_royal) royal |= of_type;
        // Works on a copy, since pop_first_square removes each square it returns.
        for (S rest = of_type; rest;) {
            const int s = pop_first_square(rest);
            if (b.square_piece[s] != t)
                return ::testing::AssertionFailure() << "square " << s << " says type " << int(b.square_piece[s])
                                                     << " but is in the set of type " << t;
            // A square in a type set but in neither side set counts as black here; the comparison
            // of type and side sets after the loop reports it.
            const int side = has_bit(white, s) ? 0 : 1;
            key ^= zobrist_keys[t][side][s];
            material[side] += ps.piece_value[t];
            // Material is kept per side, but the piece-square values of both sides go into one
            // sum.
            psq += piece_square_table[t][side][s];
        }
    }
    if (typed != occupied) return ::testing::AssertionFailure() << "type sets and side sets disagree";
    if (slot<S>(b.royal_set) != royal) return ::testing::AssertionFailure() << "royal set is stale";
    // The unmoved set may be smaller than the occupied set, but it must not name an empty square.
    if (slot<S>(b.unmoved_set) & ~occupied) return ::testing::AssertionFailure() << "an empty square is unmoved";
    if (b.position_key != key) return ::testing::AssertionFailure() << "position key differs from the pieces";
    if (b.material[0] != material[0] || b.material[1] != material[1])
        return ::testing::AssertionFailure() << "material " << b.material[0] << "/" << b.material[1] << ", pieces give "
                                             << material[0] << "/" << material[1];
    if (b.psq_sum != psq) return ::testing::AssertionFailure() << "psq_sum " << b.psq_sum << ", pieces give " << psq;
    if (b.side_to_move != 0 && b.side_to_move != 1) return ::testing::AssertionFailure() << "side to move";
    // A zero en-passant square means there is none; otherwise both it and the pawn to be taken
    // must be on the board.
    if (b.ep_square && (!has_bit(on_board, b.ep_square) || !has_bit(on_board, b.ep_victim)))
        return ::testing::AssertionFailure() << "en-passant square or victim off the board";
    return ::testing::AssertionSuccess();
}

// Picks the set type from the layout the game uses, since the template needs it at compile time.
inline ::testing::AssertionResult position_is_consistent(const game& g) {
    return g.board.large_board ? position_is_consistent_in<large_bitboard>(g) : position_is_consistent_in<bitboard>(g);
}

// Later operations on the position: writing it out, attack and castling
// tests for both sides, and a move made and taken back.
template <class S>
::testing::AssertionResult survives_later_use_in(game* g) {
    board& b = g->board;
    const std::string fen = format_fen(g, nullptr);
    if (fen.size() >= 4096) return ::testing::AssertionFailure() << "format_fen overflowed";
    const S occupied = slot<S>(b.side_set[0]) | slot<S>(b.side_set[1]);
    for (int side = 0; side < 2; ++side) {
        // The results of these calls are dropped: they only have to run to the end on the parsed
        // position, for each side.
        can_castle(b, side);
        move_list list{};
        generate_castling<S>(list, b, slot<S>(b.side_set[side]) & slot<S>(b.royal_set), side, squares_of_board<S>());
        capture_targets<S>(b, 0, slot<S>(b.side_set[side]), side);
    }
    const S empty = squares_of_board<S>() & ~occupied;
    // An empty board offers no piece to move and a full one no free square, so both skip the move.
    if (occupied && empty) {
        // The move ignores how the piece moves. It only has to change the cached values, which are
        // then recomputed and compared.
        const int from = first_square(occupied), to = first_square(empty);
        const int side = has_bit(slot<S>(b.side_set[0]), from) ? 0 : 1;
        // make_move changes the board in place, so the values to return to are copied first.
        const board before = b;
        make_move(g, make_quiet_move(b.square_piece[from], side, from, to));
        ::testing::AssertionResult after = position_is_consistent(*g);
        if (!after) return after << " (after a move)";
        unmake_move(g);
        if (b.position_key != before.position_key || b.psq_sum != before.psq_sum ||
            slot<S>(b.unmoved_set) != slot<S>(before.unmoved_set))
            return ::testing::AssertionFailure() << "taking the move back did not restore the position";
    }
    return ::testing::AssertionSuccess();
}

// Needs a game with evaluation tables, because the move updates the piece-square sum that is
// checked afterwards.
inline ::testing::AssertionResult survives_later_use(game* g) {
    return g->board.large_board ? survives_later_use_in<large_bitboard>(g) : survives_later_use_in<bitboard>(g);
}

}  // namespace vexlar::testing
