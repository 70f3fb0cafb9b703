/*
 * Finds a move for the side to move, plays it on the game unless analysing, and keeps the expected
 * reply for pondering. search_and_play_move first rules out finished games, then scores each
 * generated move with a shallow search, sorts them, and searches the legal ones one ply deeper per
 * iteration through search_alpha_beta. Windows start narrow around the best score so far and widen
 * when a result falls outside. The main line lives in column 0 of pv_table, is copied up from
 * column 1, and is extended from and written back to the transposition table. Counters and the
 * abort flag are globals shared with the search, so they are reset before a search begins.
 */
#include "search/driver.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/check.h"
#include "board/geometry.h"
#include "board/make_move.h"
#include "board/move_text.h"
#include "board/movegen.h"
#include "board/zobrist.h"
#include "search/alpha_beta.h"
#include "search/game_end.h"
#include "search/hash.h"
#include "search/ordering.h"
#include "search/search_state.h"
#include "search/see.h"
#include "search/time_control.h"

namespace vexlar {

// Cleared at the start of a search and tested after each root call. Once it is set, the value just
// returned has no meaning and must be dropped.
u8 abort_search = 0;
u64 nodes_visited = 0;
// Besides feeding the output, the growth of this counter across one root move becomes that move's
// sort key for the next iteration.
u64 moves_searched = 0;
i32 tt_hits = 0;
i32 branches_pruned = 0;
u8 decisive_result = 0;
const i32* root_sort_keys = nullptr;

// A negative result puts a first, so larger keys come first: with keys 7 for a and 3 for b the
// result is 0 - 1 = -1. The arguments point to move indices, not to the keys.
int compare_root_moves(const void* a, const void* b) {
    // Compared, not subtracted: node counts near the top of the range would
    // overflow a difference.
    const i32 ka = root_sort_keys[*static_cast<const i32*>(a)];
    const i32 kb = root_sort_keys[*static_cast<const i32*>(b)];
    return (kb > ka) - (kb < ka);
}

namespace {

// Both markers lie below -16000, the lowest score accepted from the search, so they cannot be
// mistaken for a real result. They differ from each other because can_bare_the_other_side
// recognises illegal moves by an exact match.
constexpr i32 illegal_root_score = -16600;
constexpr i32 rejected_root_score = -16500;

// Repetition counts of the positions along the main line, for the line's
// extension from the table; a scratch copy so the game's stay untouched.
u8 line_repetitions[65536];

std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string format_text(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // vsnprintf returns the length the full text would have had, so a 600-character text is cut to
    // the 511 that fit before the terminator. A negative return, an encoding error, gives an empty
    // string.
    return std::string(buffer, n < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buffer - 1));
}

// The moves of the main line, numbered as in the thinking line.
std::string main_line_text(const game* g) {
    std::string text;
    const int parity = g->board.side_to_move;
    if (parity) text += format_text("   %d. ... ", static_cast<int>(g->ply_count / 2 + 1));
    char san[256];
    for (int r = 0; r < g->pv_length[0]; ++r) {
        // Adding parity keeps the count right when the line starts with the second side: at ply
        // count 7 the header prints 4, and the move at r = 1 gets (7 + 1 + 1) / 2 + 1 = 5.
        if ((parity + r) % 2 == 0) text += format_text("%d. ", static_cast<int>((g->ply_count + parity + r) / 2 + 1));
        text += format_text("%-6s ", format_move_san(nullptr, g->pv_table[r][0], san));
    }
    return text;
}

std::string principal_variation_text(const game* g) {
    return "   " + main_line_text(g);
}

// The root move list and what the iterations learn about each move.
struct root_moves {
    // The arrays below run parallel to this list and are indexed by a move's place in it. The list
    // itself is not reordered.
    move_list list;
    i32 sort_score[move_list_capacity];
    // The latest score of the move without ordering bonuses, or one of the two marker scores.
    i32 result[move_list_capacity];
    i32 node_count[move_list_capacity];
    bool gives_check[move_list_capacity];
    // A permutation of move indices, and the only array that sorting changes. Position k in it is
    // the search order, order[k] the index for the other arrays.
    i32 order[move_list_capacity];
    int legal;
};

// The comparison takes just two indices, so the keys reach it through the global root_sort_keys.
// Keys are indexed by move, not by position in the order. The sort is stable, so moves with equal
// keys keep the order of the previous iteration.
void sort_root_moves(root_moves& root, const i32* keys) {
    root_sort_keys = keys;
    std::stable_sort(root.order, root.order + root.list.count, [](i32 a, i32 b) {
        return compare_root_moves(&a, &b) < 0;
    });
}

// Counts beyond the range stick at 2147483647. A plain cast of 3000000000 would turn negative and
// sort a heavily searched move behind moves with no nodes at all.
i32 saturate_i32(u64 n) { return n > 2147483647u ? 2147483647 : static_cast<i32>(n); }

// Makes each generated move, drops those that leave the mover in check, and scores the rest with a
// depth 0 search. The bare score goes to result, where it can seed the first window, while the
// bonuses go only to sort_score. The board is back at the root after each move.
void score_root_moves(game* g, root_moves& root, const transposition_entry* root_entry) {
    board& b = g->board;
    const int side = b.side_to_move;
    const piece_set& ps = g->piece_set;
    const bool opening = g->ply_count <= 9;
    root.legal = root.list.count;
    for (int i = 0; i < root.list.count; ++i) {
        const move m = root.list.moves[i];
        root.order[i] = i;
        root.gives_check[i] = false;
        make_move(g, m);
        if (is_in_check(g, side)) {
            unmake_move(g);
            // The negative node count matters later: legal moves count from 0 upwards, so illegal
            // ones stay behind them when iterations sort by nodes, and the first root.legal places
            // hold only legal moves.
            root.sort_score[i] = root.node_count[i] = illegal_root_score;
            root.result[i] = illegal_root_score;
            --root.legal;
            continue;
        }
        root.gives_check[i] = is_in_check(g, side ^ 1);
        const i32 v = -search_alpha_beta(g, -16000, 16000, 0, 0);
        unmake_move(g);
        root.node_count[i] = 0;
        i32& sort = root.sort_score[i];
        sort = root.result[i] = v;
        // The table's move is lifted by 16000 to lead the order: a stored score of 35 gives the
        // key 16035. Its result becomes the stored score, which then centres the first window, and
        // the other bonuses are skipped.
        if (root_entry && m == root_entry->best_move) {
            root.result[i] = root_entry->score;
            sort = root_entry->score + 16000;
            continue;
        }
        if (is_promotion(m)) {
            // With a shallow score of 20 and a promoted piece worth 900, the key is 20 + 900 +
            // 1050 = 1970.
            sort += ps.piece_value[element_type(first_drop(m))] + 1050;
            continue;
        }
        if (is_castling_shape(m)) {
            sort += 1000;
            continue;
        }
        const move_element mover = move_element_at(m, 0);
        const int t = element_type(mover), from = element_square(mover), to = move_to_square(m);
        if (opening) {
            if (t == ps.pawn_type[side]) {
                const int w = board_width / 2, file = file_of(from), rank = rank_of(from);
                // Pawns on these two files take this branch whether or not the step is long enough
                // for the bonus, so they also escape the deduction below.
                if (file == w || file == w + 1) {
                    if (std::abs(rank - rank_of(to)) > 2) sort += 500;
                } else if (rank == 1 || rank == board_height - 2) {
                    sort -= 100;
                }
            } else if (!(ps.piece_flags[t] & flag_royal)) {
                // Discourages early moves of pieces with a large king attack weight: a weight of
                // 10 costs 200, a weight of 8 nothing.
                if (ps.king_attack_weight[t] > 8) sort -= 20 * ps.king_attack_weight[t];
                // The move has been unmade by now, so the set describes the root position and
                // tells whether the piece had moved before. The set is read through the type that
                // matches the board layout.
                const bool unmoved = b.large_board ? has_bit(slot<large_bitboard>(b.unmoved_set), from)
                                                   : has_bit(slot<bitboard>(b.unmoved_set), from);
                const bool edge = b.large_board ? has_bit(edge_128, from) : has_bit(edge_64, from);
                if (unmoved && !edge) sort += 200;
            }
        }
        if (is_capture(m)) sort += evaluate_static_exchange(b, m) + 950;
        sort += 4 * (piece_square_value(t, side, to) - piece_square_value(t, side, from));
        // Adds 0 to 511 at random to the order of ordinary moves during the first ten plies. Only
        // the sort key varies; the score in result is unaffected.
        if (opening) sort += static_cast<i32>(next_random_u32() & 511);
    }
}

// Tries the legal moves one by one and stops at the first after which the lone king rule yields 0
// for the mover. It depends on score_root_moves having marked the illegal moves, and takes each
// move back before returning.
bool can_bare_the_other_side(game* g, const root_moves& root) {
    const int side = g->board.side_to_move;
    for (int i = 0; i < root.list.count; ++i) {
        if (root.result[i] == illegal_root_score) continue;
        make_move(g, root.list.moves[i]);
        const bool bare = evaluate_lone_king_rule(g, side) == 0;
        unmake_move(g);
        if (bare) return true;
    }
    return false;
}

// Whether the game is over before the search; decisive_result tells how.
bool game_over_at_root(game* g, const root_moves& root) {
    const int side = g->board.side_to_move;
    const rule_scores& rules = g->rule_scores;
    if (root.legal == 0) {
        decisive_result = has_lost_without_moves(g);
        return true;
    }
    if (has_captured_flag(g, side) || has_captured_flag(g, side ^ 1)) {
        decisive_result = rules.flag_score != 0;
        return true;
    }
    const int r = evaluate_lone_king_rule(g, side ^ 1);
    // A value of -1 means the rule does not end the game, 0 ends it without a winner, and other
    // values end it decisively.
    if (r != -1) {
        // Just left with its royal pieces alone, the side still has its move,
        // as in the search: taking the last piece of the other side draws.
        if (r != 0 && can_bare_the_other_side(g, root)) return false;
        decisive_result = r != 0;
        return true;
    }
    return false;
}

// Follows the main line with exact table entries as far as they reach,
// stopping where a position would repeat.
void extend_main_line(game* g) {
    std::memcpy(line_repetitions, g->repetition_counts, sizeof line_repetitions);
    u64 key = g->board.position_key;
    for (int r = 0; r < g->pv_length[0]; ++r) {
        key = compute_key_after_move(g->pv_table[r][0], key);
        // Counters are indexed by the low 16 bits of the key, so unrelated positions can share
        // one. A clash merely ends the extension early.
        ++line_repetitions[key & 0xFFFF];
    }
    // The length limit also ends the walk if table entries keep leading on, and bounds the rows
    // written to pv_table.
    while (g->pv_length[0] < max_search_ply) {
        const transposition_entry* e = probe_transposition_table(g->transposition_table, key);
        // The position at the end of the line has already been counted, so 1 means it is new. A 2
        // means the game or the line has been there before.
        if (!e || e->bound != bound_exact || !e->best_move || line_repetitions[key & 0xFFFF] != 1) break;
        g->pv_table[g->pv_length[0]++][0] = e->best_move;
        key = compute_key_after_move(e->best_move, key);
        ++line_repetitions[key & 0xFFFF];
    }
}

// Puts the main line back into the table where its positions went missing.
void repair_table_along_line(game* g, i32 score) {
    // A line scored 0 is not written back.
    if (score == 0) return;
    u64 key = g->board.position_key;
    const int length = g->pv_length[0];
    for (int k = 0; k < length; ++k) {
        const move m = g->pv_table[k][0];
        if (!probe_transposition_table(g->transposition_table, key) && !is_capture(m)) {
            // Scores are from the side to move, so the sign alternates along the line, starting
            // with the root side at k = 0.
            i32 s = k % 2 == 0 ? score : -score;
            // Mate scores count plies from the root, while an entry counts from its own position.
            // A mate five plies from the root is three plies away at k = 2, so mate_score - 5 is
            // stored as mate_score - 3.
            if (s > mate_bound) s += k;
            else if (s < -mate_bound) s -= k;
            // The depth is the number of line moves left: in a line of six moves the first entry
            // gets 6 and the last gets 1. The exact bound lets extend_main_line follow these
            // entries later.
            store_transposition_entry(g->transposition_table, key, static_cast<i16>(length - k), s, bound_exact, m);
        }
        // The key advances even where nothing was stored, otherwise later entries would go under
        // the wrong position.
        key = compute_key_after_move(m, key);
    }
}

void send_thinking_line(game* g, int printed_depth, i32 score, u64 start_us) {
    if (!g->thinking_output) return;
    const u64 centiseconds = (read_clock_us() - start_us) / 10000;
    std::string line = format_text("% 3d % 4d %5" PRIu64 " %9" PRIu64 " ", printed_depth, score, centiseconds,
                                   moves_searched);
    line += main_line_text(g);
    line += '\n';
    g->thinking_output("%s", line.c_str());
}

double seconds_since(u64 start_us) { return static_cast<double>(read_clock_us() - start_us) / 1e6; }

// A diagnostic line about one root move: fail low "---", fail high "!!!",
// or a new best move.
void send_root_diagnostic(game* g, const char* mark, int printed_depth, u64 start_us, i32 before, i32 after,
                          int line_length, int quiescence_length) {
    if (!g->diagnostic_output) return;
    std::string text = format_text("<%2d>   %s   % 7.2f %8" PRIu64 "   %+7.2f -> %+7.2f    %2d /%2d ", printed_depth,
                                   mark, seconds_since(start_us), nodes_visited, before / 100.0, after / 100.0,
                                   line_length, quiescence_length);
    text += principal_variation_text(g);
    if (g->pv_hash_cut[0]) text += "<H>";
    text += '\n';
    g->diagnostic_output("%s", text.c_str());
}

}  // namespace

