/*
 * Searches one position recursively, with scores seen from the side to move and negated on the way
 * back. A node first tries to finish without moves: draws, rule wins, depth limits and the hash
 * table. Then come a null move, generation and the move loop, which opens with the full window and
 * goes on with null windows and re-searches. Once abort_search is set, values are meaningless:
 * callers take back their move and return before storing anything. Mate scores count plies from
 * the root in the tree, but from the node in the hash table.
 */
#include "search/alpha_beta.h"

#include <algorithm>
#include <cstdlib>

#include "board/check.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "search/evaluate.h"
#include "search/game_end.h"
#include "search/hash.h"
#include "search/ordering.h"
#include "search/quiescence.h"
#include "search/search_state.h"

namespace vexlar {

namespace {

// Whether the side has pieces of at least four types: with fewer, zugzwang
// is too likely for a null move to be trusted.
template <class S>
bool has_four_piece_types(const board& b, int side) {
    const S own = slot<S>(b.side_set[side]);
    int count = 0;
    for (int t = 0; t < b.pieces->type_count; ++t)
        if ((own & slot<S>(b.type_set[t])) && ++count >= 4) return true;
    return false;
}

inline bool was_in_check_lately(const game* g) {
    const u64 p = g->ply_count;
    return g->in_check_history[p] || (p > 0 && g->in_check_history[p - 1]);
}

}  // namespace

template <class S>
i32 search_alpha_beta_layout(game* g, i32 alpha, i32 beta, i32 depth, i32 ply) {
    board& b = g->board;
    const int side = b.side_to_move, opponent = side ^ 1;
    const rule_scores& rules = g->rule_scores;

    // Empties this node's line before any return, so that the parent cannot pick up one left by a
    // sibling.
    g->pv_length[ply + 1] = ply;
    g->pv_hash_cut[ply + 1] = 0;
    if (node_limit_reached(g)) return 0;

    const u8 fifty = g->halfmove_history[g->ply_count];
    if (fifty > 100) return 0;
    bool repeated = false;
    // Many positions share the low 16 bits of the key, so a count above 1 is a mere hint that
    // count_repetitions confirms.
    if (g->repetition_counts[b.position_key & 0xFFFF] > 1 && count_repetitions(g) > 0) {
        if (rules.repetition_score == 0) return 0;
        // A nonzero score is held back until the check state is known; in check, the search goes
        // on.
        repeated = true;
    }
    // A win by the lone-king rule counts down with the distance, as a mate
    // does for the mating side: counted up it would lie beyond the range the
    // root accepts, and a later win would look better than an earlier one.
    const int lone_king = evaluate_lone_king_rule(g, side);
    if (lone_king != -1) return lone_king > mate_score ? lone_king - ply : adjust_score_for_ply(lone_king, ply);
    if (poll_search_stop(g)) return 0;
    // Check extensions can keep depth from shrinking, so ply needs a limit of its own.
    if (ply >= deepest_search_ply) return search_quiescence_layout<S>(g, alpha, beta, 0, ply);

    const bool pv_node = alpha + 1 < beta;
    i32 low = alpha, high = beta;
    if (!pv_node) {
        // Mate distance: at ply 10 no score can beat 15989, and a line already as good as that
        // needs no search here.
        high = std::min(beta, 15999 - ply);
        if (alpha >= high) return high;
        low = std::max(alpha, ply - 16000);
        if (low >= high) return low;
    }

    if ((b.rule_flags & (rule_captureanyflag | rule_captureallflags)) && has_captured_flag(g, opponent))
        return adjust_score_for_ply(rules.flag_score, ply);

    move hash_move = 0;
    bool null_vetoed = false;
    if (const transposition_entry* entry = probe_transposition_table(g->transposition_table, b.position_key)) {
        ++tt_hits;
        i32 s = entry->score;
        // Table scores count mates from the stored node, so at ply 4 a win loses 4 points and a
        // loss gains 4.
        if (s > mate_bound) s -= ply;
        else if (s < -mate_bound) s += ply;
        hash_move = entry->best_move;
        if (entry->depth > depth && fifty <= 79) {
            if (entry->bound == bound_exact) {
                if (hash_move) {
                    g->pv_table[ply + 1][ply + 1] = hash_move;
                    g->pv_length[ply + 1] = ply + 2;
                }
                g->pv_hash_cut[ply + 1] = 1;
                return s;
            }
            if ((entry->bound == bound_upper && s <= low) || (entry->bound == bound_lower && s >= high)) {
                g->pv_hash_cut[ply + 1] = 1;
                return s;
            }
        } else {
            if (entry->depth > 3 && depth <= 3 && (entry->bound == bound_exact || entry->bound == bound_lower) &&
                s < high)
                null_vetoed = true;
            if (entry->bound == bound_upper) hash_move = 0;
        }
    }

    const bool in_check = is_side_to_move_in_check<S>(g);
    g->in_check_history[g->ply_count] = in_check;
    // At depth 0 a check still gets one full ply of search instead of quiescence.
    if (in_check) ++depth;
    else if (repeated) return rules.repetition_score;

    if (depth <= 0) return search_quiescence_layout<S>(g, low, high, 0, ply);

    ++nodes_visited;
    const i32 estimate = b.material[side] - b.material[opponent] + (side == 0 ? b.psq_sum : -b.psq_sum);

    if (depth > 4 && !hash_move) {
        // Cleared first, since the shallower search at this same ply may return without setting a
        // move. Depth 8 runs at 5, which without a hash move runs at 3 in turn.
        g->best_move_at_ply[ply] = 0;
        search_alpha_beta_layout<S>(g, alpha, beta, depth / 2 + 1, ply);
        if (abort_search) return 0;
        hash_move = g->best_move_at_ply[ply];
    }

    const move previous_move = g->ply_count ? g->move_history[g->ply_count - 1] : 0;

    bool mate_threat = false;
    // A nonzero previous_move proves that ply_count is at least 1, so the index ply_count - 1 is
    // valid.
    if (!null_vetoed && !pv_node && previous_move && !g->in_check_history[g->ply_count] &&
        !g->in_check_history[g->ply_count - 1] && std::abs(high) <= mate_bound && has_four_piece_types<S>(b, side)) {
        const int reduction = depth >= 6 ? 4 : 3;
        make_move_layout<S>(g, 0);
        // The window is one point wide at high: passing need only show that high is reached. Depth
        // 6 and depth 5 both leave 2.
        const i32 v = -search_alpha_beta_layout<S>(g, -high, 1 - high, depth - reduction, ply + 1);
        unmake_move_layout<S>(g);
        if (abort_search) return 0;
        if (v >= high && std::abs(v) <= mate_bound) {
            store_transposition_entry(g->transposition_table, b.position_key, static_cast<i16>(depth), v, bound_lower,
                                      0);
            return v;
        }
        const move reply = g->best_move_at_ply[ply + 1];
        if (!is_capture(reply)) g->threat_moves[ply + 1] = reply;
        if (std::abs(v) > mate_bound && depth <= 5) {
            mate_threat = true;
            if (v >= mate_bound) g->mate_killers[ply + 1] = reply;
        }
    }

    move_list list;
    list.count = 0;
    // The flag narrows the generation to evasions; the board keeps its own.
    const u8 board_flag = b.in_check;
    b.in_check = in_check;
    generate_moves(list, b, side);
    // Moves that surely keep the royal pieces unattacked skip the check test.
    const legality_shortcut<S> shortcut =
        make_legality_shortcut<S>(b, side, !in_check && discoveries_only_along_lines(*b.pieces));
    b.in_check = board_flag;
    if (list.count == 0) {
        if (in_check) return adjust_score_for_ply(rules.checkmate_score, ply);
        if (count_piece_types(b, side) == 0) return adjust_score_for_ply(rules.no_pieces_score, ply);
        return adjust_score_for_ply(rules.stalemate_score, ply);
    }

    i32 scores[move_list_capacity];
    score_moves(g, list, ply, hash_move, previous_move, scores);
    score_order order(scores, list.count);

    i32 best = -mate_score;
    move best_move = hash_move;
    u8 bound = bound_upper;
    int legal = 0;
    const int extension = mate_threat ? 1 : 0;
    const bool checked_lately = was_in_check_lately(g);

    for (int i = 0; i < list.count; ++i) {
        const int index = order.next();
        const move m = list.moves[index];
        const i32 score = scores[index];
        // Later moves need only be shown not to beat low, so their window is (low, low + 1).
        const i32 child_alpha = i == 0 ? -high : -(low + 1);
        const i32 child_beta = -low;

        int adjust;
        const auto history_gated = [&] {
            if (is_capture(m) || checked_lately || estimate > low + 24) return 0;
            i32& h = g->history_scores[element_type(move_element_at(m, 0))][side][move_to_square(m)];
            // Raising the score to 50 means the same piece type and target square are not reduced
            // again while it stays there.
            if (h <= 49) {
                h = 50;
                return -1;
            }
            return 0;
        };
        // legal still counts just the earlier moves here, so the first legal one is searched at
        // full depth, or one ply deeper against a mate threat.
        if (legal == 0) adjust = extension;
        else if (score > good_move_score) adjust = 0;
        else if (mate_threat) adjust = depth == 1 ? 0 : history_gated();
        else if (previous_move && depth > 2) adjust = (is_capture(m) || is_promotion(m) || checked_lately) ? -1 : -2;
        else adjust = depth == 1 ? 0 : history_gated();

        make_move_layout<S>(g, m);
        prefetch_transposition_bucket(g->transposition_table, b.position_key);
        // Generated moves may leave a royal piece attacked, which shows once the move is made;
        // such a move is undone and not counted in legal.
        if (!move_surely_legal(shortcut, m) && royals_attacked<S>(b, side)) {
            unmake_move_layout<S>(g);
            continue;
        }
        prefetch_eval_cache_bucket(g->eval_cache, b.position_key);
        ++legal;
        ++moves_searched;
        i32 v = -search_alpha_beta_layout<S>(g, child_alpha, child_beta, depth - 1 + adjust, ply + 1);
        if (v > low && adjust < 0) v = -search_alpha_beta_layout<S>(g, child_alpha, child_beta, depth - 1, ply + 1);
        // With low 20 and high 50, a later move scoring 30 has only shown that it beats 20, so it
        // is searched again with the open window. In a null-window node nothing fits between the
        // bounds.
        if (low < v && v < high && i > 0) v = -search_alpha_beta_layout<S>(g, -high, -low, depth - 1, ply + 1);
        unmake_move_layout<S>(g);
        if (abort_search) return 0;

        record_move_result(g, m, v, low, high, ply, in_check, previous_move, score);
        if (v <= low) {
            // Keeps the highest score among the failing moves, so the bound returned may be
            // tighter than low.
            if (v > best) {
                best = v;
                best_move = m;
            }
            continue;
        }
        best = v;
        best_move = m;
        take_over_child_line(g, ply, m);
        if (v < high) {
            low = v;
            bound = bound_exact;
            continue;
        }
        ++branches_pruned;
        bound = bound_lower;
        break;
    }

    if (legal == 0) {
        // Moves were generated but none was legal; this result is not put in the hash table.
        g->best_move_at_ply[ply] = 0;
        return adjust_score_for_ply(in_check ? rules.checkmate_score : rules.stalemate_score, ply);
    }
    // When no move beat low, the scores are just upper limits and do not tell which move is best.
    if (bound == bound_upper) best_move = 0;
    g->best_move_at_ply[ply] = best_move;
    if (abort_search) return best;
    // Reverses the conversion made at the probe: a win found at ply 4 gains 4 points.
    const i32 stored = best > mate_bound ? best + ply : best < -mate_bound ? best - ply : best;
    store_transposition_entry(g->transposition_table, b.position_key, static_cast<i16>(depth), stored, bound,
                              best_move);
    return best;
}

// The template body is in this source file, so both layouts are instantiated here for callers
// elsewhere to link.
template i32 search_alpha_beta_layout<bitboard>(game*, i32, i32, i32, i32);
template i32 search_alpha_beta_layout<large_bitboard>(game*, i32, i32, i32, i32);

i32 search_alpha_beta(game* g, i32 alpha, i32 beta, i32 depth, i32 ply) {
    return g->board.large_board ? search_alpha_beta_layout<large_bitboard>(g, alpha, beta, depth, ply)
                                : search_alpha_beta_layout<bitboard>(g, alpha, beta, depth, ply);
}

}  // namespace vexlar
