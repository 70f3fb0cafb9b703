#include "board/mating.h"

#include <cstring>

#include "board/analysis.h"
#include "board/attack_sets.h"
#include "board/check.h"
#include "board/game.h"
#include "board/geometry.h"

namespace vexlar {

namespace {

int first_royal_type(const piece_set& ps) {
    for (int t = 0; t < defined_type_count(ps); ++t)
        if (ps.piece_flags[t] & flag_royal) return t;
    return -1;
}

template <class S>
S all_squares() {
    return ~S{0};
}

template <class S>
bool black_royal_attacked(const board& b) {
    const S royals = slot<S>(b.side_set[1]) & slot<S>(b.royal_set);
    return royals && (attack_set<S>(b, all_squares<S>(), 0) & royals);
}

// Whether a black piece of type t on some square, helped by the black
// royal, covers the lone white royal in the corner and all its flight
// squares, without the piece hanging next to it.
template <class S>
bool mates_alone(board& b, int t, int r, int home, S lone, S free_squares, int squares) {
    for (int s = 0; s < squares; ++s) {
        if (s == home) continue;
        put_piece(b, 1, t, s);
        const S piece = single_bit<S>(s);
        if (!(attack_set<S>(b, piece, 1) & lone)) {
            remove_piece(b, s);
            continue;
        }
        bool found = false;
        S candidates = free_squares & ~piece;
        while (candidates && !found) {
            const int q = lowest_square(candidates);
            candidates &= ~single_bit<S>(q);
            put_piece(b, 1, r, q);
            const S guard = attack_set<S>(b, single_bit<S>(q), 1);
            bool tried = true;
            if ((lone & piece) && !(guard & piece)) tried = false;
            if constexpr (!is_large_v<S>)
                if (tried && !(attack_set<S>(b, lone, 0) & ~guard)) tried = false;
            if (tried) found = !(lone & ~(attack_set<S>(b, all_squares<S>(), 1) | piece));
            remove_piece(b, q);
        }
        remove_piece(b, s);
        if (found) return true;
    }
    return false;
}

template <class S>
void mark_potential(game* g) {
    piece_set& ps = g->piece_set;
    const int r = first_royal_type(ps);
    if (r < 0) return;
    const int squares = board_width * board_height;
    board scratch = g->board;
    clear_board(scratch);
    const int home = (board_height - 1) * board_width;
    put_piece(scratch, 0, r, home);
    const S lone = single_bit<S>(home) | attack_set<S>(scratch, single_bit<S>(home), 0);
    const S free_squares = geo<S>().board_mask & ~lone;
    for (int t = 0; t < defined_type_count(ps); ++t) {
        if (t == r || (ps.piece_flags[t] & flag_no_return) || slot<S>(ps.promotion_zone[t])) continue;
        if (!mates_alone<S>(scratch, t, r, home, lone, free_squares, squares))
            ps.piece_flags[t] |= flag_cannot_mate_alone;
    }
}

// Whether the mate with the bare royal on a1 could have been given: the
// checking piece must have a square from which it guarded every square the
// bare royal could reach in two steps, without attacking the corner, and
// from which it could move to where it checks.
template <class S>
bool could_arrive(board& b, const piece_set& ps, int r, int white_royal, int checker, int checker_square) {
    const S royal_reach = attack_set<S>(b, single_bit<S>(white_royal), 0);
    const S white = slot<S>(b.side_set[0]);
    S flights = attack_set<S>(b, single_bit<S>(0), 1) & ~royal_reach & ~white;
    remove_piece(b, 0);
    S second_steps = 0;
    while (flights) {
        const int q = pop_first_square(flights);
        put_piece(b, 1, r, q);
        second_steps |= attack_set<S>(b, single_bit<S>(q), 1);
        remove_piece(b, q);
    }
    put_piece(b, 1, r, 0);
    second_steps &= ~royal_reach & ~slot<S>(b.side_set[1]);
    if (!second_steps) return false;
    S origins = geo<S>().board_mask;
    while (second_steps) origins &= slot<S>(ps.attack_from[checker][pop_first_square(second_steps)]);
    origins &= slot<S>(ps.attack_from[checker][checker_square]);
    origins &= ~single_bit<S>(0) & ~white & ~slot<S>(ps.attack_from[checker][0]);
    return origins != 0;
}

// Tries the white royal and the two pieces against the black royal on a1;
// the board holds only the black royal on entry and on return.
template <class S>
bool pair_mates(game* g, int r, int t1, int t2) {
    board& b = g->board;
    const piece_set& ps = g->piece_set;
    const int squares = board_width * board_height;
    const int w = board_width;
    const int targets[6] = {0, 1, 2, w + 1, w + 2, 2 * w + 3};
    S near1 = 0, near2 = 0;
    for (const int z : targets) {
        near1 |= slot<S>(ps.attack_from[t1][z]);
        near2 |= slot<S>(ps.attack_from[t2][z]);
    }
    const S everything = all_squares<S>();
    // Without hoppers no piece attacks more than it does on the empty board,
    // so a placement in which no piece could attack the corner fails the
    // mate test, and only the squares that can are worth trying for t2.
    u32 hopping = 0;
    if constexpr (is_large_v<S>)
        hopping = (ps.capture_descriptor[r] | ps.capture_descriptor[t1] | ps.capture_descriptor[t2]) & hopper_dirs_mask;
    const S corner_from_royal = slot<S>(ps.attack_from[r][0]);
    const S corner_from_t1 = slot<S>(ps.attack_from[t1][0]);
    const S corner_from_t2 = slot<S>(ps.attack_from[t2][0]);
    for (int s1 = 1; s1 < squares; ++s1) {
        put_piece(b, 0, r, s1);
        if (royals_attacked<S>(b, 0)) {
            remove_piece(b, s1);
            continue;
        }
        bool marked = false;
        for (int s2 = 1; s2 < squares && !marked; ++s2) {
            if (s2 == s1 || !has_bit(near1, s2)) continue;
            put_piece(b, 0, t1, s2);
            const bool corner_seen = hopping || has_bit(corner_from_royal, s1) || has_bit(corner_from_t1, s2);
            const S tries = corner_seen ? near2 : near2 & corner_from_t2;
            // Once marked, the rest of the placements cannot unmark the pair.
            for (int s3 = t1 == t2 ? s2 + 1 : 0; s3 < squares && !marked; ++s3) {
                if (s3 == s2 || s3 == s1 || s3 == 0 || !has_bit(tries, s3)) continue;
                put_piece(b, 0, t2, s3);
                const S defended = single_bit<S>(0) | attack_set<S>(b, everything, 1);
                if (defended & ~attack_set<S>(b, everything, 0)) {
                    remove_piece(b, s3);
                    continue;
                }
                int checker = t1, checker_square = s2;
                remove_piece(b, s2);
                const bool other_checks = black_royal_attacked<S>(b);
                put_piece(b, 0, t1, s2);
                if (other_checks) {
                    remove_piece(b, s3);
                    if (black_royal_attacked<S>(b)) continue;  // double check
                    put_piece(b, 0, t2, s3);
                    checker = t2;
                    checker_square = s3;
                }
                marked = could_arrive<S>(b, ps, r, s1, checker, checker_square);
                remove_piece(b, s3);
            }
            remove_piece(b, s2);
        }
        remove_piece(b, s1);
        if (marked) return true;
    }
    return false;
}

template <class S>
void analyse_pairs(game* g) {
    piece_set& ps = g->piece_set;
    std::memset(ps.can_mate_with, 0, sizeof ps.can_mate_with);
    const int r = first_royal_type(ps);
    if (r < 0) return;
    const board saved = g->board;
    clear_board(g->board);
    auto mark = [&](int a, int c) { ps.can_mate_with[a][c] = ps.can_mate_with[c][a] = 1; };
    auto is_pawn = [&](int t) { return t == ps.pawn_type[0] || t == ps.pawn_type[1]; };
    for (int t1 = 0; t1 < defined_type_count(ps); ++t1) {
        if (is_pawn(t1) || t1 == r) continue;
        for (int t2 = t1; t2 < defined_type_count(ps); ++t2) {
            if (!(ps.piece_flags[t1] & flag_cannot_mate_alone) || !(ps.piece_flags[t2] & flag_cannot_mate_alone)) {
                mark(t1, t2);
                continue;
            }
            if (is_pawn(t2) || t2 == r || ps.can_mate_with[t1][t2]) continue;
            put_piece(g->board, 1, r, 0);
            if (pair_mates<S>(g, r, t1, t2)) mark(t1, t2);
            remove_piece(g->board, 0);
        }
    }
    g->board = saved;
}

}  // namespace

bool is_black_royal_attacked(const board& b) {
    return b.large_board ? black_royal_attacked<large_bitboard>(b) : black_royal_attacked<bitboard>(b);
}

void mark_mate_potential(game* g) {
    if (g->board.large_board) mark_potential<large_bitboard>(g);
    else mark_potential<bitboard>(g);
}

void analyse_mating_material(game* g) {
    if (g->board.large_board) analyse_pairs<large_bitboard>(g);
    else analyse_pairs<bitboard>(g);
}

}  // namespace vexlar