void print_principal_variation(game* g) {
    if (g->diagnostic_output) g->diagnostic_output("%s", principal_variation_text(g).c_str());
}

bool search_and_play_move(game* g, i32 max_depth) {
    board& b = g->board;
    time_control& tc = g->time_control;
    tc.extra_time = 0;
    abort_search = 0;
    nodes_visited = moves_searched = 0;
    tt_hits = branches_pruned = 0;
    const int side = b.side_to_move;
    tc.search_side = side;
    g->ponder_move = 0;
    decisive_result = 0;
    tc.search_ply = static_cast<i32>(g->ply_count);
    // Draws by the move count or by repetition end here, before the clock starts, with
    // decisive_result still 0.
    if (g->halfmove_history[g->ply_count] > 99 || count_repetitions(g) > 2) return false;

    u64 start_us = read_clock_us();
    start_move_clock(g);
    u64 seen_think_start = tc.think_start_us;
    age_transposition_table(g->transposition_table);
    g->root_board = b;
    std::memset(g->pv_table, 0, sizeof g->pv_table);
    g->pv_length[0] = 0;
    for (auto& per_type : g->history_scores)
        for (auto& per_side : per_type)
            for (i32& h : per_side) h = 100;

    root_moves root;
    root.list.count = 0;
    // The flag is set to the true state just for move generation, then the board gets its old
    // value back.
    const u8 board_flag = b.in_check;
    b.in_check = is_in_check(g, side);
    generate_moves(root.list, b, side);
    b.in_check = board_flag;
    const i32 max = std::min(max_depth, 60);
    const transposition_entry* probed = probe_transposition_table(g->transposition_table, b.position_key);
    // The children's stores may reuse the entry's slot: keep a copy.
    transposition_entry root_entry{};
    if (probed) root_entry = *probed;
    u64 end_us[2] = {read_clock_us(), read_clock_us()};

    score_root_moves(g, root, probed ? &root_entry : nullptr);
    if (game_over_at_root(g, root)) return false;

    const bool root_in_check = is_in_check(g, side);
    g->in_check_history[g->ply_count] = root_in_check;
    sort_root_moves(root, root.sort_score);
    int best_index = root.order[0];
    // Taken from result rather than sort_score, as the bonuses would shift the first search window
    // away from the real score.
    i32 best_score = root.result[best_index];

    // With a single legal move no iteration runs and the move is played at once. Otherwise d ends
    // at max - 1 while printed_depth runs one ahead of it: a limit of 6 searches d = 1 to 5 and
    // prints 2 to 6.
    const i32 deepest = root.legal == 1 ? 0 : max;
    int printed_depth = 2;
    int mate_distance = 0;
    // The reply the deepest line that had one expects to the move it starts
    // with: a later line may end after its first move (cut short by the
    // table), and the engine would then have nothing to ponder on.
    move expected_reply = 0, expected_after = 0;
    for (int d = 1; d < deepest; ++d) {
        // Length 1 means an empty continuation, because lengths count from the root. Seeding
        // column 0 with the best move leaves a valid line even if the search is aborted before the
        // first move finishes.
        g->pv_length[1] = 1;
        g->pv_table[0][0] = root.list.moves[best_index];
        g->pv_length[0] = 1;
        g->pv_quiescence_length[0] = g->pv_quiescence_length[1];
        g->pv_hash_cut[0] = g->pv_hash_cut[1];

        for (int k = 0; k < root.legal; ++k) {
            const int index = root.order[k];
            const move m = root.list.moves[index];
            const i32 previous_best = best_score;
            i32 alpha, beta;
            if (index == best_index) {
                // A previous score of 30 gives the window -20 to 80 at d = 1 and 22 to 38
                // afterwards. Later moves get a window one point wide, which only asks whether
                // they beat the best.
                const i32 width = d == 1 ? 50 : 8;
                alpha = previous_best - width;
                beta = previous_best + width;
                if (previous_best > mate_bound) alpha = previous_best, beta = previous_best + 1;
            } else {
                alpha = previous_best;
                beta = previous_best + 1;
            }
            // Quiet moves from the fourth on lose one ply once d reaches 3, and those from the
            // twelfth on lose two once d reaches 7, so k = 11 at d = 7 is searched to depth 5.
            // Widening the window restores the full depth.
            int reduction = 0;
            if (!is_promotion(m) && !is_capture(m) && !root_in_check && !root.gives_check[index])
                reduction = (k > 2 && d > 2) + (k > 10 && d > 6);

            const u64 moves_before = moves_searched;
            make_move(g, m);
            i32 widen_high = 1, widen_low = 1;
            int mate_searches = 0;
            i32 v;
            // Repeats the same move until its score lies inside the window, or until a later move
            // fails low, which is enough to reject it. The move stays made on the board
            // throughout.
            for (;;) {
                v = -search_alpha_beta(g, -beta, -alpha, d - reduction, 0);
                if (v > 16000 || v < -16000) {
                    v = rejected_root_score;
                    break;
                }
                if (abort_search) break;
                // A mate score outside the window is searched again in a window of two points
                // either side of it. The limit of three keeps unstable mate scores from looping
                // here; after that the ordinary widening takes over.
                if (mate_searches < 3 && (v > mate_bound || v < -mate_bound) &&
                    (v > beta || (v <= alpha && k == 0))) {
                    alpha = std::max(v - 2, -16000);
                    beta = std::min(v + 2, 16000);
                    ++mate_searches;
                    continue;
                }
                if (v <= alpha) {
                    // Nothing lies below a window that starts at -16000.
                    if (k > 0 || alpha <= -16000) break;
                    if (v > mate_bound) {
                        alpha = v - 2;
                    } else {
                        // Alpha drops below the returned score by 1, then 100, then 10000, and is
                        // held at -16000. With v = 12 the first retry starts at 11.
                        alpha = std::max(v - widen_low, -16000);
                        widen_low = std::min(widen_low * 100, 1000000);
                    }
                    // An increment may be as large as the clock fields hold.
                    const i64 extra = get_elapsed_ms(g) / 2 + static_cast<i64>(tc.time_increment[b.side_to_move]);
                    // Assigned, not added, so repeated fail lows do not pile up extra time.
                    tc.extra_time = static_cast<i32>(std::clamp<i64>(extra, 0, 2147483647));
                    reduction = 0;
                    continue;
                }
                if (v >= beta) {
                    if (beta > 15999) break;
                    if (v > mate_bound) {
                        beta = std::min(v + d, 16000);
                    } else {
                        // Only beta moves, by the same growing steps, so a later move that beats
                        // the best ends up with an exact score instead of a bound.
                        beta = std::min(v + widen_high, 16000);
                        widen_high = std::min(widen_high * 100, 1000000);
                    }
                    reduction = 0;
                    continue;
                }
                break;
            }
            unmake_move(g);
            // The move is already taken back, so the board is at the root again. Its unfinished
            // score is discarded, and the best move among those completed stands.
            if (abort_search) break;
            root.result[index] = v;
            root.node_count[index] = saturate_i32(moves_searched - moves_before);

            if (k == 0 && v < previous_best - 50 && d > 1)
                send_root_diagnostic(g, "---", printed_depth, start_us, previous_best, v, g->pv_length[0],
                                     g->pv_quiescence_length[0]);
            // The first move is accepted even when its score dropped, since the old score came
            // from a shallower search. Later moves are then measured against the new value.
            if (k == 0 || v > previous_best) {
                g->pv_table[0][0] = m;
                g->pv_length[0] = 1;
                if (g->pv_length[1] > 1) {
                    // The continuation is in column 1 from row 1 on, row 0 being the root move. A
                    // length of 5 therefore copies four moves.
                    for (int r = 1; r < g->pv_length[1]; ++r) g->pv_table[r][0] = g->pv_table[r][1];
                    g->pv_length[0] = g->pv_length[1];
                }
                g->pv_quiescence_length[0] = g->pv_quiescence_length[1];
                g->pv_hash_cut[0] = g->pv_hash_cut[1];
                best_index = index;
                best_score = v;
                if (d > 1 && (v > previous_best + 50 || (k > 0 && v > previous_best)))
                    send_root_diagnostic(g, v > previous_best + 50 ? "!!!" : "   ", printed_depth, start_us,
                                         previous_best, v, g->pv_length[0], g->pv_quiescence_length[0]);
            }
        }

        // Extending comes first so that the depths stored by the repair count the full line.
        extend_main_line(g);
        repair_table_along_line(g, best_score);
        const u64 now = read_clock_us();
        if (g->diagnostic_output) {
            const double this_time = static_cast<double>(now - end_us[1]);
            const double last_time = static_cast<double>(end_us[1] - end_us[0]);
            std::string text = format_text(
                "[%2d] %+7.2f % 7.2f %8" PRIu64 " (<BR>=%5.2f, EBR=%5.2f) %2d /%2d ", printed_depth,
                best_score / 100.0, seconds_since(start_us), nodes_visited,
                nodes_visited ? static_cast<double>(moves_searched) / static_cast<double>(nodes_visited) : 0.0,
                last_time > 0 ? this_time / last_time : 0.0, g->pv_length[0], g->pv_quiescence_length[0]);
            text += principal_variation_text(g);
            if (g->pv_hash_cut[0]) text += "<H>";
            text += '\n';
            g->diagnostic_output("%s", text.c_str());
        }
        end_us[0] = end_us[1];
        end_us[1] = now;
        send_thinking_line(g, printed_depth, best_score, start_us);
        if (g->pv_length[0] > 1) {
            expected_after = g->pv_table[0][0];
            expected_reply = g->pv_table[1][0];
        }

        // One more than the whole search's total is above what any single move used, so the best
        // move comes first in the next iteration unless the count has saturated.
        root.node_count[best_index] = saturate_i32(moves_searched + 1);
        sort_root_moves(root, root.node_count);

        if (best_score >= mate_bound || best_score <= -mate_bound) {
            const int n = mate_score - std::abs(best_score);
            // Keeps the shortest mate seen; a distance of 5 plies prints as mate in 5 / 2 + 1 = 3.
            // Iterations stop once the depth or the line covers that distance.
            if (mate_distance == 0 || n < mate_distance) mate_distance = n;
            if (g->diagnostic_output) g->diagnostic_output("Mate in %d (%d ply)\n", mate_distance / 2 + 1, mate_distance);
            if (d >= mate_distance || g->pv_length[0] >= mate_distance + 1) break;
        }
        if (abort_search) break;
        if (g->input_handler && g->input_handler(g)) break;

        // If the thinking start was changed meanwhile, the local timestamps move by the same
        // amount, so the elapsed times stay consistent. Unsigned wrap-around makes this work for a
        // shift backwards too.
        const u64 moved = tc.think_start_us - seen_think_start;
        start_us += moved;
        end_us[0] += moved;
        end_us[1] += moved;
        tc.think_start_us = seen_think_start = start_us;

        ++printed_depth;
        // On a clock, time not used now is there for later moves, and an
        // iteration begun after half the allotment would rarely end in time.
        // A fixed time per move cannot be saved: the search uses all of it,
        // and the clock's test stops it inside the iteration.
        const bool fixed_time = tc.fixed_move_time != 0 && !g->no_time_limit;
        if (!fixed_time && get_elapsed_ms(g) > compute_time_for_move_ms(g) / 2) break;
    }

    const move best_move = root.list.moves[best_index];
    if (g->diagnostic_output) {
        char text[256];
        g->diagnostic_output(" --> %s %.2f\n", format_move_long_algebraic(best_move, text),
                             root.result[best_index] / 100.0);
        g->diagnostic_output("     ");
        g->diagnostic_output("\n");
        const double elapsed_us = static_cast<double>(read_clock_us() - start_us);
        // Table hits and visited nodes together form the total: 300 hits beside 700 nodes are
        // reported as 30.00%.
        const double probes = static_cast<double>(tt_hits) + static_cast<double>(nodes_visited);
        g->diagnostic_output("%" PRIu64 " nodes visited (%d [%.2f%%] in transposition table), %g nodes/s\n"
                             "%d branches pruned\n"
                             "%" PRIu64 " moves searched (average branching ratio %.2f)\n",
                             nodes_visited, tt_hits, probes > 0 ? 100.0 * tt_hits / probes : 0.0,
                             elapsed_us > 0 ? probes * 1e6 / elapsed_us : 0.0, branches_pruned, moves_searched,
                             nodes_visited ? static_cast<double>(moves_searched) / static_cast<double>(nodes_visited)
                                           : 0.0);
    }
    if (!g->analyse_mode) make_move(g, best_move);
    if (!g->no_time_limit) {
        // A reply remembered from an earlier iteration is used only if it answered the move now
        // chosen; otherwise ponder_move stays 0.
        if (g->pv_length[0] > 1) g->ponder_move = g->pv_table[1][0];
        else if (expected_after == best_move) g->ponder_move = expected_reply;
    }
    return true;
}

}  // namespace vexlar
