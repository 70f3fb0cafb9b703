// Making and taking back moves on the game record.
#pragma once

#include "board/check.h"
#include "board/game.h"
#include "board/geometry.h"
#include "board/zobrist.h"
#include "search/eval_tables.h"

namespace vexlar {

// One piece of a move taken off or put on the square sets; square_piece is
// written only when a piece is put on, since it is read only on occupied
// squares.
template <class S>
inline void lift_piece_sets(board& b, move_element e) {
    const S keep = ~single_bit<S>(element_square(e));
    slot<S>(b.side_set[element_colour(e)]) &= keep;
    slot<S>(b.type_set[element_type(e)]) &= keep;
    slot<S>(b.royal_set) &= keep;
}

template <class S>
inline void place_piece_sets(board& b, move_element e) {
    const int t = element_type(e), s = element_square(e);
    const S bit = single_bit<S>(s);
    slot<S>(b.side_set[element_colour(e)]) |= bit;
    slot<S>(b.type_set[t]) |= bit;
    if (b.pieces->piece_flags[t] & flag_royal) slot<S>(b.royal_set) |= bit;
    b.square_piece[s] = static_cast<u8>(t);
}

// The same with the key, the piece-square sum and material kept up.
inline void account_piece(board& b, move_element e, int sign) {
    const int t = element_type(e), c = element_colour(e), s = element_square(e);
    b.position_key ^= zobrist_keys[t][c][s];
    b.psq_sum += sign * piece_square_table[t][c][s];
    b.material[c] += sign * b.pieces->piece_value[t];
}

template <class S>
inline void lift_piece(board& b, move_element e) {
    lift_piece_sets<S>(b, e);
    account_piece(b, e, -1);
}

template <class S>
inline void place_piece(board& b, move_element e) {
    place_piece_sets<S>(b, e);
    account_piece(b, e, 1);
}

inline void change_holdings(board& b, move m, int sign) {
    if (!b.holdings_enabled || !(m & move_has_holdings)) return;
    const u32 h = holdings_element(m);
    u8& count = b.holdings[h & 15][(h >> 4) & 1];
    count = static_cast<u8>(count + sign * holdings_change(h));
}

// The board-level half of making a move: pieces, keys, material, the
// piece-square sum, the castled flag, holdings, side to move, in-check flag.
template <class S>
inline void make_move_on_board(board& b, move m) {
    const int pickups = pickup_count(m), drops = drop_count(m);
    for (int i = 0; i < pickups; ++i) {
        const move_element e = move_element_at(m, i);
        lift_piece<S>(b, e);
        slot<S>(b.unmoved_set) &= ~single_bit<S>(element_square(e));
    }
    for (int i = pickups; i < pickups + drops; ++i) place_piece<S>(b, move_element_at(m, i));
    if (is_castling_shape(m)) b.has_castled[b.side_to_move] = 1;
    change_holdings(b, m, 1);
    if (!(m & move_keeps_side)) {
        b.position_key ^= side_key;
        b.side_to_move ^= 1;
    }
    b.in_check = 0;
}

// The board-level half of taking a move back (the unmoved set, en-passant
// data and castled flag come from the history). Drops go before pick-ups
// come back, so a capture's victim and mover on one square both return.
template <class S>
inline void unmake_move_on_board(board& b, move m) {
    if (!(m & move_keeps_side)) {
        b.position_key ^= side_key;
        b.side_to_move ^= 1;
    }
    const int pickups = pickup_count(m), drops = drop_count(m);
    for (int i = pickups; i < pickups + drops; ++i) lift_piece<S>(b, move_element_at(m, i));
    for (int i = 0; i < pickups; ++i) place_piece<S>(b, move_element_at(m, i));
    change_holdings(b, m, -1);
}

// The fifty-move count of a variant whose checks hold it, after the move
// made from ply p: the board shows the position after the move. A claim the
// interface judges false loses the game, so the count is the interface's to
// the ply.
template <class S>
inline void count_fifty_plies_past_checks(game* g, move m, u64 p) {
    const board& b = g->board;
    const u8 before = g->fifty_state_history[p];
    const u8 check = royals_attacked<S>(b, b.side_to_move) ? fifty_in_check : 0;
    u8 count = g->halfmove_history[p];
    u8 owes = before & fifty_owes_ply;
    // A pawn's step restarts the count only when it advances: a sideways
    // step can be stepped back.
    const bool pawn = b.pieces->piece_flags[element_type(move_element_at(m, 0))] & flag_no_return;
    const bool restarts = is_capture_shape(m) || is_promotion(m) ||
                          (pawn ? rank_of(move_from_square(m)) != rank_of(move_to_square(m))
                                : (m & move_irreversible) != 0);
    if (restarts) {
        count = 0;
        owes = check ? fifty_owes_ply : 0;
    } else if (check || (before & fifty_in_check)) {
        // A check and the answer to it leave the count as it was.
    } else if (owes) {
        owes = 0;
    } else if (count < 255) {
        ++count;
    }
    g->halfmove_history[p + 1] = count;
    g->fifty_state_history[p + 1] = check | owes;
}

// Whether the side to move is in check; where the fifty-move count follows
// checks, making the move has found it already.
template <class S>
inline bool is_side_to_move_in_check(const game* g) {
    const board& b = g->board;
    if (b.rule_flags & rule_checks_hold_fifty_count) return g->fifty_state_history[g->ply_count] & fifty_in_check;
    return royals_attacked<S>(b, b.side_to_move);
}

template <class S>
inline void make_move_layout(game* g, move m) {
    ensure_history_room(g);
    board& b = g->board;
    const u64 p = g->ply_count;
    g->key_history[p] = b.position_key;
    slot<S>(g->unmoved_history[p]) = slot<S>(b.unmoved_set);
    g->ep_history[p] = b.ep_square;
    g->ep_victim_history[p] = b.ep_victim;
    g->castled_history[p] = b.has_castled[b.side_to_move];
    make_move_on_board<S>(b, m);
    g->move_history[p] = m;
    ++g->repetition_counts[b.position_key & 0xFFFF];
    g->ply_count = p + 1;
    if (b.rule_flags & rule_checks_hold_fifty_count) {
        count_fifty_plies_past_checks<S>(g, m, p);
    } else {
        // The counter saturates: wrapping past 255 would forget a long quiet run.
        const u8 previous = g->halfmove_history[p];
        g->halfmove_history[p + 1] = ((m & move_irreversible) || is_capture_shape(m) || is_promotion(m))
                                         ? 0
                                         : (previous < 255 ? previous + 1 : 255);
    }
    b.ep_square = 0;
    if (m & move_double_step) {
        const int to = move_to_square(m);
        b.ep_victim = static_cast<u8>(to);
        b.ep_square = static_cast<u8>((move_from_square(m) + to) / 2);
    }
}

template <class S>
inline void unmake_move_layout(game* g) {
    if (g->ply_count == 0) return;
    board& b = g->board;
    const u64 p = g->ply_count - 1;
    g->ply_count = p;
    --g->repetition_counts[b.position_key & 0xFFFF];
    const move m = g->move_history[p];
    unmake_move_on_board<S>(b, m);
    slot<S>(b.unmoved_set) = slot<S>(g->unmoved_history[p]);
    b.ep_square = g->ep_history[p];
    b.ep_victim = g->ep_victim_history[p];
    b.has_castled[b.side_to_move] = g->castled_history[p];
}

inline void make_move(game* g, move m) {
    if (g->board.large_board) make_move_layout<large_bitboard>(g, m);
    else make_move_layout<bitboard>(g, m);
}

inline void unmake_move(game* g) {
    if (g->board.large_board) unmake_move_layout<large_bitboard>(g);
    else unmake_move_layout<bitboard>(g);
}

inline void make_move_128(board& b, move m) { make_move_on_board<large_bitboard>(b, m); }
inline void unmake_move_128(board& b, move m) { unmake_move_on_board<large_bitboard>(b, m); }

// Plays the move on the board's square sets only and answers whether the
// mover's royal pieces are then all attacked; the board is restored before
// returning. The same answer as making the move and asking the check test,
// without touching keys, sums or history.
template <class S>
bool move_exposes_royals(board& b, move m, int mover);
// The same test for the side to move, on the board's own layout.
bool move_exposes_own_royals(board& b, move m);
// The moves of the side to move that pass that test: what a user may play.
void generate_legal_moves(move_list& list, board& b);

u64 compute_key_after_move(move m, u64 key);
bool can_castle(const board& b, int side);

}  // namespace vexlar

#include "board/check.h"

namespace vexlar {

template <class S>
bool move_exposes_royals(board& b, move m, int mover) {
    const int pickups = pickup_count(m), drops = drop_count(m);
    for (int i = 0; i < pickups; ++i) lift_piece_sets<S>(b, move_element_at(m, i));
    for (int i = pickups; i < pickups + drops; ++i) place_piece_sets<S>(b, move_element_at(m, i));
    const bool exposed = royals_attacked<S>(b, mover);
    for (int i = pickups; i < pickups + drops; ++i) lift_piece_sets<S>(b, move_element_at(m, i));
    for (int i = 0; i < pickups; ++i) place_piece_sets<S>(b, move_element_at(m, i));
    return exposed;
}

}  // namespace vexlar
