/*
 * Decides whether a game has ended and how, by combining a repetition walk through the move
 * history with the flag, lone-king and check tests. The queries share the game record and take the
 * side to move from its board; the flag and lone-king tests are templates instantiated for both
 * bitboard layouts. is_game_over tells that play has stopped, after which is_draw_at_game_end and
 * then has_black_won give the result. A query that tries moves takes each one back before it
 * returns.
 */
#include "search/game_end.h"

#include "board/check.h"
#include "board/make_move.h"
#include "board/movegen.h"

namespace vexlar {

namespace {

// A move before which no earlier position can recur.
bool ends_repetition_walk(move m) {
    if (m & move_irreversible) return true;
    const int pickups = pickup_count(m), drops = drop_count(m);
    if (pickups == 2 && drops == 1) return true;
    // One arriving piece whose type matches no picked-up piece is a promotion, which cannot be
    // reversed. The shift reaches the type bits of the element just after the pick-ups: 5 + 12 =
    // 17 for a single pick-up.
    if (pickups >= 1 && drops <= 1) {
        // With two pick-ups and no drop the element after them is the
        // holdings element, whose low bits are compared like a type.
        const int arriving = static_cast<int>((m >> (5 + 12 * pickups)) & 15);
        if (arriving != element_type(move_element_at(m, 0)) &&
            (pickups < 2 || arriving != element_type(move_element_at(m, 1))))
            return true;
    }
    // Moves without a pick-up and moves with two drops skip the type test, so only the
    // irreversible flag can end the walk at them.
    return false;
}

// Also true for a side with no pieces, whose masked set is empty.
template <class S>
bool only_royals(const board& b, int side) {
    return (slot<S>(b.side_set[side]) & ~slot<S>(b.royal_set)) == 0;
}

// Returns -1 when the rule decides nothing, 0 for a draw, and 1 - score when the opponent of side
// has only royal pieces left.
template <class S>
int lone_king_rule(const game* g, int side) {
    const board& b = g->board;
    const int o = side ^ 1;
    const int score = g->rule_scores.lone_king_score;
    const bool all_royal = only_royals<S>(b, 0) && only_royals<S>(b, 1);
    if constexpr (is_large_v<S>) {
        if (all_royal) return 0;
        if (score == 0) return -1;
    } else {
        if (all_royal && popcount(slot<S>(b.side_set[0])) <= 1 && popcount(slot<S>(b.side_set[1])) <= 1) return 0;
        // Past this line the score is negative, so 1 - score is at least 2 and cannot be mistaken
        // for 0 or -1: a score of -5 gives 6.
        if (score >= 0) return -1;
    }
    return only_royals<S>(b, o) ? 1 - score : -1;
}

template <class S>
bool captured_flag(const game* g, int side) {
    const u32 rules = g->board.rule_flags;
    if (!(rules & (rule_captureanyflag | rule_captureallflags))) return false;
    const S flags = slot<S>(g->flag_squares[side]);
    // With no flag squares the all-flags comparison below would be 0 == 0 and report a capture.
    if (!flags) return false;
    const S occupied = flags & slot<S>(g->board.side_set[side]);
    // With both rules set the any-flag rule prevails: one occupied square out of two is then
    // enough.
    return (rules & rule_captureanyflag) ? occupied != 0 : occupied == flags;
}

// Keys with equal low 16 bits share a counter, so it only spares the walk in most positions; the
// walk confirms with full keys.
bool position_repeats(const game* g) {
    return g->repetition_counts[g->board.position_key & 0xFFFF] > 1 && count_repetitions(g) > 0;
}

bool flag_rule_on(const game* g) {
    return g->board.rule_flags & (rule_captureanyflag | rule_captureallflags);
}

}  // namespace

int count_repetitions(const game* g) {
    int count = 0;
    const u64 key = g->board.position_key;
    for (u64 i = g->ply_count; i-- > 0;) {
        const move m = g->move_history[i];
        // Tested before the key of the same index, so the position an irreversible move was played
        // from is not compared.
        if (ends_repetition_walk(m)) break;
        if (g->key_history[i] == key) ++count;
    }
    return count;
}

int evaluate_lone_king_rule(const game* g, int side) {
    return g->large_board_copy ? lone_king_rule<large_bitboard>(g, side) : lone_king_rule<bitboard>(g, side);
}

// Counts types, not pieces: a king and two rooks give 2.
int count_piece_types(const board& b, int side) {
    int count = 0;
    for (int t = 0; t < b.pieces->type_count; ++t) {
        if (b.large_board) count += (b.side_set[side].large & b.type_set[t].large) != 0;
        else count += (b.side_set[side].small & b.type_set[t].small) != 0;
    }
    return count;
}

bool has_captured_flag(const game* g, int side) {
    return g->large_board_copy ? captured_flag<large_bitboard>(g, side) : captured_flag<bitboard>(g, side);
}

// Meant for a finished game: whatever the earlier tests leave open counts as a stalemate unless
// the side to move is in check, so an ordinary quiet position also returns true.
bool is_draw_at_game_end(game* g) {
    const int side = g->board.side_to_move;
    if (g->halfmove_history[g->ply_count] > 100) return true;
    if (position_repeats(g)) return true;
    if (flag_rule_on(g) && has_captured_flag(g, side ^ 1)) return g->rule_scores.flag_score == 0;
    const int lone = evaluate_lone_king_rule(g, side);
    if (lone != -1) return lone == 0;
    return !is_in_check(g, side);
}

// Does not look for draws, so false alone does not mean that white won.
bool has_black_won(game* g) {
    const int side = g->board.side_to_move;
    const int lone = evaluate_lone_king_rule(g, side);
    if (lone != 0 && lone != -1) {
        return g->large_board_copy ? only_royals<large_bitboard>(g->board, 0) : only_royals<bitboard>(g->board, 0);
    }
    if (flag_rule_on(g)) {
        if (has_captured_flag(g, 0)) return false;
        if (has_captured_flag(g, 1)) return true;
    }
    return is_in_check(g, 0);
}

bool is_checkmate(game* g) {
    const int side = g->board.side_to_move;
    if (!is_in_check(g, side)) return false;
    move_list list;
    g->board.in_check = 1;
    generate_moves(list, g->board, side);
    g->board.in_check = 0;
    // The generated moves may leave a royal piece attacked, so each is made and tested; the first
    // one that escapes disproves mate. An empty list is mate.
    for (int i = 0; i < list.count; ++i) {
        make_move(g, list.moves[i]);
        const bool still_attacked = is_in_check(g, side);
        unmake_move(g);
        if (!still_attacked) return false;
    }
    return true;
}

bool is_game_over(game* g) {
    const int side = g->board.side_to_move;
    if (g->halfmove_history[g->ply_count] > 100) return true;
    if (position_repeats(g)) return true;
    if (flag_rule_on(g) && has_captured_flag(g, side ^ 1)) return true;
    if (evaluate_lone_king_rule(g, side) != -1) return true;
    // A side that is not in check and has no move yields false here; has_legal_move detects that
    // case.
    return is_checkmate(g);
}

bool has_few_piece_types(game* g) { return count_piece_types(g->board, g->board.side_to_move) < 4; }

bool has_legal_move(game* g) {
    move_list list;
    generate_legal_moves(list, g->board);
    return list.count > 0;
}

bool has_lost_without_moves(game* g) {
    const int side = g->board.side_to_move;
    const rule_scores& rules = g->rule_scores;
    // Settled first, so that a side without pieces is judged by its own score and not by the
    // stalemate rule.
    if (count_piece_types(g->board, side) == 0) return rules.no_pieces_score != 0;
    if (rules.stalemate_score != 0) return true;
    return is_in_check(g, side);
}

}  // namespace vexlar
