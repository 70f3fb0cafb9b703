/*
 * Builds the pseudo-legal moves of one side by set operations, in one template that serves the
 * small and the large layout. The public entries choose the layout and hand a from mask and a to
 * mask to the generator, which emits drops and then goes type by type through steps, special
 * moves, stepper captures, castling, and line and leaper moves. Nothing here tests whether a move
 * leaves a royal piece attacked, so that is up to the caller. The board's in_check flag narrows
 * the destinations of the full generation and must therefore be current.
 */
#include "board/movegen.h"

#include "board/attacks.h"
#include "board/castling.h"
#include "board/geometry.h"

namespace vexlar {

namespace {

// One run over one board: the masks are taken at construction, so the board must not change until
// the run is done. Members are initialised in declaration order, hence own and opponents stand
// before occupancy, and occupancy before empty.
template <class S>
struct generator {
    move_list& list;
    const board& b;
    const piece_set& ps;
    const int side;
    const S to_mask;
    const S own;
    const S opponents;
    const S occupancy;
    const S empty;

    generator(move_list& l, const board& bd, S to, int sd)
        : list(l),
          b(bd),
          ps(*bd.pieces),
          side(sd),
          to_mask(to),
          own(slot<S>(bd.side_set[sd])),
          opponents(slot<S>(bd.side_set[sd ^ 1])),
          occupancy(own | opponents),
          empty(~occupancy) {}

    // Promotions to the types the limits still allow, then the plain move
    // when promotion is optional here (or when the square does not promote).
    void emit_stepper_move(int t, int from, int to, bool capture, int victim_type, int victim_square) {
        const S to_bit = single_bit<S>(to);
        if (slot<S>(ps.promotion_zone[t]) & to_bit) {
            for (u32 choices = ps.promotion_choices[t]; choices; choices &= choices - 1) {
                const int u = std::countr_zero(choices);
                const int limit = ps.promotion_limit[u][side];
                // The limit counts the pieces of that type the side has on the board now: with a
                // limit of 1 and one there, the choice is skipped. If every choice is skipped and
                // promotion is not optional on this square, no move at all is emitted.
                if (limit != no_promotion_limit &&
                    popcount(slot<S>(b.type_set[u]) & own) >= limit)
                    continue;
                append_move(list, capture ? make_capture(t, side, from, victim_type, victim_square, to, u)
                                          : make_promotion(t, side, from, to, u));
            }
            if (!(slot<S>(ps.optional_promotion_zone[t]) & to_bit)) return;
        }
        if (capture) {
            append_move(list, make_capture(t, side, from, victim_type, victim_square, to, t));
        } else {
            move m = make_quiet_move(t, side, from, to);
            if (ps.piece_flags[t] & flag_no_return) m |= move_irreversible;
            append_move(list, m);
        }
    }

    void generate_drops() {
        for (int t = 0; t < ps.type_count; ++t) {
            if (!b.holdings[t][side]) continue;
            S targets = to_mask & slot<S>(b.side_drop_zone[side]) & empty & slot<S>(ps.drop_zone[t]);
            while (targets) append_move(list, make_drop(t, side, pop_first_square(targets)));
        }
    }

    // Moves all pieces of a type together, one shift per step. Masking with the empty squares at
    // every step drops the blocked ones, so a second step needs the first square free too.
    void generate_stepper_moves(int t, S pieces) {
        const int index = stepper_index(ps.move_descriptor[t]);
        if (!index) return;
        const stepper_pattern p = stepper_patterns[index];
        for_each_step(p, [&](int dir, int n) {
            const int offset = geo<S>().direction_offsets[dir];
            S x = pieces;
            for (int k = 1; k <= n; ++k) {
                x = step_set(x, dir) & empty;
                S targets = x & to_mask;
                while (targets) {
                    const int d = pop_first_square(targets);
                    // The pieces in the set have all taken the same k steps, so the origin follows
                    // from the target: with an offset of 8, a target on 28 at step 2 came from 28
                    // - 2 * 8 = 12.
                    emit_stepper_move(t, d - k * offset, d, false, 0, 0);
                }
                if (!x) break;
            }
        });
    }

    void generate_special_moves(int t, S pieces) {
        const movement_descriptor sd = ps.special_descriptor[t];
        const S zone = slot<S>(ps.special_zone[t]);
        if (!(pieces & zone) || !stepper_index(sd)) return;
        const stepper_pattern p = stepper_patterns[stepper_index(sd)];
        move flags = 0;
        if (ps.piece_flags[t] & flag_set_ep) flags |= move_double_step;
        if (ps.piece_flags[t] & flag_no_return) flags |= move_irreversible;
        for_each_step(p, [&](int dir, int n) {
            S x = pieces & zone;
            // Only the square after exactly n steps gives a move, though every square on the way
            // must be empty; shorter steps are left to the ordinary move descriptor. These moves
            // bypass emit_stepper_move, so they never promote.
            for (int k = 0; k < n; ++k) x = step_set(x, dir) & empty;
            S targets = x & to_mask;
            const int offset = geo<S>().direction_offsets[dir];
            while (targets) {
                const int d = pop_first_square(targets);
                append_move(list, make_quiet_move(t, side, d - n * offset, d) | flags);
            }
        });
    }

