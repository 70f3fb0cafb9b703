/*
 * Measures the piece types of a variant on an otherwise empty board and turns the results into
 * tables and weights for the evaluation. analyse_piece_types comes first: it finds the pawn-like
 * types, fills the attack, pawn and passer tables and records mobility, colour binding and
 * king-attack weight. derive_piece_eval_parameters then reads those mobility figures, together
 * with the piece values, to set positional weights and mobility scores. Both write into the game's
 * piece set, while trial pieces stand on a scratch copy of the board. The templates take the
 * bitboard type of the layout in use.
 */
#include "board/analysis.h"

#include <cmath>

#include "board/attack_sets.h"
#include "board/game.h"
#include "board/geometry.h"
#include "board/mating.h"

namespace vexlar {

namespace {

bool has_direction(stepper_pattern p, int dir) { return step_count(p, dir) != 0; }

// A step that can be neither reversed directly nor by the two steps that add
// up to its reverse.
bool is_one_way_pattern(stepper_pattern p) {
    // Indexed by direction, with opposites four apart. A piece that steps straight ahead and along
    // the four diagonals is not one-way: it lacks the straight step back, but its two backward
    // diagonals bring it home. A piece that only steps straight ahead is one-way.
    static constexpr int return_pair[8][2] = {
        {dir_se, dir_sw}, {dir_s, dir_w}, {dir_nw, dir_sw}, {dir_n, dir_w},
        {dir_ne, dir_nw}, {dir_n, dir_e}, {dir_ne, dir_se}, {dir_s, dir_e},
    };
    for (int dir = 0; dir < 8; ++dir) {
        if (!has_direction(p, dir) || has_direction(p, (dir + 4) & 7)) continue;
        if (!(has_direction(p, return_pair[dir][0]) && has_direction(p, return_pair[dir][1]))) return true;
    }
    return false;
}

// Counts directions, not squares: a pattern with a longer reach in one direction still adds 1 for
// it.
int direction_count(stepper_pattern p) {
    int n = 0;
    for (int dir = 0; dir < 8; ++dir) n += has_direction(p, dir);
    return n;
}

stepper_pattern pattern_of(movement_descriptor d) {
    // Index 0 stands for no stepper part and gives the empty pattern.
    return stepper_index(d) ? stepper_patterns[stepper_index(d)] : 0;
}

// Colour, type and square entries only: no royal bit, so that royal types are
// measured like any other piece.
template <class S>
void place_plain(board& b, int side, int type, int square) {
    // Nothing is removed first, so the square has to be empty.
    const S bit = single_bit<S>(square);
    slot<S>(b.side_set[side]) |= bit;
    slot<S>(b.type_set[type]) |= bit;
    b.square_piece[square] = static_cast<u8>(type);
}

template <class S>
S all_squares() {
    // Passed to attack_set as the squares of the attackers that count, this leaves no piece of the
    // side out.
    return ~S{0};
}

template <class S>
void fill_attack_from(piece_set& ps, board& scratch, int t, int squares) {
    // Fills the table in reverse: a piece is stood on s, and s is added to the entry of each
    // square it attacks. Entries are only ever added to, so analyse_types has to clear them
    // beforehand. The piece is always of side 0.
    clear_board(scratch);
    for (int s = 0; s < squares; ++s) {
        put_piece(scratch, 0, t, s);
        const S from = single_bit<S>(s);
        for_each_square(attack_set<S>(scratch, all_squares<S>(), 0),
                        [&](int target) { slot<S>(ps.attack_from[t][target]) |= from; });
        remove_piece(scratch, s);
    }
}

template <class S>
void fill_pawn_tables(piece_set& ps, int side, movement_descriptor md, int squares) {
    // The step set holds the squares one step away on an empty board, the span everything
    // reachable by repeated steps. Stepping board_height times is enough to cross the board: for a
    // pawn that steps straight up from a2 on 8x8, the step is a3 and the span a3 to a8.
    for (int s = 0; s < squares; ++s) {
        S x = stepper_moves<S>(md, geo<S>().empty, single_bit<S>(s));
        slot<S>(ps.pawn_step[side][s]) = x;
        S span = x;
        for (int i = 1; i < board_height; ++i) {
            x = stepper_moves<S>(md, geo<S>().empty, x);
            span |= x;
        }
        slot<S>(ps.pawn_span[side][s]) = span;
    }
}

// Mobility on the empty board and colour binding; returns whether the type
// is colour-bound.
template <class S>
bool measure_mobility(piece_set& ps, board& scratch, int t, int colour, int squares) {
    // The piece set itself is changed for the measurement, so the descriptor has to be put back
    // before returning; king_attack_weight needs the real one.
    const movement_descriptor saved_capture = ps.capture_descriptor[t];
    // Large boards hold pieces (cannons) whose captures say nothing about
    // their freedom of movement.
    if constexpr (is_large_v<S>) ps.capture_descriptor[t] = ps.move_descriptor[t];
    const geometry<S>& geom = geo<S>();
    int most = 0, fewest = squares;
    long total = 0;
    bool colour_bound = true;
    for (int s = 0; s < squares; ++s) {
        clear_board(scratch);
        place_plain<S>(scratch, colour, t, s);
        const S attacked = attack_set<S>(scratch, all_squares<S>(), colour);
        const int count = popcount(attacked);
        most = count > most ? count : most;
        fewest = count < fewest ? count : fewest;
        total += count;
        // The piece's own square counts as seen. A knight sees the other shade from any square and
        // is not bound, a bishop never does. A type that attacks nothing also ends up as bound.
        const S seen = attacked | single_bit<S>(s);
        if ((seen & geom.light_squares) && (seen & geom.dark_squares)) colour_bound = false;
    }
    ps.capture_descriptor[t] = saved_capture;
    ps.max_mobility[t] = most;
    ps.min_mobility[t] = fewest;
    // The mean is cut to a whole number: a knight on 8x8 attacks 336 squares in total, and 336 /
    // 64 gives 5.
    ps.mean_mobility[t] = static_cast<i32>(total / squares);
    // Cleared before it is set, so that a repeated analysis does not keep an old answer.
    ps.piece_flags[t] &= ~flag_pair_bonus;
    if (colour_bound) ps.piece_flags[t] |= flag_pair_bonus;
    return colour_bound;
}

// The square on which the king-attack weight is measured: the centre, or for
// a side-dependent capturer the square where it attacks most.
template <class S>
int measuring_square(const piece_set& ps, int t, int colour, int squares) {
    // On 8x8 this is 4 + 4 * 8 = 36, which is e5 when a1 is 0.
    int centre = board_width / 2 + (board_height / 2) * board_width;
    const movement_descriptor cd = ps.capture_descriptor[t];
    if (!(cd & side_dependent)) return centre;
    // Only a strictly larger count replaces the best, so the lowest square wins a tie, and a type
    // without any target keeps the centre.
    int best = 0;
    for (int s = 0; s < squares; ++s) {
        const int count = popcount(leaper_targets<S>(cd, geo<S>().empty, s, colour));
        if (count > best) {
            best = count;
            centre = s;
        }
    }
    return centre;
}

template <class S>
int king_attack_weight(const piece_set& ps, board& scratch, int t, int c, bool colour_bound, int squares) {
    // Counts the attacked squares in the 5x5 block around c, and those in the inner 3x3 block a
    // second time if the type is not colour-bound and also reaches beyond that block. On an open
    // board a rook gets 8 + 4 = 12, a bishop 8 and a king 8, as all its attacks lie in the inner
    // block.
    clear_board(scratch);
    put_piece(scratch, 0, t, c);
    S row5 = 0, row3 = 0;
    for (int d = -2; d <= 2; ++d) {
        if (c + d < 0 || c + d >= squares) continue;
        row5 |= single_bit<S>(c + d);
        if (d >= -1 && d <= 1) row3 |= single_bit<S>(c + d);
    }
    const int w = board_width;
    const S block5 = row5 | row5 << w | row5 << 2 * w | row5 >> w | row5 >> 2 * w;
    const S block3 = row3 | row3 << w | row3 >> w;
    const S attacked = attack_set<S>(scratch, all_squares<S>(), 0);
    int near5 = popcount(attacked & block5);
    const int near3 = popcount(attacked & block3);
    int extra = (colour_bound || near5 == near3) ? 0 : near3;
    if constexpr (is_large_v<S>) {
        if (ps.capture_descriptor[t] & hopper_dirs_mask) {
            // A hopper attacks nothing on the empty board; near a king there
            // are always screens.
            slot<S>(scratch.side_set[1]) |= block3;
            // Enemy men now fill the inner block. An orthogonal cannon lands on the four squares
            // two steps away, and as these go into both terms they add 8.
            const int screened = popcount(block5 & attack_set<S>(scratch, all_squares<S>(), 0));
            near5 += screened;
            extra += screened;
        }
    }
    return near5 + extra;
}

// Whether a white and a black royal of this type can both touch a1 without
// the white one attacking the black one.
template <class S>
bool royals_can_touch(board& scratch, int t, int squares) {
    // Tries each square i from which white attacks a1 with each square j that white does not
    // attack. Ordinary kings fail, since a2, b1 and b2 all touch one another. Royals that step
    // only orthogonally succeed with a2 and b1.
    for (int i = 0; i < squares; ++i) {
        clear_board(scratch);
        place_plain<S>(scratch, 0, t, i);
        const S white_reach = attack_set<S>(scratch, single_bit<S>(i), 0);
        if (!has_bit(white_reach, 0)) continue;
        for (int j = 0; j < squares; ++j) {
            if (j == i || has_bit(white_reach, j)) continue;
            place_plain<S>(scratch, 1, t, j);
            if (has_bit(attack_set<S>(scratch, single_bit<S>(j), 1), 0)) return true;
        }
    }
    return false;
}

template <class S>
void build_passer_masks(piece_set& ps, int squares) {
    // Old masks go first, so that a variant without a pawn type on both sides is left with empty
    // ones.
    for (int k = 0; k < 2; ++k)
        for (auto& entry : ps.passer_mask[k]) entry = set_slot{};
    if (ps.pawn_type[0] < 0 || ps.pawn_type[1] < 0) return;
    const S empty = geo<S>().empty;
    for (int k = 0; k < 2; ++k) {
        const int o = 1 - k;
        const movement_descriptor cd = ps.capture_descriptor[ps.pawn_type[o]];
        // Everything an enemy pawn on q can ever reach or attack; it does not
        // depend on the square of our pawn.
        S enemy_reach[128];
        // Covers the square q, the squares ahead of it and the captures from any of them.
        for (int q = 0; q < squares; ++q) {
            const S path = single_bit<S>(q) | slot<S>(ps.pawn_span[o][q]);
            enemy_reach[q] = path | stepper_attacks<S>(cd, empty, path);
        }
        for (int s = 0; s < squares; ++s) {
            const int r = rank_of(s);
            // Ranks count from 0. On eight ranks this holds for side 0 on ranks 0 to 4 and for
            // side 1 on ranks 3 to 7.
            const bool far_from_promotion = k == 0 ? r < board_height - 3 : r > 2;
            S& mask = slot<S>(ps.passer_mask[k][s]);
            // A pawn with several forward steps can always side-step.
            if (ps.pawn_direction_count[k] >= 2 && far_from_promotion) {
                mask = geo<S>().board_mask;
                continue;
            }
            // The mask collects the squares from which an enemy pawn could block or attack some
            // square ahead of ours. With pawns that step straight and capture diagonally, a white
            // pawn on e5 has e6 to e8 ahead: a black pawn on d7 attacks e6 and is in the mask, one
            // on d6 attacks only e5 and lower squares and is not.
            const S span = slot<S>(ps.pawn_span[k][s]);
            for (int q = 0; q < squares; ++q)
                if (span & enemy_reach[q]) mask |= single_bit<S>(q);
        }
    }
    for (int k = 0; k < 2; ++k) {
        const int p = ps.pawn_type[k];
        const S zone = slot<S>(ps.promotion_zone[p]);
        // Keeps the zone squares from which the pawn's next step can stay inside the zone. A zone
        // of just the last rank leaves none for a pawn that steps only forward.
        S optional = 0;
        for_each_square(zone, [&](int q) {
            if (slot<S>(ps.pawn_step[k][q]) & zone) optional |= single_bit<S>(q);
        });
        slot<S>(ps.optional_promotion_zone[p]) = optional;
    }
}

template <class S>
void analyse_types(game* g) {
    piece_set& ps = g->piece_set;
    const int squares = board_width * board_height;
    // A copy, so that trial pieces never disturb the game's position.
    board scratch = g->board;
    // -1 marks a side without a pawn type. If several types qualify for one side, the last one
    // replaces the earlier ones.
    ps.pawn_type[0] = ps.pawn_type[1] = -1;
    for (auto& table : ps.attack_from)
        for (auto& entry : table) entry = set_slot{};

    for (int t = 0; t < defined_type_count(ps); ++t) {
        fill_attack_from<S>(ps, scratch, t, squares);
        // One-way types keep this weight, because they leave the loop before any measuring.
        ps.king_attack_weight[t] = 1;
        ps.piece_flags[t] &= ~flag_no_return;

        const movement_descriptor md = ps.move_descriptor[t];
        // Only a pure stepper can be a pawn type; a slide, leap or other part in the descriptor
        // rules it out.
        if ((md & ~stepper_index_mask) == 0 && is_one_way_pattern(pattern_of(md))) {
            ps.piece_flags[t] |= flag_no_return;
            const stepper_pattern p = pattern_of(md);
            // Any downward direction makes it the pawn of side 1, otherwise it belongs to side 0.
            const int side = (has_direction(p, dir_se) || has_direction(p, dir_s) || has_direction(p, dir_sw)) ? 1 : 0;
            ps.pawn_type[side] = t;
            fill_pawn_tables<S>(ps, side, md, squares);
            continue;
        }

        const std::string& symbols = ps.piece_symbols[t];
        // Symbols that begin with the comma have no letter for side 0, so the type is measured as
        // side 1's piece.
        const int colour = (!symbols.empty() && symbols[0] == ',') ? 1 : 0;
        const bool colour_bound = measure_mobility<S>(ps, scratch, t, colour, squares);
        const int c = measuring_square<S>(ps, t, colour, squares);
        if constexpr (is_large_v<S>)
            if (ps.capture_descriptor[t] & side_dependent) ps.piece_flags[t] |= flag_no_return;
        ps.king_attack_weight[t] = king_attack_weight<S>(ps, scratch, t, c, colour_bound, squares);

        // With several royal types the last one decides.
        if (ps.piece_flags[t] & flag_royal) {
            g->board.rule_flags &= ~rule_royal_contact;
            if (royals_can_touch<S>(scratch, t, squares)) g->board.rule_flags |= rule_royal_contact;
        }
    }

    for (int side = 0; side < 2; ++side) {
        const int p = ps.pawn_type[side];
        ps.pawn_direction_count[side] = p < 0 ? 0 : direction_count(pattern_of(ps.move_descriptor[p]));
    }
    // Comes last because it reads the pawn types, spans and direction counts of both sides.
    build_passer_masks<S>(ps, squares);
}

// Logistic score of attacking n squares; anything that is not a finite
// 32-bit value is -127.
i8 mobility_value(double scale, double x) {
    // The curve passes through 0 at x = 0 and levels off at half the scale on either side. A scale
    // of 128 and x = 1 give 29.57, which is cut to 29.
    const double v = scale * (1.0 / (std::exp(-x) + 1.0) - 0.5);
    // Written as a negated test so that a NaN, which fails both comparisons, is caught as well.
    if (!(v > -2147483649.0 && v < 2147483648.0)) return -127;
    const i64 whole = static_cast<i64>(v);
    if (whole > 127) return 127;
    if (whole <= -128) return -127;
    return static_cast<i8>(whole);
}

void fill_mobility_scores(piece_set& ps, int t, int squares) {
    const int most = ps.max_mobility[t], fewest = ps.min_mobility[t], mean = ps.mean_mobility[t];
    // Entries above the type's greatest mobility keep the zeros that the caller wrote.
    for (int n = 0; n <= most && n <= 127; ++n) {
        // A type that attacks (almost) nothing has an infinite scale, and no
        // score of it is a number.
        if (!mean) {
            ps.mobility_score[t][n] = -127;
            continue;
        }
        // The fewer squares a type attacks on average, the more each one is worth: on 64 squares a
        // mean of 5 gives 128, a mean of 14 about 45.7.
        const double scale = (squares * 5.0 / mean) * 2;
        // x is 0 at the least mobility and 1 at the greatest. For a knight with 2 to 8 squares, n
        // = 2 scores 0, n = 8 scores 29 and n = 0 scores -10. A type with the same count
        // everywhere, such as a rook, uses n / fewest, as the range would be zero.
        const double x = most == fewest ? n * (1.0 / fewest) : (n - fewest) * (1.0 / (most - fewest));
        ps.mobility_score[t][n] = mobility_value(scale, x);
    }
}

}  // namespace

void analyse_piece_types(game* g) {
    if (g->board.large_board) analyse_types<large_bitboard>(g);
    else analyse_types<bitboard>(g);
}

void derive_piece_eval_parameters(game* g) {
    piece_set& ps = g->piece_set;
    const int squares = board_width * board_height;
    for (int t = 0; t < defined_type_count(ps); ++t) {
        ps.centre_weight[t] = ps.advance_weight[t] = ps.second_rank_weight[t] = 0;
        for (auto& score : ps.mobility_score[t]) score = 0;
        // Royal types stay at the zeros just written and get no promotion gain here.
        if (ps.piece_flags[t] & flag_royal) continue;

        i16 best = 0;
        for (int i = 0; i < defined_type_count(ps); ++i)
            if ((ps.promotion_choices[t] >> i & 1) && ps.piece_value[i] > best) best = ps.piece_value[i];
        // A share of the most valuable promotion choice, cut to a whole number: 900 gives 121.
        // Without choices best is 0, and so is the gain.
        ps.promotion_gain[t] = static_cast<i16>(best * 0.13473684210526315);

        const movement_descriptor md = ps.move_descriptor[t];
        // The order of the three groups matters: a leaper part overwrites the stepper's weights,
        // while a slider part adds to what is there. A leaper that also slides diagonally ends
        // with centre weight 3 + 2 = 5 when royals are not confined to a zone.
        if (md & stepper_index_mask) {
            ps.advance_weight[t] = 1;
            ps.second_rank_weight[t] = 8;
            ps.centre_weight[t] = 2;
        }
        if (md & has_leaper) {
            const bool confined_royal = g->board.rule_flags & rule_royal_zone;
            ps.advance_weight[t] = confined_royal ? 2 : 1;
            ps.second_rank_weight[t] = 0;
            ps.centre_weight[t] = confined_royal ? 1 : 3;
        }
        if (md & slider_dirs_mask) {
            ps.advance_weight[t] += 1;
            if (md & (slide_d | slide_a)) ps.centre_weight[t] += 2;
        }
        // Pure steppers are left out, so one-way types, whose mobility was never measured, do not
        // reach the scores.
        if (md & (slider_dirs_mask | has_leaper)) fill_mobility_scores(ps, t, squares);
    }
    mark_mate_potential(g);
    analyse_mating_material(g);
}

}  // namespace vexlar
