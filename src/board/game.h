// The game record, its board and piece set, and the lifecycle of a game.
#pragma once

#include <string>
#include <vector>

#include "board/bitboard.h"
#include "board/castling_tables.h"
#include "board/move.h"
#include "board/movement.h"

namespace vexlar {

struct game;
struct hash_table;

using output_hook = int (*)(const char* format, ...);
using search_callback = bool (*)(game*);

// Piece flags.
inline constexpr u8 flag_royal = 0x01;
inline constexpr u8 flag_castle = 0x02;
inline constexpr u8 flag_set_ep = 0x04;
inline constexpr u8 flag_take_ep = 0x08;
inline constexpr u8 flag_cannot_mate_alone = 0x20;
inline constexpr u8 flag_pair_bonus = 0x40;
inline constexpr u8 flag_no_return = 0x80;

// Board rule flags.
inline constexpr u32 rule_drops_first = 0x4;
inline constexpr u32 rule_taboo = 0x8;
inline constexpr u32 rule_royal_zone = 0x10;
inline constexpr u32 rule_royal_contact = 0x20;
inline constexpr u32 rule_captureanyflag = 0x100;
inline constexpr u32 rule_captureallflags = 0x200;
// The fifty-move count leaves out every ply that gives check or answers one,
// and a pawn's sideways step does not restart it (Xiangqi, as XBoard counts).
inline constexpr u32 rule_checks_hold_fifty_count = 0x400;

// Per-ply state of that count: the side to move is in check, and the count
// still owes one ply because the move that restarted it gave check (XBoard
// leaves that ply out as well, although it never counted it).
inline constexpr u8 fifty_in_check = 0x1;
inline constexpr u8 fifty_owes_ply = 0x2;

inline constexpr int no_promotion_limit = 128;
inline constexpr int max_search_ply = 80;
inline constexpr u64 default_tt_entries = 1048576;
inline constexpr u64 eval_cache_entries = 65536;
inline constexpr u64 initial_history_capacity = 1000;

struct piece_set;

struct board {
    set_slot side_set[2];
    set_slot royal_set;
    set_slot unmoved_set;
    set_slot type_set[16];
    set_slot side_drop_zone[2];
    u8 large_board;
    u8 square_piece[128];
    u8 ep_square;
    u8 ep_victim;
    u8 holdings[16][2];
    u8 holdings_enabled;
    piece_set* pieces;
    i32 material[2];
    i32 psq_sum;
    u64 position_key;
    u8 in_check;
    u8 has_castled[2];
    i32 side_to_move;
    u32 rule_flags;
};

struct piece_set {
    set_slot promotion_zone[16];
    set_slot optional_promotion_zone[16];
    set_slot special_zone[16];
    set_slot drop_zone[16];
    set_slot passer_mask[2][128];
    set_slot pawn_span[2][128];
    set_slot pawn_step[2][128];
    set_slot confinement_zone[16];
    set_slot attack_from[16][128];
    i32 type_count;
    i32 pawn_type[2];
    i32 pawn_direction_count[2];
    movement_descriptor move_descriptor[16];
    movement_descriptor capture_descriptor[16];
    movement_descriptor special_descriptor[16];
    u8 piece_flags[16];
    u16 promotion_choices[16];
    u8 promotion_limit[16][2];
    u8 can_mate_with[16][16];
    i16 piece_value[16];
    i16 promotion_gain[16];
    i32 centre_weight[16];
    i32 advance_weight[16];
    i32 second_rank_weight[16];
    i8 mobility_score[16][128];
    i32 value_order[16];
    i32 king_attack_weight[16];
    i32 max_mobility[16];
    i32 min_mobility[16];
    i32 mean_mobility[16];
    std::string piece_name[16];
    std::string piece_symbols[16];
    std::string notation_letter[16];
    char xboard_letter[16];  // 0: XBoard writes the type as the variant does
};

struct rule_scores {
    i16 checkmate_score;
    i16 stalemate_score;
    i16 repetition_score;
    i16 lone_king_score;
    i16 no_pieces_score;
    i16 flag_score;
};

struct time_control {
    i32 time_left[2];
    i32 time_increment[2];
    i32 fixed_move_time;
    u64 think_start_us;
    i32 moves_to_go;
    i32 moves_per_period;
    i32 extra_time;
    i32 search_side;
    i32 search_ply;
};

struct game {
    struct board board;
    struct piece_set piece_set;
    struct rule_scores rule_scores;
    set_slot flag_squares[2];
    struct board root_board;
    std::string start_fen;
    std::string xboard_pieces;  // empty: none
    std::string xboard_start_fen;  // empty: XBoard starts where the variant does
    u64 ply_count;
    u64 history_capacity;
    std::vector<move> move_history;
    std::vector<u8> halfmove_history;
    std::vector<u8> fifty_state_history;  // with rule_checks_hold_fifty_count
    std::vector<u8> ep_history;
    std::vector<u8> ep_victim_history;
    std::vector<u64> key_history;
    std::vector<set_slot> unmoved_history;
    std::vector<u8> in_check_history;
    std::vector<u8> castled_history;
    move killer_moves_1[max_search_ply];
    move killer_moves_2[max_search_ply];
    move mate_killers[max_search_ply];
    move capture_killers_1[max_search_ply];
    move capture_killers_2[max_search_ply];
    move threat_moves[max_search_ply];
    move counter_moves[128 * 128][2];
    i32 history_scores[16][2][128];
    move pv_table[max_search_ply][max_search_ply];
    i32 pv_length[max_search_ply];
    i32 pv_quiescence_length[max_search_ply];
    u8 pv_hash_cut[max_search_ply];
    move best_move_at_ply[max_search_ply];
    u64 tt_entries;
    hash_table* transposition_table;
    hash_table* eval_cache;
    u8 repetition_counts[65536];
    struct time_control time_control;
    u64 node_limit;
    u8 no_time_limit;
    move ponder_move;
    u8 analyse_mode;
    u8 large_board_copy;
    std::string variant_name;
    // The set-up's castlings, taken when the game first starts: every
    // position read afterwards starts from them, so that the partners one
    // position names do not carry over to the next.
    castling_definitions variant_castling;
    u8 variant_castling_taken;
    // Bit t: type t stands on a castling partner square of the start
    // position. None known: any piece of a type that does not castle.
    u16 castling_partner_types;
    output_hook diagnostic_output;
    output_hook thinking_output;
    output_hook error_output;
    search_callback search_interrupt;
    search_callback input_handler;
};

// Calls f(type, pieces) for each piece type among the squares given, with all
// of that type's pieces among them at once; types come in the order of their
// first piece in scan order.
template <class S, class F>
inline void for_each_type_group(const board& b, S squares, F&& f) {
    while (squares) {
        const int t = b.square_piece[first_square(squares)];
        const S type_pieces = slot<S>(b.type_set[t]);
        f(t, squares & type_pieces);
        squares &= ~type_pieces;
    }
}

// Process-wide output-hook defaults that every game copies when it starts.
extern output_hook default_diagnostic_output;
extern output_hook default_thinking_output;
extern output_hook default_error_output;

game* create_game();
void destroy_game(game* g);
void set_board_size(game* g, int files, int ranks);
void start_new_game(game* g);
void resize_transposition_table(game* g, u64 entries);
void clear_board(board& b);
void put_piece(board& b, int side, int type, int square);
void remove_piece(board& b, int square);
void reset_output_hooks();
void set_diagnostic_output_hook(output_hook hook);
void set_thinking_output_hook(output_hook hook);
void set_error_output_hook(output_hook hook);
int write_error_to_stderr(const char* format, ...);

// Makes sure the history arrays have room for the next move (slot ply_count
// and counter slot ply_count + 1); they grow instead of overflowing.
void reserve_history(game* g, u64 plies);
inline void ensure_history_room(game* g) {
    if (g->ply_count + 2 > g->history_capacity) reserve_history(g, g->ply_count + 2);
}

}  // namespace vexlar