    void generate_stepper_captures(int t, S pieces, S ep_target) {
        const int index = stepper_index(ps.capture_descriptor[t]);
        if (!index) return;
        const stepper_pattern p = stepper_patterns[index];
        const S targets_mask = (opponents | ep_target) & to_mask;
        for_each_step(p, [&](int dir, int n) {
            const int offset = geo<S>().direction_offsets[dir];
            S x = pieces;
            for (int k = 1; k <= n; ++k) {
                // Here the set is tested against its targets before it is cut to the empty
                // squares, since an ordinary victim stands on an occupied one; the cut afterwards
                // ends the line at the first piece of either side.
                x = step_set(x, dir);
                S targets = x & targets_mask;
                while (targets) {
                    const int d = pop_first_square(targets);
                    // The en-passant square is empty, so the victim's type and square come from
                    // ep_victim and not from the landing square.
                    if (ep_target & single_bit<S>(d))
                        emit_stepper_move(t, d - k * offset, d, true, b.square_piece[b.ep_victim], b.ep_victim);
                    else
                        emit_stepper_move(t, d - k * offset, d, true, b.square_piece[d], d);
                }
                x &= empty;
                if (!x) break;
            }
        });
    }

    // The side's own leaper tables serve a descriptor that is a side-dependent
    // leaper and nothing else; combinations use the common tables.
    static int leaper_side(movement_descriptor d, int side) {
        return (d & (slider_dirs_mask | hopper_dirs_mask | has_leaper | side_dependent)) ==
                       (has_leaper | side_dependent)
                   ? side
                   : 0;
    }

    void generate_line_and_leaper_moves(int t, S pieces) {
        const movement_descriptor md = ps.move_descriptor[t];
        const movement_descriptor sd = ps.special_descriptor[t];
        const movement_descriptor cd = ps.capture_descriptor[t];
        const S zone = slot<S>(ps.special_zone[t]);
        constexpr u32 agree_bits = slider_dirs_mask | hopper_dirs_mask | has_leaper;
        while (pieces) {
            const int p = pop_first_square(pieces);
            // Inside its special zone a piece makes its quiet moves by the special descriptor in
            // place of the usual one; its captures follow the capture descriptor everywhere.
            const movement_descriptor d = (zone & single_bit<S>(p)) ? sd : md;
            S moves = 0;
            if (d & slider_dirs_mask) moves |= line_attacks<S>(slider_attacks, d & 15, occupancy, p);
            if constexpr (!is_large_v<S>)
                if (d & hopper_dirs_mask) moves |= line_attacks<S>(hopper_attacks, (d >> 4) & 15, occupancy, p);
            if (d & has_leaper) moves |= leaper_targets<S>(d, occupancy, p, leaper_side(d, side));
            S captures;
            // Leaps agree only when they are the same leaps: a piece may leap
            // one way and capture by leaping another.
            const bool same_leaps = !(d & has_leaper) || (d & leaper_part_mask) == (cd & leaper_part_mask);
            // The attack set also holds the first occupied square on a line, so one lookup can
            // serve both uses, split below by the empty squares and the opponents. A type that
            // moves along diagonals and captures along files has different direction bits and
            // takes the second path.
            if ((d & agree_bits) == (cd & agree_bits) && same_leaps) {
                captures = moves;
            } else {
                captures = 0;
                if (cd & slider_dirs_mask) captures |= line_attacks<S>(slider_captures, cd & 15, occupancy, p);
                if (cd & hopper_dirs_mask)
                    captures |= line_attacks<S>(hopper_captures, (cd >> 4) & 15, occupancy, p);
                if (cd & has_leaper) captures |= leaper_targets<S>(cd, occupancy, p, leaper_side(cd, side));
            }
            S quiet = moves & empty & to_mask;
            while (quiet) append_move(list, make_quiet_move(t, side, p, pop_first_square(quiet)));
            S taken = captures & opponents & to_mask;
            while (taken) {
                const int victim = pop_first_square(taken);
                append_move(list, make_capture(t, side, p, b.square_piece[victim], victim, victim, t));
            }
        }
    }

