/*
 * Resolves captures, promotions and checks below the main search until the position is calm enough
 * for a static score. Each node evaluates itself if not in check, scores its moves by expected
 * material gain, then makes, searches and unmakes them in descending order. Nodes communicate
 * through the game record: the check history feeds the mate test, and the per-ply line tables
 * carry the best line upwards. An abort returns 0 through all levels, so a caller must look at
 * abort_search before using a score.
 */
#include "search/quiescence.h"

#include "board/check.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "search/evaluate.h"
#include "search/hash.h"
#include "search/ordering.h"
#include "search/search_state.h"
#include "search/see.h"

namespace vexlar {

namespace {

// Where the side was not in check the quiescence search tried captures
// only, so a quiet move may have avoided this check: a side without an
// evasion is mated only when it was in check at each of its earlier turns
// of the sequence.
bool checked_throughout(const game* g, i32 depth) {
    // Steps of two visit the same side's turns: at depth -4 it looks two and four plies back, the
    // latter being the node at depth 0.
    for (i32 back = 2; back <= -depth; back += 2)
        if (!g->in_check_history[g->ply_count - static_cast<u64>(back)]) return false;
    return true;
}

}  // namespace

template <class S>
i32 search_quiescence_layout(game* g, i32 alpha, i32 beta, i32 depth, i32 ply) {
    // Reset before any early return, so that the parent finds an empty line here and not one left
    // by a sibling.
    g->pv_quiescence_length[ply + 1] = -depth;
    g->pv_length[ply + 1] = ply;
    g->pv_hash_cut[ply + 1] = 0;
    if (node_limit_reached(g) || poll_search_stop(g)) return 0;

    board& b = g->board;
    const int side = b.side_to_move;
    const bool in_check = is_side_to_move_in_check<S>(g);
    g->in_check_history[g->ply_count] = in_check;

    i32 best = alpha;
    // A side in check may not stand pat, since it has to answer the check; only the ply limit
    // forces an evaluation there.
    if (!in_check || ply >= deepest_search_ply) {
        const i32 stand = evaluate_position(g, side, alpha, beta);
        ++nodes_visited;
        if (ply >= deepest_search_ply) return stand;
        best = stand;
        if (stand > alpha) {
            if (stand >= beta || depth < -20) return stand;
            // From here on the static score is the floor that a capture has to beat.
            alpha = stand;
        } else if (stand < alpha - 500) {
            return stand;
        }
    }

    move_list list;
    list.count = 0;
    if (in_check) {
        // The flag is raised only for the generation and put back afterwards.
        const u8 board_flag = b.in_check;
        b.in_check = 1;
        generate_moves(list, b, side);
        b.in_check = board_flag;
        if (list.count == 0) return alpha;
    } else {
        generate_tactical_moves(list, b, side);
        if (list.count == 0) return best;
    }

    i32 scores[move_list_capacity];
    i32 largest = -16000, gain = 0;
    for (int i = 0; i < list.count; ++i) {
        const move m = list.moves[i];
        i32 s;
        if (is_capture(m)) {
            s = evaluate_static_exchange(b, m);
            if (s > gain) gain = s;
        } else if (is_promotion(m)) {
            s = b.pieces->piece_value[element_type(first_drop(m))] -
                b.pieces->piece_value[element_type(move_element_at(m, 0))];
            if (s > gain) gain = s;
        } else {
            // Below zero, so quiet moves sort after even exchanges; in check they are still
            // searched, as the cut at negative scores does not apply.
            s = -100;
        }
        scores[i] = s;
        if (s > largest) largest = s;
    }
    if (!in_check) {
        // Unless some move gains material, none is searched. Once one does, even exchanges scoring
        // 0 are searched as well.
        if (largest <= 0) return best;
        if (best + gain + 500 < alpha) return best + gain + 500;
    }
    score_order order(scores, list.count);

    int not_illegal = list.count;
    for (int k = 0; k < list.count; ++k) {
        const int i = order.next();
        // The rest scores lower still.
        if (scores[i] < 0 && !in_check) break;
        const move m = list.moves[i];
        make_move_layout<S>(g, m);
        prefetch_eval_cache_bucket(g->eval_cache, b.position_key);
        // Legality is tested only after the move is made. The count matters only in check, where
        // no move is skipped, so zero means that every evasion failed.
        if (royals_attacked<S>(b, side)) {
            unmake_move_layout<S>(g);
            --not_illegal;
            continue;
        }
        // The child tests the node limit by equality on entry, so this counter must rise by
        // exactly one before each call.
        ++moves_searched;
        const i32 window = k == 0 ? beta : alpha + 1;
        const i32 score = -search_quiescence_layout<S>(g, -window, -alpha, depth - 1, ply + 1);
        unmake_move_layout<S>(g);
        if (abort_search) return 0;
        if (score <= best) continue;
        // Fail-soft: a score between best and alpha improves the returned bound but leaves the
        // line alone.
        if (score <= alpha) {
            best = score;
            continue;
        }
        if (score < window) {
            // Set before the takeover, which overwrites it only if the child has a line of its
            // own. At depth -2 this move alone gives 3.
            g->pv_quiescence_length[ply + 1] = 1 - depth;
            take_over_child_line(g, ply, m);
            alpha = best = score;
            continue;
        }
        ++branches_pruned;
        return score;
    }

    if (not_illegal > 0 || !in_check) return best;
    // An even distance means the side that opened the quiescence search, provided turns alternate.
    // A rule score of -16000 at ply 6 becomes -15994, so a later mate costs less.
    if ((-depth) % 2 == 0 && checked_throughout(g, depth))
        return adjust_score_for_ply(g->rule_scores.checkmate_score, ply);
    // Mate is not proven, and best still equals alpha because no evasion was scored.
    return best;
}

// The header only declares the template, so both layouts are instantiated here for other callers
// to link against.
template i32 search_quiescence_layout<bitboard>(game*, i32, i32, i32, i32);
template i32 search_quiescence_layout<large_bitboard>(game*, i32, i32, i32, i32);

i32 search_quiescence(game* g, i32 alpha, i32 beta, i32 depth, i32 ply) {
    return g->board.large_board ? search_quiescence_layout<large_bitboard>(g, alpha, beta, depth, ply)
                                : search_quiescence_layout<bitboard>(g, alpha, beta, depth, ply);
}

}  // namespace vexlar
