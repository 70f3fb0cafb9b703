/*
 * Creates, sizes, starts and frees games, and sets or clears single pieces on a board. A game
 * passes through create_game, set_board_size and start_new_game, which allocates its tables and
 * history and can run again on the same game. The large_board flag written by set_board_size
 * selects the square-set layout for later piece calls. Output hooks are process-wide defaults,
 * copied into a game at its start.
 */
#include "board/game.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "board/attacks.h"
#include "board/castling.h"
#include "board/fen.h"
#include "board/geometry.h"
#include "search/hash.h"

namespace vexlar {

output_hook default_diagnostic_output = nullptr;
output_hook default_thinking_output = nullptr;
output_hook default_error_output = write_error_to_stderr;

// The caller owns the result and frees it with destroy_game. Histories are empty and both tables
// null until start_new_game runs.
game* create_game() {
    game* g = new game();  // value-initialised: every plain field is zero
    // The board points into its own game's piece set, so copies of this board still read that set.
    g->board.pieces = &g->piece_set;
    g->board.rule_flags = 0;
    g->board.holdings_enabled = 0;
    g->rule_scores = {-16000, 0, 0, 0, -16000, -16000};
    // Drop zones start as every square of either layout; the large layout's
    // squares beyond the board never hold a piece.
    for (auto& zone : g->board.side_drop_zone) zone.large = ~static_cast<large_bitboard>(0);
    g->tt_entries = default_tt_entries;
    return g;
}

void destroy_game(game* g) {
    if (!g) return;
    destroy_transposition_table(g->transposition_table);
    destroy_eval_cache(g->eval_cache);
    delete g;
}

void set_board_size(game* g, int files, int ranks) {
    // Every board other than 8x8 gets the large layout, so that its geometry
    // is the declared one; the 64-bit layout always describes 8x8.
    if (files != 8 || ranks != 8) {
        init_geometry_128(files, ranks);
        init_attack_tables_128();
        g->board.large_board = g->large_board_copy = 1;
        for (int side = 0; side < 2; ++side) {
            // Squares count along the ranks, so side 1 starts at the first square of the last
            // rank: on 10x8 that is 70, giving targets 72 and 75, against 2 and 5 for side 0.
            const int base = side ? files * (ranks - 1) : 0;
            castle_king_target[0][side] = base + files / 4;
            castle_king_target[1][side] = base + files / 2;
        }
    } else {
        init_geometry_64();
        init_attack_tables_64();
        g->board.large_board = g->large_board_copy = 0;
        board_width = files;
        board_height = ranks;
        set_default_castling_64();
    }
    init_square_names(files, ranks);
}

void reserve_history(game* g, u64 plies) {
    // A game not yet started has capacity 0, which doubling would never raise. Recorded plies
    // survive growth: at ply 999 ensure_history_room asks for 1001, and 1000 becomes 2000.
    u64 capacity = g->history_capacity ? g->history_capacity : initial_history_capacity;
    while (capacity < plies) capacity *= 2;
    g->history_capacity = capacity;
    g->move_history.resize(capacity);
    g->halfmove_history.resize(capacity);
    g->fifty_state_history.resize(capacity);
    g->ep_history.resize(capacity);
    g->ep_victim_history.resize(capacity);
    g->key_history.resize(capacity);
    g->unmoved_history.resize(capacity);
    g->in_check_history.resize(capacity);
    g->castled_history.resize(capacity);
}

void start_new_game(game* g) {
    // Capacity and array sizes must change together, because ensure_history_room checks only the
    // capacity.
    g->history_capacity = initial_history_capacity;
    destroy_transposition_table(g->transposition_table);
    destroy_eval_cache(g->eval_cache);
    g->transposition_table = g->eval_cache = nullptr;
    g->move_history.assign(initial_history_capacity, 0);
    g->halfmove_history.assign(initial_history_capacity, 0);
    g->fifty_state_history.assign(initial_history_capacity, 0);
    g->ep_history.assign(initial_history_capacity, 0);
    g->ep_victim_history.assign(initial_history_capacity, 0);
    g->key_history.assign(initial_history_capacity, 0);
    g->unmoved_history.assign(initial_history_capacity, set_slot{});
    g->in_check_history.assign(initial_history_capacity, 0);
    g->castled_history.assign(initial_history_capacity, 0);

    clear_board(g->board);
    if (!g->variant_castling_taken) {
        g->variant_castling = current_castling_definitions();
        g->variant_castling_taken = 1;
    }
    // Without a start FEN the board stays empty with side 0 to move. Both table pointers are null
    // while this parses.
    if (!g->start_fen.empty()) parse_fen(g, g->start_fen.c_str());
    if (!g->castling_partner_types) note_castling_partner_types(g);

    if (g->tt_entries == 0) g->tt_entries = default_tt_entries;
    g->transposition_table = create_transposition_table(g->tt_entries);
    g->eval_cache = create_eval_cache(eval_cache_entries);
    g->analyse_mode = 0;
    g->no_time_limit = 0;
    g->ponder_move = 0;
    g->diagnostic_output = default_diagnostic_output;
    g->thinking_output = default_thinking_output;
    g->error_output = default_error_output;
}

// Rounds down to a power of two: 1000 gives 512, and 0 gives 1. Old entries are lost; the size is
// kept for the next start_new_game.
void resize_transposition_table(game* g, u64 entries) {
    if (!g) return;
    u64 size = 1;
    while (size <= entries / 2) size *= 2;
    g->tt_entries = size;
    destroy_transposition_table(g->transposition_table);
    g->transposition_table = create_transposition_table(size);
}

// Zeroes pieces, key, material and side to move but keeps the variant's settings. put_piece needs
// the pieces pointer and layout flag straight afterwards, as in the mating analysis.
void clear_board(board& b) {
    piece_set* pieces = b.pieces;
    const u32 rule_flags = b.rule_flags;
    const u8 holdings_enabled = b.holdings_enabled;
    const u8 large = b.large_board;
    const set_slot drop_zone[2] = {b.side_drop_zone[0], b.side_drop_zone[1]};
    std::memset(static_cast<void*>(&b), 0, sizeof b);
    b.pieces = pieces;
    b.rule_flags = rule_flags;
    b.holdings_enabled = holdings_enabled;
    b.large_board = large;
    b.side_drop_zone[0] = drop_zone[0];
    b.side_drop_zone[1] = drop_zone[1];
}

namespace {

template <class S>
void put_piece_sets(board& b, int side, int type, int square) {
    const S bit = single_bit<S>(square);
    slot<S>(b.side_set[side]) |= bit;
    slot<S>(b.type_set[type]) |= bit;
    if (b.pieces->piece_flags[type] & flag_royal) slot<S>(b.royal_set) |= bit;
    b.square_piece[square] = static_cast<u8>(type);
}

template <class S>
void remove_piece_sets(board& b, int square) {
    const S keep = ~single_bit<S>(square);
    // The type comes from square_piece, which is not cleared here; it has meaning only while a
    // side set holds the square.
    const int type = b.square_piece[square];
    slot<S>(b.side_set[0]) &= keep;
    slot<S>(b.side_set[1]) &= keep;
    slot<S>(b.type_set[type]) &= keep;
    slot<S>(b.royal_set) &= keep;
}

}  // namespace

// Expects an empty square: a former occupant's set bits would remain. Unlike place_piece, it
// leaves key, material and piece-square sum alone.
void put_piece(board& b, int side, int type, int square) {
    if (b.large_board) put_piece_sets<large_bitboard>(b, side, type, square);
    else put_piece_sets<bitboard>(b, side, type, square);
}

void remove_piece(board& b, int square) {
    if (b.large_board) remove_piece_sets<large_bitboard>(b, square);
    else remove_piece_sets<bitboard>(b, square);
}

namespace {

int printf_to_stdout(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = std::vprintf(format, args);
    va_end(args);
    return n;
}

}  // namespace

// Changes the diagnostic default only; a started game keeps its copy until its next
// start_new_game.
void reset_output_hooks() { default_diagnostic_output = printf_to_stdout; }

void set_diagnostic_output_hook(output_hook hook) { default_diagnostic_output = hook; }
void set_thinking_output_hook(output_hook hook) { default_thinking_output = hook; }
void set_error_output_hook(output_hook hook) { default_error_output = hook; }

int write_error_to_stderr(const char* format, ...) {
    static char buffer[65536];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0) return n;
    // vsnprintf returns the full length even when it cuts the text, so a 70000-byte message is
    // written as 65535 bytes, without the terminating null.
    if (n > static_cast<int>(sizeof buffer) - 1) n = sizeof buffer - 1;
    return static_cast<int>(::write(2, buffer, static_cast<std::size_t>(n)));
}

}  // namespace vexlar
