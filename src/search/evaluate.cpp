#include "search/evaluate.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "board/attack_sets.h"
#include "board/castling.h"
#include "board/geometry.h"
#include "board/make_move.h"
#include "search/eval_tables.h"
#include "search/hash.h"

namespace vexlar {

namespace {

constexpr int white = 0, black = 1;
constexpr i32 tempo_bonus = 5;

// Scores live in 16 bits; sums that leave the range wrap as they would in
// a 16-bit register.
inline i16 to_score(i32 v) { return static_cast<i16>(v); }

// A quiet run past 80 plies fades the score towards zero, which it reaches
// at 101. A longer run keeps it at zero: the factor never turns negative,
// which would flip the sign of the score.
inline i16 scale_for_fifty_moves(i16 s, int counter) {
    if (counter <= 80) return s;
    return to_score(s * std::max(101 - counter, 0) / 20);
}

// White's view turned to the asked side, with or without the side's bonus
// for having the move.
inline i16 with_tempo(i16 s, int side) { return to_score(side == white ? s + tempo_bonus : tempo_bonus - s); }
inline i16 without_tempo(i16 s, int side) { return to_score(side == white ? s : -s); }

inline int chebyshev_distance(int a, int b) {
    const int ca = square_coords[a], cb = square_coords[b];
    return std::max(std::abs((ca >> 4) - (cb >> 4)), std::abs((ca & 15) - (cb & 15)));
}

template <class S>
inline i32 sum_over(S set, const i32* table) {
    i32 sum = 0;
    while (set) sum += table[pop_first_square(set)];
    return sum;
}

// Doubled, advanced and passed: the pawn's own terms, from its side's view.
template <class S>
i32 pawn_structure(const piece_set& ps, int side, int type, int q, S same_pawns, S enemy_pawns) {
    const S span = slot<S>(ps.pawn_span[side][q]);
    const int directions = std::max(ps.pawn_direction_count[side], 1);
    const int seen = side_square_map[side][q];
    i32 term = 0;
    if (span & same_pawns & ~single_bit<S>(q)) term -= 5;
    if (!(span & enemy_pawns) || directions > 1) {
        term += 2 * rank_table[seen] / directions;
        // Scaled by what the pawn becomes on both layouts: a pawn that
        // promotes only to a weak piece, worth its full rank power, would be
        // worth more on its last rank but one than after promoting.
        if (!(slot<S>(ps.passer_mask[side][q]) & enemy_pawns))
            term += ps.promotion_gain[type] * rank_power_table[seen] / 128;
    }
    return term;
}

// A count per square of a set, kept as binary digits in five sets: adding
// a set raises the count of each of its squares by one.
template <class S>
struct square_counter {
    S digit[5] = {};
    int added = 0;
    void add(S set) {
        for (int i = 0; set && i < 5; ++i) {
            const S carry = digit[i] & set;
            digit[i] ^= set;
            set = carry;
        }
        ++added;
    }
    // The squares of the set whose count is k; digits above the largest
    // count reached are empty.
    S with_count(S set, int k) const {
        const int digits = std::bit_width(static_cast<unsigned>(added));
        for (int i = 0; i < digits; ++i) set &= (k >> i) & 1 ? digit[i] : ~digit[i];
        return set;
    }
};

inline bool is_single_stepper(movement_descriptor d) {
    return (d & ~stepper_index_mask) == 0 && stepper_index(d) && !stepper_long_dirs[stepper_index(d)];
}

// Pieces that capture one step in each direction of their pattern and, where
// the mobility counts quiet moves, move quietly by single steps and special
// steps that never land where an ordinary step does: every target of one
// piece comes from a different step, so the pieces of a type are scored
// together with whole-set steps, which agree square for square with the
// per-piece tables.
template <class S>
bool steps_as_a_group(const piece_set& ps, int t, bool moves_as_it_captures) {
    if (!is_single_stepper(ps.capture_descriptor[t])) return false;
    if (is_large_v<S> || moves_as_it_captures) return true;
    const movement_descriptor md = ps.move_descriptor[t], sd = ps.special_descriptor[t];
    if (!is_single_stepper(md)) return false;
    if (!slot<S>(ps.special_zone[t]) || !sd) return true;
    if (sd & ~stepper_index_mask) return false;
    const stepper_pattern moves = stepper_patterns[stepper_index(md)];
    bool apart = true;
    for_each_step(stepper_patterns[stepper_index(sd)], [&](int dir, int n) {
        if (n == 1 && step_count(moves, dir)) apart = false;
    });
    return apart;
}

template <class S>
struct group_terms {
    S attacks;
    i32 mobility;  // the type's mobility scores summed over the pieces
    int pressing;  // pieces attacking the zone
};

// The attack union, mobility and king pressure of the pieces of a type that
// steps as a group. A step back from the targets finds the pieces that have
// them, as a step is one-to-one where it stays on the board.
template <class S>
group_terms<S> step_group_terms(const piece_set& ps, int t, S pieces, S occupancy, S zone, bool moves_as_it_captures) {
    const S board_mask = geo<S>().board_mask;
    const S empty = ~occupancy;
    S attacks = 0, pressing = 0;
    square_counter<S> reach;
    for_each_step(stepper_patterns[stepper_index(ps.capture_descriptor[t])], [&](int dir, int) {
        const S targets = step_set(pieces, dir) & board_mask;
        attacks |= targets;
        pressing |= step_set(targets & zone, dir ^ 4);
        if (is_large_v<S>) reach.add(step_set(targets, dir ^ 4));
        else if (moves_as_it_captures) reach.add(step_set(targets & empty, dir ^ 4));
    });
    if (!is_large_v<S> && !moves_as_it_captures) {
        for_each_step(stepper_patterns[stepper_index(ps.move_descriptor[t])], [&](int dir, int) {
            reach.add(step_set(step_set(pieces, dir) & empty & board_mask, dir ^ 4));
        });
        const S zoned = pieces & slot<S>(ps.special_zone[t]);
        if (const int index = stepper_index(ps.special_descriptor[t]); zoned && index)
            for_each_step(stepper_patterns[index], [&](int dir, int n) {
                S x = zoned;
                for (int i = 0; i < n; ++i) x = step_set(x, dir) & empty;
                x &= board_mask;
                for (int i = 0; i < n; ++i) x = step_set(x, dir ^ 4);
                reach.add(x);
            });
    }
    i32 mobility = 0;
    for (int k = 0; k <= reach.added; ++k)
        if (const S with_k = reach.with_count(pieces, k)) mobility += popcount(with_k) * ps.mobility_score[t][k];
    return {attacks, mobility, popcount(pressing)};
}

// With terms given, the cache and the lazy exit are skipped and the terms
// are recorded as they are computed.
template <class S>
i16 evaluate_layout(game* g, int side, i32 alpha, i32 beta, evaluation_terms* terms) {
    const board& b = g->board;
    const piece_set& ps = *b.pieces;
    const geometry<S>& geometry = geo<S>();
    const int fifty_counter = g->halfmove_history[g->ply_count];

    const eval_cache_entry* hit = terms ? nullptr : probe_eval_cache(g->eval_cache, b.position_key);
    if (hit)
        return with_tempo(scale_for_fifty_moves(to_score(hit->score), fifty_counter), side);

    const S own[2] = {slot<S>(b.side_set[white]), slot<S>(b.side_set[black])};
    const S royal = slot<S>(b.royal_set);
    const int n[2] = {popcount(own[white]), popcount(own[black])};
    const int r[2] = {popcount(own[white] & royal), popcount(own[black] & royal)};

    const i16 d = to_score(b.material[white] - b.material[black]);
    const i32 v = side == white ? d : -d;
    if (!terms && (v + 500 < alpha || v - 500 > beta) && n[white] > 2 && n[black] > 2) return to_score(v + tempo_bonus);

    const auto zone_of = [&](int s) {
        return r[s] == 1 ? single_king_zone<S>(s, lowest_square(own[s] & royal)) : king_zone_of(own[s] & royal, s);
    };
    const king_zone<S> zone[2] = {zone_of(white), zone_of(black)};

    // Development: pieces still at home, and on the large layout pieces in
    // the way of a castling.
    int at_home[2];
    for (int s = 0; s < 2; ++s) {
        at_home[s] = popcount(slot<S>(b.unmoved_set) & own[s] & ~royal);
        if constexpr (is_large_v<S>)
            for (int kind = 0; kind < 2; ++kind) at_home[s] += popcount(own[s] & castling<S>().castle_empty_mask[kind][s]);
    }
    i32 dev = 4 * (at_home[black] - at_home[white]);
    const bool may_castle[2] = {can_castle(b, white), can_castle(b, black)};
    for (int s = 0; s < 2; ++s)
        if (!b.has_castled[s] && can_castle(g->root_board, s) && !may_castle[s]) dev += s == white ? -15 : 15;
    for (int s = 0; s < 2; ++s)
        if (may_castle[s]) dev += s == white ? -7 : 7;

    // One pass over the pieces gathers everything the later terms need.
    // Filled for the types present on each side only, the only ones read.
    S type_attacks[16][2];
    S nonroyal_attacks[2] = {}, royal_attacks[2] = {};
    S rank_sliders[2] = {}, file_sliders[2] = {}, diagonal_sliders[2] = {};
    S all_pawns = 0;
    int pawns[2] = {}, types[2] = {}, mating[2] = {};
    i32 potential[2] = {}, pressure[2] = {};
    u32 nonroyal_types[2] = {}, present_types[2] = {}, pawn_files[2] = {};
    bool rook_pawns_only[2] = {true, true};
    const S rook_files = geometry.file_a | geometry.last_file;
    const S pawn_type_sets[2] = {ps.pawn_type[white] >= 0 ? slot<S>(b.type_set[ps.pawn_type[white]]) : S{0},
                             ps.pawn_type[black] >= 0 ? slot<S>(b.type_set[ps.pawn_type[black]]) : S{0}};
    i32 material = d, mobility = 0, pawn_term = 0;

    for (int t = 0; t < ps.type_count; ++t) {
        const S of_type = slot<S>(b.type_set[t]);
        if (!of_type) continue;
        const u8 flags = ps.piece_flags[t];
        const bool is_royal = flags & flag_royal;
        const movement_descriptor md = ps.move_descriptor[t];
        for (int s = 0; s < 2; ++s) {
            const S pieces = of_type & own[s];
            if (!pieces) continue;
            const int o = s ^ 1;
            const int sign = s == white ? 1 : -1;
            ++types[s];
            present_types[s] |= 1u << t;
            if (!is_royal) nonroyal_types[s] |= 1u << t;
            if (md & slide_h) rank_sliders[s] |= pieces;
            if (md & slide_v) file_sliders[s] |= pieces;
            if (md & (slide_d | slide_a)) diagonal_sliders[s] |= pieces;
            const bool is_pawn = t == ps.pawn_type[s];
            // A type that moves as it captures, with no special move, can go
            // without capturing to exactly the empty squares it attacks.
            const bool moves_as_it_captures =
                md == ps.capture_descriptor[t] && !slot<S>(ps.special_zone[t]);
            const auto add_pawn = [&](int q) {
                pawn_files[s] |= 1u << file_of(q);
                if (rook_pawns_only[s] && (slot<S>(ps.pawn_span[s][q]) & ~rook_files)) rook_pawns_only[s] = false;
                pawn_term += sign * pawn_structure<S>(ps, s, t, q, pieces, pawn_type_sets[o]);
            };
            S of_side_type = 0;
            if ((pieces & (pieces - 1)) && steps_as_a_group<S>(ps, t, moves_as_it_captures)) {
                const group_terms<S> group =
                    step_group_terms<S>(ps, t, pieces, own[white] | own[black], zone[o].extended, moves_as_it_captures);
                of_side_type = group.attacks;
                mobility += sign * group.mobility;
                pressure[o] += group.pressing * ps.king_attack_weight[t];
                if (is_pawn) for_each_square(pieces, add_pawn);
            } else {
                for_each_square(pieces, [&](int q) {
                    const S attacks = piece_attacks<S>(ps, t, q, s, own[white] | own[black]) & geometry.board_mask;
                    int reach;
                    if constexpr (is_large_v<S>) reach = popcount(attacks);
                    else if (moves_as_it_captures) reach = popcount(attacks & ~(own[white] | own[black]));
                    else reach = popcount(quiet_piece_targets_64(ps, t, q, s, own[white] | own[black]) & board_mask_64);
                    mobility += sign * ps.mobility_score[t][std::min(reach, 127)];
                    of_side_type |= attacks;
                    if (attacks & zone[o].extended) pressure[o] += ps.king_attack_weight[t];
                    if (is_pawn) add_pawn(q);
                });
            }
            type_attacks[t][s] = of_side_type;
            (is_royal ? royal_attacks : nonroyal_attacks)[s] |= of_side_type;
            const int count = popcount(pieces);
            potential[s] += count * ps.king_attack_weight[t];
            if (!(flags & flag_cannot_mate_alone)) mating[s] += count;
            if (is_pawn) {
                pawns[s] += count;
                all_pawns |= pieces;
            }
        }
        if (flags & flag_pair_bonus) {
            for (int s = 0; s < 2; ++s) {
                const S pieces = of_type & own[s];
                if ((pieces & geometry.light_squares) && (pieces & geometry.dark_squares))
                    material += s == white ? 30 : -30;
            }
        }
    }

    // Open and half-open files, sliders on the seventh rank, sliders
    // doubled on a file or a diagonal.
    // A set of files as squares: the product with file a repeats the bits on
    // every rank without carries. The large layout's file masks leave out
    // the excluded squares.
    const u32 all_files = (1u << board_width) - 1;
    const auto files_of = [&](u32 files) {
        S squares = static_cast<S>(files & all_files) * geometry.file_a_full;
        if constexpr (is_large_v<S>) squares &= geometry.board_mask;
        return squares;
    };
    const S open = files_of(~(pawn_files[white] | pawn_files[black]));
    const S half_open[2] = {files_of(~pawn_files[white]), files_of(~pawn_files[black])};
    const S seventh = geometry.rank_masks[board_height - 2], second = geometry.rank_masks[1];
    i32 line = 15 * (popcount(open & file_sliders[white]) + popcount(seventh & rank_sliders[white])) +
               5 * popcount(half_open[white] & file_sliders[white]) -
               5 * popcount(half_open[black] & file_sliders[black]) -
               15 * (popcount(open & file_sliders[black]) + popcount(second & rank_sliders[black]));
    for (int s = 0; s < 2; ++s) {
        const int sign = s == white ? 1 : -1;
        if (popcount(file_sliders[s]) >= 2) {
            u32 files_seen = 0;
            for_each_square(file_sliders[s], [&](int q) {
                const int f = file_of(q);
                if ((files_seen >> f) & 1) return;
                files_seen |= 1u << f;
                if (popcount(geometry.file_masks[f] & file_sliders[s]) >= 2) line += 5 * sign;
            });
        }
        if (popcount(diagonal_sliders[s]) >= 2) {
            u32 diagonals_seen = 0, antidiagonals_seen = 0;
            for_each_square(diagonal_sliders[s], [&](int q) {
                const int dn = diagonal_number[q], an = antidiagonal_number[q];
                if (!((diagonals_seen >> dn) & 1)) {
                    diagonals_seen |= 1u << dn;
                    if (popcount(geometry.diagonal_masks[dn] & diagonal_sliders[s]) >= 2) line += 2 * sign;
                }
                if (!((antidiagonals_seen >> an) & 1)) {
                    antidiagonals_seen |= 1u << an;
                    if (popcount(geometry.antidiagonal_masks[an] & diagonal_sliders[s]) >= 2) line += 2 * sign;
                }
            });
        }
    }

    if (terms) {
        terms->material = material;
        terms->mobility = to_score(mobility);
        terms->pawn_structure = pawn_term;
        terms->lines = line;
        terms->development = dev;
    }

    const int attackers[2] = {std::min(pressure[white] / 14, 4), std::min(pressure[black] / 14, 4)};

    bool can_win[2];
    for (int s = 0; s < 2; ++s) {
        const int others = n[s] - pawns[s] - r[s];
        can_win[s] = mating[s] > 1 || pawns[s] > 1 || others > 2;
        if (!can_win[s] && pawns[s] == 0 && others == 2 && nonroyal_types[s]) {
            const int t1 = std::countr_zero(nonroyal_types[s]);
            const u32 rest = nonroyal_types[s] & (nonroyal_types[s] - 1);
            const int t2 = rest ? std::countr_zero(rest) : t1;
            can_win[s] = ps.can_mate_with[t1][t2] != 0;
        }
    }
    // Where a bare royal piece loses, any piece left can win by taking the
    // last ones of the other side: mating material does not decide there.
    if (g->rule_scores.lone_king_score < 0)
        for (int s = 0; s < 2; ++s) can_win[s] = can_win[s] || n[s] > r[s];
    if (!can_win[white] && !can_win[black]) return without_tempo(to_score(b.psq_sum / 16), side);

    // A lone rook pawn whose bishop does not control the promotion square
    // cannot be forced through a bare king that holds it.
    if (b.rule_flags & rule_royal_contact) {
        for (int s = 0; s < 2; ++s) {
            const int o = s ^ 1;
            if (!rook_pawns_only[s] || n[o] != 1 || pawns[s] != 1 || n[s] != 3) continue;
            const S helpers = own[s] & ~all_pawns & ~royal;
            if (!helpers || !(ps.piece_flags[b.square_piece[lowest_square(helpers)]] & flag_pair_bonus)) continue;
            const S promotion = slot<S>(ps.pawn_span[s][lowest_square(all_pawns)]) &
                                slot<S>(ps.promotion_zone[ps.pawn_type[s]]);
            const S squares = helpers | promotion;
            if ((squares & ~geometry.light_squares) && (squares & ~geometry.dark_squares) &&
                (promotion & ((royal & own[o]) | royal_attacks[o]))) {
                material = 0;
                break;
            }
        }
    }

    // Against a bare royal piece: drive it to the edge (to the corner of the
    // bishop's colour) and bring the other royal pieces close.
    if (terms) terms->material = material;

    const int lone = types[white] == 1 ? white : types[black] == 1 ? black : -1;
    if (lone >= 0 && g->rule_scores.lone_king_score == 0 && r[lone] == 1) {
        const int strong = lone ^ 1;
        const int k = lowest_square(own[lone] & royal);
        S bound = 0;
        for (int t = 0; t < ps.type_count; ++t)
            if (ps.piece_flags[t] & flag_pair_bonus) bound |= slot<S>(b.type_set[t]) & own[strong];
        i32 mop = 0;
        for_each_square(royal & ~single_bit<S>(k), [&](int q) { mop -= 8 * chebyshev_distance(q, k); });
        if (bound && !(bound & ~geometry.dark_squares)) {
            mop += 10 * diagonal_distance_table[k];
        } else if (bound && !(bound & ~geometry.light_squares)) {
            const int mirrored = rank_of(k) * board_width + (board_width - 1 - file_of(k));
            mop += 10 * diagonal_distance_table[mirrored];
        }
        mop += centre_distance_table[k];
        const i32 mop_white = strong == white ? mop : -mop;
        i16 s = scale_for_fifty_moves(to_score(material + mop_white), fifty_counter);
        if (s > 0 && !can_win[white]) s = to_score(mop_white);
        if (s < 0 && !can_win[black]) s = to_score(mop_white);
        return without_tempo(s, side);
    }

    i32 king_centre = 0, king_safety = 0;
    if (types[white] <= 3 || types[black] <= 3) {
        king_centre = 2 * sum_over(own[white] & royal, centre_table) - 2 * sum_over(own[black] & royal, centre_table);
    } else {
        for (int s = 0; s < 2; ++s) {
            const int o = s ^ 1;
            const int sign = s == white ? 1 : -1;
            if (r[s] != 1) {
                king_centre += sign * sum_over(own[s] & royal, centre_table);
                continue;
            }
            const int k = lowest_square(own[s] & royal);
            const S ring = zone[s].ring;
            int danger = popcount((nonroyal_attacks[o] | royal_attacks[o]) & ring) +
                         popcount(ring & nonroyal_attacks[o] & ~nonroyal_attacks[s]) +
                         popcount(zone[s].shelter & ~own[s]) + attackers[s] + rank_table[side_square_map[s][k]];
            danger = std::min(danger, 40);
            const i64 weight = potential[o];
            king_safety -= sign * static_cast<i32>(weight * weight * king_safety_table[danger] / 9216);
            king_centre -= sign * centre_table[k];
        }
    }

    // Pieces the opponent attacks: undefended ones, and defended ones that
    // a cheaper piece attacks.
    i32 hanging = 0;
    for (int s = 0; s < 2; ++s) {
        const int o = s ^ 1;
        i32 loss = 0;
        const S attacked = own[s] & nonroyal_attacks[o];
        for_each_square(attacked & ~nonroyal_attacks[s], [&](int q) { loss += ps.piece_value[b.square_piece[q]] / 8; });
        if (const S defended = attacked & nonroyal_attacks[s])
            for (u32 present = present_types[o]; present; present &= present - 1) {
                const int u = std::countr_zero(present);
                for_each_square(defended & type_attacks[u][o], [&](int q) {
                    const i32 difference = ps.piece_value[b.square_piece[q]] - ps.piece_value[u];
                    if (difference > 0) loss += difference / 8;
                });
            }
        hanging += s == white ? -loss : loss;
    }

    if (terms) {
        terms->king_centre = king_centre;
        terms->king_safety = king_safety;
        terms->hanging = hanging;
    }

    i32 s = to_score(material + pawn_term + line + dev + hanging + king_safety +
                     (king_centre + b.psq_sum + to_score(mobility)) / 4);

    const int pawns_total = pawns[white] + pawns[black];
    const int pieces = n[white] + n[black] - pawns_total;
    // With few pieces left the side ahead in material wants pawns kept and
    // pieces traded. Level material favours neither side.
    if (pieces <= 5 && material != 0)
        s += material > 0 ? 4 * pawns_total - 2 * pieces : 2 * pieces - 4 * pawns_total;
    if (pawns[white] <= 4) s += 5 * (pawns[white] - 5) - (pawns[white] == 0 ? 5 : 0);
    if (pawns[black] <= 4) s += 5 * (5 - pawns[black]) + (pawns[black] == 0 ? 5 : 0);
    s = to_score(s);

    // Material that cannot be turned into a win counts for less, or not at all.
    const i32 placement = king_centre + b.psq_sum;
    if (s > 0) {
        if (pawns_total == 0 && types[black] > 1 && mating[white] <= 1) s /= 2;
        if (s != 0 && !can_win[white]) s = to_score(placement / 16);
    } else if (s < 0) {
        if (pawns_total == 0 && types[white] > 1 && mating[black] <= 1) s /= 2;
        if (s < 0 && !can_win[black]) s = to_score(placement / 16);
    }

    if (!terms) store_eval_cache_entry(g->eval_cache, b.position_key, s);
    return with_tempo(scale_for_fifty_moves(to_score(s), fifty_counter), side);
}

}  // namespace

i16 evaluate_position(game* g, int side, i32 alpha, i32 beta) {
    return g->board.large_board ? evaluate_layout<large_bitboard>(g, side & 1, alpha, beta, nullptr)
                                : evaluate_layout<bitboard>(g, side & 1, alpha, beta, nullptr);
}

evaluation_terms evaluate_position_terms(game* g) {
    evaluation_terms terms{};
    terms.score = g->board.large_board ? evaluate_layout<large_bitboard>(g, white, 0, 0, &terms)
                                       : evaluate_layout<bitboard>(g, white, 0, 0, &terms);
    return terms;
}

}  // namespace vexlar