    void run(S from_mask) {
        if (b.holdings_enabled) {
            generate_drops();
            // With this rule one held piece of any type ends the generation here, whether or not a
            // drop was found.
            if (b.rule_flags & rule_drops_first) {
                for (int t = 0; t < ps.type_count; ++t)
                    if (b.holdings[t][side]) return;
            }
        }
        // An en-passant capture needs an empty target square with the piece to
        // be taken on its victim square; a position read from text may not
        // provide that, and such a square is not offered.
        S ep_target = 0;
        if (b.ep_square && has_bit(empty, b.ep_square) && has_bit(opponents, b.ep_victim))
            ep_target = single_bit<S>(b.ep_square);
        constexpr u32 line_bits = slider_dirs_mask | has_leaper | (is_large_v<S> ? 0 : hopper_dirs_mask);
        for_each_type_group<S>(b, from_mask & own, [&](int t, S pieces) {
            const u8 flags = ps.piece_flags[t];
            generate_stepper_moves(t, pieces);
            generate_special_moves(t, pieces);
            generate_stepper_captures(t, pieces, (flags & flag_take_ep) ? ep_target : S{0});
            if ((flags & flag_castle) && (pieces & slot<S>(b.unmoved_set)))
                generate_castling<S>(list, b, pieces, side, to_mask);
            if ((ps.move_descriptor[t] | ps.capture_descriptor[t] | ps.special_descriptor[t]) & line_bits)
                generate_line_and_leaper_moves(t, pieces);
        });
    }
};

template <class S>
void generate_layout(move_list& list, const board& b, S from_mask, S to_mask, int side) {
    generator<S>(list, b, to_mask, side).run(from_mask);
}

// A hopper's check is also answered by moving its screen away, to any
// square; the reach of the royal pieces then says nothing about the
// destinations that escape.
template <class S>
bool opponent_has_hoppers(const board& b, int side) {
    const piece_set& ps = *b.pieces;
    const S opponents = slot<S>(b.side_set[side ^ 1]);
    for (int t = 0; t < ps.type_count; ++t)
        if ((ps.capture_descriptor[t] & hopper_dirs_mask) && (slot<S>(b.type_set[t]) & opponents)) return true;
    return false;
}

// A side that can bring a further royal piece onto the board (promoting to
// one, or dropping one) escapes check anywhere: it is in check only while all
// of its royal pieces are attacked.
template <class S>
bool can_add_royal(const board& b, int side) {
    const piece_set& ps = *b.pieces;
    u32 royal_types = 0;
    for (int t = 0; t < ps.type_count; ++t)
        if (ps.piece_flags[t] & flag_royal) royal_types |= 1u << t;
    if (!royal_types) return false;
    const S own = slot<S>(b.side_set[side]);
    for (int t = 0; t < ps.type_count; ++t) {
        if ((royal_types >> t & 1) && b.holdings[t][side]) return true;
        // A piece that might promote to a royal type counts wherever it stands; at worst this lets
        // more pseudo-legal moves through.
        if ((ps.promotion_choices[t] & royal_types) && (slot<S>(b.type_set[t]) & own)) return true;
    }
    return false;
}

// In check, a useful move steps a royal piece away, captures the checker or blocks its line, and
// such destinations lie within the reach of the royal pieces. The mask is only a filter: a move
// that passes may still leave the check standing.
template <class S>
void generate_all(move_list& list, const board& b, int side) {
    S to_mask = geo<S>().board_mask;
    if (b.in_check && !opponent_has_hoppers<S>(b, side) && !can_add_royal<S>(b, side)) {
        to_mask = super_piece_reach<S>(slot<S>(b.side_set[side]) & slot<S>(b.royal_set));
        // Taking a checking piece en passant lands behind it, where the
        // reach of the royal pieces need not extend.
        if (b.ep_square) to_mask |= single_bit<S>(b.ep_square);
    }
    generate_layout<S>(list, b, geo<S>().board_mask, to_mask, side);
}

// Several passes append to one list: first all pieces onto opposing pieces, then, for each type
// with a promotion zone, its pieces onto that zone. The in_check flag is not consulted, so no
// narrowing takes place here.
template <class S>
void generate_tactical(move_list& list, const board& b, int side) {
    const S opponents = slot<S>(b.side_set[side ^ 1]);
    const S own = slot<S>(b.side_set[side]);
    generate_layout<S>(list, b, geo<S>().board_mask, opponents, side);
    const piece_set& ps = *b.pieces;
    for (int t = 0; t < ps.type_count; ++t) {
        const S zone = slot<S>(ps.promotion_zone[t]);
        const S pieces = slot<S>(b.type_set[t]) & own;
        // Captures inside the zone came with the first pass, so squares held by opponents are left
        // out lest the same moves appear twice.
        if (zone && pieces) generate_layout<S>(list, b, pieces, zone & ~opponents, side);
    }
}

}  // namespace

// Neither this nor its large counterpart resets the count, so the caller must set it before the
// first call and can gather several passes in one list.
void generate_moves_64(move_list& list, const board& b, bitboard from_mask, bitboard to_mask, int side) {
    generate_layout<bitboard>(list, b, from_mask, to_mask, side);
}

void generate_moves_128(move_list& list, const board& b, large_bitboard from_mask, large_bitboard to_mask, int side) {
    generate_layout<large_bitboard>(list, b, from_mask, to_mask, side);
}

void generate_moves(move_list& list, const board& b, int side) {
    list.count = 0;
    if (b.large_board) generate_all<large_bitboard>(list, b, side);
    else generate_all<bitboard>(list, b, side);
}

void generate_tactical_moves(move_list& list, const board& b, int side) {
    list.count = 0;
    if (b.large_board) generate_tactical<large_bitboard>(list, b, side);
    else generate_tactical<bitboard>(list, b, side);
}

}  // namespace vexlar
