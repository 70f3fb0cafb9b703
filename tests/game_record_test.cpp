/*
 * Follows a game record through creation, sizing, starting, board edits, history growth and error
 * reports. The working order is create_game, set_board_size, start_new_game, destroy_game;
 * starting builds the hash tables, resets the history and copies the default output hooks into the
 * game. Board size, square names, castling tables and default hooks are shared by the whole
 * process and not held in a game, so a test that changes the hooks puts them back for those after
 * it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/castling.h"
#include "board/geometry.h"
#include "capture_output.h"
#include "search/hash.h"

using namespace vexlar;

namespace {

game* make_started_game(int files = 8, int ranks = 8) {
    game* g = create_game();
    set_board_size(g, files, ranks);
    start_new_game(g);
    return g;
}

// The hook is a plain function without state of its own, so calls are counted here, and a test has
// to reset the count first.
int error_reports = 0;
int count_error(const char*, ...) { return ++error_reports; }
// Needed only as an address that differs from the defaults, to tell which hook a game holds.
int other_hook(const char*, ...) { return 0; }

}  // namespace

TEST(GameRecord, NewGameDefaults) {
    game* g = create_game();
    const rule_scores& r = g->rule_scores;
    EXPECT_EQ(r.checkmate_score, -16000);
    EXPECT_EQ(r.stalemate_score, 0);
    EXPECT_EQ(r.repetition_score, 0);
    EXPECT_EQ(r.lone_king_score, 0);
    EXPECT_EQ(r.no_pieces_score, -16000);
    EXPECT_EQ(r.flag_score, -16000);
    EXPECT_EQ(g->tt_entries, 1048576u);
    // The board points into its own game, so a copy of the board still refers to this game's piece
    // set.
    EXPECT_EQ(g->board.pieces, &g->piece_set);
    EXPECT_EQ(g->board.rule_flags, 0u);
    EXPECT_EQ(g->board.holdings_enabled, 0);
    for (const set_slot& zone : g->board.side_drop_zone) {
        EXPECT_EQ(zone.large, ~large_bitboard{0});  // every square of either layout
        EXPECT_EQ(zone.small, ~bitboard{0});
    }
    destroy_game(g);
}

TEST(GameRecord, StartingGivesFreshHistoryTablesAndHooks) {
    game* g = create_game();
    set_board_size(g, 8, 8);
    // Leftovers that a fresh start must set back to 0.
    g->analyse_mode = 1;
    g->no_time_limit = 1;
    g->ponder_move = 12345;
    start_new_game(g);
    EXPECT_EQ(g->history_capacity, 1000u);
    for (std::size_t size : {g->move_history.size(), g->halfmove_history.size(), g->ep_history.size(),
                             g->ep_victim_history.size(), g->key_history.size(), g->unmoved_history.size(),
                             g->in_check_history.size(), g->castled_history.size()})
        EXPECT_EQ(size, 1000u);
    ASSERT_NE(g->transposition_table, nullptr);
    ASSERT_NE(g->eval_cache, nullptr);
    EXPECT_EQ(g->transposition_table->table_size, 1048576u);
    EXPECT_EQ(g->eval_cache->table_size, 65536u);
    EXPECT_EQ(g->analyse_mode, 0);
    EXPECT_EQ(g->no_time_limit, 0);
    EXPECT_EQ(g->ponder_move, 0u);
    EXPECT_EQ(g->diagnostic_output, default_diagnostic_output);
    EXPECT_EQ(g->thinking_output, default_thinking_output);
    EXPECT_EQ(g->error_output, default_error_output);
    destroy_game(g);
}

// The first index of castle_king_target is the wing, 0 for the queen side, the second the colour.
// Black's square is white's plus (ranks - 1) * files: on 10x10, 5 + 90 = 95. The large boards here
// use files / 4 and files / 2 rounded down, so 9 files give 2 and 4, while 8x8 uses 2 and 6. 8x9
// counts as large because its 72 squares do not fit in 64 bits.
TEST(GameRecord, SetBoardSizeChoosesLayoutAndKingDestinations) {
    struct size_case {
        int files, ranks;
        bool large;
        int queen_white, king_white, queen_black, king_black;
        const char* last_square;
    };
    // 8x8 comes last: it must restore the orthodox destinations after a large board.
    const size_case cases[] = {
        {9, 8, true, 2, 4, 65, 67, "i8"},
        {8, 9, true, 2, 4, 66, 68, "h9"},
        {10, 10, true, 2, 5, 92, 95, "j10"},
        {16, 8, true, 4, 8, 116, 120, "p8"},
        {8, 8, false, 2, 6, 58, 62, "h8"},
    };
    game* g = create_game();
    for (const size_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.files) + "x" + std::to_string(c.ranks));
        set_board_size(g, c.files, c.ranks);
        EXPECT_EQ(g->board.large_board, c.large);
        EXPECT_EQ(g->large_board_copy, c.large);
        EXPECT_EQ(board_width, c.files);
        EXPECT_EQ(board_height, c.ranks);
        EXPECT_EQ(castle_king_target[0][0], c.queen_white);
        EXPECT_EQ(castle_king_target[1][0], c.king_white);
        EXPECT_EQ(castle_king_target[0][1], c.queen_black);
        EXPECT_EQ(castle_king_target[1][1], c.king_black);
        ASSERT_NE(square_names[c.files * c.ranks - 1], nullptr);
        EXPECT_STREQ(square_names[c.files * c.ranks - 1], c.last_square);
        if (c.large) {
            EXPECT_EQ(castling128.castle_unmoved_mask[1][0], large_bitboard{0});
        }
    }
    // Orthodox castling on the small layout: e1 and h1 unmoved, f1 g1 empty,
    // e1 f1 g1 safe; a1 and e1, b1 c1 d1, c1 d1 e1 on the queen side.
    EXPECT_EQ(castling64.castle_unmoved_mask[1][0], 0x90u);
    EXPECT_EQ(castling64.castle_empty_mask[1][0], 0x60u);
    EXPECT_EQ(castling64.castle_safe_mask[1][0], 0x70u);
    // The shift by 56 lifts a first-rank pattern by seven ranks of 8 to black's back rank. 0x0E
    // covers files b, c and d, 0x1C files c, d and e: the b-file square must be empty but may be
    // attacked.
    EXPECT_EQ(castling64.castle_unmoved_mask[0][1], 0x11ULL << 56);
    EXPECT_EQ(castling64.castle_empty_mask[0][1], 0x0EULL << 56);
    EXPECT_EQ(castling64.castle_safe_mask[0][1], 0x1CULL << 56);
    destroy_game(g);
}

// Rounding keeps the highest set bit: 3000000 lies between 2^21 and 2^22 and becomes 2097152,
// while 1048575 is one short of 2^20 and drops to 2^19. A request of 0 still gives one entry.
// tt_entries takes the rounded figure, not the request.
TEST(GameRecord, ResizeTranspositionTableRoundsDownToPowerOfTwo) {
    const struct {
        u64 requested, entries;
    } cases[] = {{3000000, 2097152}, {0, 1}, {1, 1}, {2, 2}, {3, 2}, {1048575, 524288}, {1048576, 1048576}};
    game* g = make_started_game();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requested);
        resize_transposition_table(g, c.requested);
        EXPECT_EQ(g->tt_entries, c.entries);
        ASSERT_NE(g->transposition_table, nullptr);
        EXPECT_EQ(g->transposition_table->table_size, c.entries);
    }
    resize_transposition_table(nullptr, 5);
    destroy_game(nullptr);
    destroy_game(g);
}

TEST(GameRecord, ClearBoardKeepsOnlyTheVariantsFixedProperties) {
    game* g = make_started_game(10, 10);
    board& b = g->board;
    b.side_drop_zone[0].large = 0xFFFF;
    b.side_drop_zone[1].large = make_large(0, 0xF00);
    b.rule_flags = rule_taboo | rule_drops_first;
    b.holdings_enabled = 1;
    put_piece(b, 1, 3, 99);
    b.holdings[2][1] = 3;
    b.ep_square = 40;
    b.ep_victim = 50;
    b.material[0] = 900;
    b.psq_sum = -7;
    b.position_key = 0xABCDEF;
    b.in_check = 1;
    b.has_castled[1] = 1;
    b.side_to_move = 1;
    b.unmoved_set.large = 123;

    board expected;
    // memcmp compares padding bytes too, so the expected board starts from memset; an initialiser
    // need not clear them. It is filled in before clear_board runs, since a field wrongly lost by
    // that call would otherwise be missing from both sides and go unnoticed.
    std::memset(static_cast<void*>(&expected), 0, sizeof expected);
    expected.pieces = b.pieces;
    expected.rule_flags = b.rule_flags;
    expected.holdings_enabled = 1;
    expected.large_board = 1;
    expected.side_drop_zone[0] = b.side_drop_zone[0];
    expected.side_drop_zone[1] = b.side_drop_zone[1];
    clear_board(b);
    EXPECT_EQ(std::memcmp(static_cast<const void*>(&b), static_cast<const void*>(&expected), sizeof b), 0);
    destroy_game(g);
}

TEST(GameRecord, PutThenRemoveLeavesTheSetsAsBefore) {
    const struct {
        int files, ranks, side, type, square;
        bool royal;
    } cases[] = {
        {8, 8, 0, 0, 0, true},   {8, 8, 1, 1, 63, false}, {8, 8, 1, 0, 28, true},
        {10, 10, 0, 1, 5, false}, {10, 10, 1, 0, 99, true}, {16, 8, 0, 1, 127, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.square);
        game* g = make_started_game(c.files, c.ranks);
        board& b = g->board;
        // put_piece must see the flag as it is at the call, so royal is true in the table just for
        // type 0.
        g->piece_set.piece_flags[0] = flag_royal;
        put_piece(b, 0, 1, 17);  // a bystander the removal must not touch
        put_piece(b, 1, 0, 30);
        b.position_key = 0x1234;
        // Taken after the bystanders and before the piece under test, so equality at the end means
        // that only this piece came and went.
        const board before = b;

        put_piece(b, c.side, c.type, c.square);
        // Held in 128 bits for both layouts so that one lambda serves either. Small-board squares
        // stay below 64, so the cast back loses nothing.
        const large_bitboard bit = b.large_board ? single_bit<large_bitboard>(c.square)
                                                 : large_bitboard{single_bit<bitboard>(c.square)};
        const auto has = [&](const set_slot& s) {
            return b.large_board ? (s.large & bit) != 0 : (s.small & static_cast<bitboard>(bit)) != 0;
        };
        EXPECT_TRUE(has(b.side_set[c.side]));
        EXPECT_FALSE(has(b.side_set[c.side ^ 1]));
        EXPECT_TRUE(has(b.type_set[c.type]));
        EXPECT_EQ(has(b.royal_set), c.royal);
        // square_piece holds the type without the colour; side_set tells whose piece it is.
        EXPECT_EQ(b.square_piece[c.square], c.type);

        remove_piece(b, c.square);
        for (int side = 0; side < 2; ++side) EXPECT_EQ(b.side_set[side].large, before.side_set[side].large);
        for (int t = 0; t < 16; ++t) EXPECT_EQ(b.type_set[t].large, before.type_set[t].large);
        EXPECT_EQ(b.royal_set.large, before.royal_set.large);
        EXPECT_EQ(b.unmoved_set.large, before.unmoved_set.large);
        EXPECT_EQ(b.position_key, before.position_key);
        EXPECT_EQ(b.material[0], before.material[0]);
        EXPECT_EQ(b.psq_sum, before.psq_sum);
        destroy_game(g);
    }
}

TEST(GameRecord, HistoryGrowsInsteadOfOverflowing) {
    game* g = make_started_game();
    g->ply_count = 998;
    // A move at ply p needs slots p and p + 1, so the capacity must be at least p + 2: 998 + 2 =
    // 1000 still fits, 999 + 2 = 1001 does not and doubles it.
    ensure_history_room(g);
    EXPECT_EQ(g->history_capacity, 1000u);

    g->move_history[998] = 0xBEEF;
    g->key_history[5] = 77;
    g->ply_count = 999;  // the next move writes slot 999 and the counter slot 1000
    ensure_history_room(g);
    EXPECT_EQ(g->history_capacity, 2000u);
    EXPECT_EQ(g->move_history[998], 0xBEEFu);
    EXPECT_EQ(g->key_history[5], 77u);

    // A long game played ply by ply: every array keeps room for the next move.
    for (g->ply_count = 0; g->ply_count < 5000; ++g->ply_count) {
        ensure_history_room(g);
        for (std::size_t size : {g->move_history.size(), g->halfmove_history.size(), g->ep_history.size(),
                                 g->ep_victim_history.size(), g->key_history.size(), g->unmoved_history.size(),
                                 g->in_check_history.size(), g->castled_history.size()})
            ASSERT_GE(size, g->ply_count + 2);
        ASSERT_EQ(g->move_history.size(), g->history_capacity);
        g->move_history[g->ply_count] = g->ply_count;
        g->halfmove_history[g->ply_count + 1] = 1;
    }
    EXPECT_EQ(g->move_history[4321], 4321u);

    g->ply_count = 0;
    // Restarting goes back to 1000 cleared entries; the loop had left 998 in slot 998.
    start_new_game(g);
    EXPECT_EQ(g->history_capacity, 1000u);
    EXPECT_EQ(g->move_history.size(), 1000u);
    EXPECT_EQ(g->move_history[998], 0u);
    destroy_game(g);
}

TEST(GameRecord, BadStartPositionIsReportedOnlyOnceTheGameHasHooks) {
    const output_hook saved = default_error_output;
    set_error_output_hook(count_error);
    error_reports = 0;
    game* g = create_game();
    set_board_size(g, 8, 8);
    g->start_fen = "8/8/8/8/8/8/8/X7 w - - 0 1";  // no piece type has the letter X
    // The first start reads the FEN before the game has its error hook, so nothing is reported. It
    // does store the hook, and the second start reports through it.
    start_new_game(g);
    EXPECT_EQ(error_reports, 0);
    start_new_game(g);
    EXPECT_EQ(error_reports, 1);
    destroy_game(g);
    // The default is global, and the hook test below expects to find write_error_to_stderr there.
    set_error_output_hook(saved);
}

TEST(OutputHooks, DefaultsAndTheirEffectOnGames) {
    EXPECT_EQ(default_diagnostic_output, nullptr);
    EXPECT_EQ(default_thinking_output, nullptr);
    EXPECT_EQ(default_error_output, write_error_to_stderr);

    game* g = make_started_game();
    // Resetting does not return to the initial state: the diagnostic hook was null and is now set.
    reset_output_hooks();
    EXPECT_NE(default_diagnostic_output, nullptr);
    set_diagnostic_output_hook(nullptr);
    set_thinking_output_hook(other_hook);
    set_error_output_hook(other_hook);
    // A running game keeps the hooks it started with.
    EXPECT_EQ(g->thinking_output, nullptr);
    EXPECT_EQ(g->error_output, write_error_to_stderr);
    start_new_game(g);
    EXPECT_EQ(g->diagnostic_output, nullptr);
    EXPECT_EQ(g->thinking_output, other_hook);
    EXPECT_EQ(g->error_output, other_hook);
    destroy_game(g);

    // With the diagnostic hook already null, this brings back the defaults checked at the top, so
    // the test can run again in the same process.
    set_thinking_output_hook(nullptr);
    set_error_output_hook(write_error_to_stderr);
}

TEST(OutputHooks, WriteErrorToStderrCutsAt65535Characters) {
    int written = 0;
    // Descriptor 2 is standard error. The return value counts the characters written: 15 for the
    // text and 1 for the newline.
    EXPECT_EQ(vexlar::testing::capture_output(2, [&] { written = write_error_to_stderr("error %d in %s\n", 42, "fen"); }),
              "error 42 in fen\n");
    EXPECT_EQ(written, 16);

    const std::string long_text(70000, 'e');
    const std::string out = vexlar::testing::capture_output(2, [&] { written = write_error_to_stderr("%s", long_text.c_str()); });
    // The cut length is returned, whereas snprintf would report the full 70000.
    EXPECT_EQ(written, 65535);
    EXPECT_EQ(out, std::string(65535, 'e'));
}
