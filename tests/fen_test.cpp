/*
 * Checks how FEN text becomes a game position, how the position is written back, and what happens
 * to text that does not fit the board. The tests build a game for a given board size, pass text to
 * parse_fen and compare the board's sets, cached sums and history with values worked out by hand.
 * The castling masks and king targets are read from shared tables outside the game, so they are
 * checked right after the parse that defines them. Error messages arrive in the shared string
 * captured_errors, which a test has to clear before it relies on the content. Tests of refused
 * text take a snapshot first and compare it afterwards.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <tuple>
#include <string>

#include "position_checks.h"

using namespace vexlar;
using namespace vexlar::testing;

namespace {

// Holds the board field only; tests append the remaining fields, starting with their own space or
// bracket.
constexpr const char* start_board = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";
// Squares count from a1 as bit 0, so the low byte is rank 1 and the top byte is rank 8.
constexpr bitboard back_ranks = 0xFF000000000000FFULL;

large_bitboard squares(std::initializer_list<const char*> names) {
    large_bitboard set = 0;
    for (const char* name : names) set |= single_bit<large_bitboard>(sq(name));
    return set;
}

// Only for the 64-square board: anything named beyond the low word would be dropped without
// notice.
bitboard squares64(std::initializer_list<const char*> names) { return low_word(squares(names)); }

game_ptr chess(int files = 8, int ranks = 8) { return make_evaluated_chess(files, ranks); }

}  // namespace

TEST(FenReader, OrthodoxStartWithEveryCastling) {
    game_ptr g = chess();
    // A different position with a clock of 7 and one move played comes first, so that the next
    // parse has old history to clear. On a fresh game a reader that forgot to reset ply_count
    // would still pass.
    parse_fen(g.get(), "4k3/8/8/8/8/8/8/4K2R w K - 7 30");
    make_move(g.get(), make_quiet_move(2, 0, sq("h1"), sq("h2")));

    parse_fen(g.get(), (std::string(start_board) + " w KQkq -").c_str());
    const board& b = g->board;
    EXPECT_EQ(g->ply_count, 0u);
    EXPECT_EQ(b.side_to_move, 0);
    EXPECT_EQ(b.side_set[0].small, 0xFFFFULL);
    EXPECT_EQ(b.side_set[1].small, 0xFFFF000000000000ULL);
    // Piece types are numbered knight 0, bishop 1, rook 2, queen 3, king 4. Both sides share these
    // numbers, while pawns have one per side: 5 for White, 6 for Black.
    EXPECT_EQ(b.square_piece[sq("e1")], 4);
    EXPECT_EQ(b.square_piece[sq("d8")], 3);
    EXPECT_EQ(b.type_set[5].small, 0xFF00ULL);
    EXPECT_EQ(b.type_set[6].small, 0x00FF000000000000ULL);
    EXPECT_EQ(b.royal_set.small, squares64({"e1", "e8"}));
    EXPECT_EQ(b.unmoved_set.small, back_ranks);
    EXPECT_TRUE(can_castle(b, 0));
    EXPECT_TRUE(can_castle(b, 1));
    // Square 0 is a1, where no en-passant capture can happen, so 0 can serve as "none".
    EXPECT_EQ(b.ep_square, 0);
    EXPECT_EQ(g->halfmove_history[0], 0);
    // 800 + 640 + 650 + 1000 + 950 = 4040; the king adds nothing.
    EXPECT_EQ(b.material[0], 8 * 100 + 2 * 320 + 2 * 325 + 2 * 500 + 950);
    // The table is indexed by the low 16 bits of the key. The position just read already counts as
    // one occurrence.
    EXPECT_EQ(g->repetition_counts[b.position_key & 0xFFFF], 1);
    EXPECT_TRUE(position_is_consistent(*g));
}

TEST(FenReader, CastlingFieldDecidesTheUnmovedSquares) {
    struct case_ {
        const char* rest;
        bitboard unmoved;
        int clock;
    };
    // A castling field takes the status from king and corner squares that no letter covers, and
    // leaves the other back-rank squares alone. With "Qk", Q keeps a1 and e1 and k keeps e8 and
    // h8, so only h1 and a8 are cleared. With "-" all six go.
    const case_ cases[] = {
        {" w KQkq - 3", back_ranks, 3},
        {" w Kkq -", back_ranks & ~squares64({"a1"}), 0},
        {" w Qk -", back_ranks & ~squares64({"h1", "a8"}), 0},
        {" w - -", back_ranks & ~squares64({"a1", "e1", "h1", "a8", "e8", "h8"}), 0},
        // No castling field at all: every back-rank piece keeps its status.
        {" w 12", back_ranks, 12},
        {" b", back_ranks, 0},
    };
    game_ptr g = chess();
    for (const case_& c : cases) {
        SCOPED_TRACE(c.rest);
        parse_fen(g.get(), (std::string(start_board) + c.rest).c_str());
        EXPECT_EQ(g->board.unmoved_set.small, c.unmoved);
        EXPECT_EQ(g->halfmove_history[0], c.clock);
        EXPECT_TRUE(position_is_consistent(*g));
    }
    parse_fen(g.get(), (std::string(start_board) + " w Kkq -").c_str());
    EXPECT_TRUE(can_castle(g->board, 0)) << "one castling left is enough";
    parse_fen(g.get(), (std::string(start_board) + " w kq -").c_str());
    EXPECT_FALSE(can_castle(g->board, 0));
}

TEST(FenReader, EnPassantVictims) {
    struct case_ {
        const char* fen;
        const char* ep;
        const char* victim;
        int clock;
    };
    // The victim stands one rank past the square, seen from the side that made the double step: e3
    // with Black to move gives e4, e6 with White to move gives e5. A second square in the field
    // replaces that rule, so e6d5 gives d5.
    const case_ cases[] = {
        {"4k3/8/8/8/4P3/8/8/4K3 b - e3 5 1", "e3", "e4", 5},
        {"4k3/8/8/4pP2/8/8/8/4K3 w - e6 7 1", "e6", "e5", 7},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - e6d5 9 1", "e6", "d5", 9},
        {"4k3/8/8/8/8/8/8/4K3 w - - 11 1", nullptr, nullptr, 11},
    };
    game_ptr g = chess();
    for (const case_& c : cases) {
        SCOPED_TRACE(c.fen);
        parse_fen(g.get(), c.fen);
        EXPECT_EQ(g->board.ep_square, c.ep ? sq(c.ep) : 0);
        EXPECT_EQ(g->board.ep_victim, c.victim ? sq(c.victim) : 0);
        EXPECT_EQ(g->halfmove_history[0], c.clock);
    }
}

TEST(FenReader, TwoDigitRunsOnTenFiles) {
    game_ptr g = chess(10, 8);
    // 10 has to be read as one run of ten, not as 1 and then 0. Digits parted by a letter stay
    // separate: 1p8 is 1 + 1 + 8 = 10 squares and puts the pawn on b2.
    parse_fen(g.get(), "r8r/10/10/10/10/10/1p8/R3K4R b - -");
    const board& b = g->board;
    EXPECT_EQ(b.side_set[1].large, squares({"a8", "j8", "b2"}));
    EXPECT_EQ(b.side_set[0].large, squares({"a1", "e1", "j1"}));
    EXPECT_EQ(b.square_piece[sq("b2")], 6);
    EXPECT_EQ(b.square_piece[sq("j1")], 2);
    EXPECT_EQ(b.side_to_move, 1);
    EXPECT_TRUE(position_is_consistent(*g));
}

TEST(FenReader, HoldingsLeaveTheKeyAlone) {
    game_ptr g = chess();
    parse_fen(g.get(), (std::string(start_board) + " b KQkq -").c_str());
    const u64 key = g->board.position_key;
    // The holdings may follow the board directly or after a space. The side and castling checks
    // below show that the reader finds the next fields in both forms.
    for (const char* holdings : {"[Nn]", " [Nn]"}) {
        SCOPED_TRACE(holdings);
        parse_fen(g.get(), (std::string(start_board) + holdings + " b KQkq -").c_str());
        const board& b = g->board;
        // Indexed by piece type, then side: one knight each, and no bishops.
        EXPECT_EQ(b.holdings[0][0], 1);
        EXPECT_EQ(b.holdings[0][1], 1);
        EXPECT_EQ(b.holdings[1][0] + b.holdings[1][1], 0);
        EXPECT_EQ(b.position_key, key);
        EXPECT_EQ(b.side_to_move, 1);
        EXPECT_EQ(b.unmoved_set.small, back_ranks);
        // The counts are stored, but reading them does not switch holdings on for the game.
        EXPECT_EQ(b.holdings_enabled, 0);
    }
}

TEST(FenReader, PartnerFilesDefineCastlingOnALargeBoard) {
    game_ptr g = chess(10, 8);
    // The letters name the files of the castling partners, upper case for White. Here the rooks
    // stand on a and h, not in the j corner.
    parse_fen(g.get(), "rn2k2r2/pppppppppp/10/10/10/10/PPPPPPPPPP/RN2K2R2 w HAha - 0 1");
    const board& b = g->board;
    // Partner letters leave status to the kings and their partners only; the knights on b1 and b8
    // and all pawns lose it.
    EXPECT_EQ(b.unmoved_set.large, squares({"a1", "e1", "h1", "a8", "e8", "h8"}));
    // The first index is the wing, 1 for king side and 0 for queen side; the second is the side to
    // castle. Each mask holds the king and its partner.
    EXPECT_EQ(castling128.castle_unmoved_mask[1][0], squares({"e1", "h1"}));
    EXPECT_EQ(castling128.castle_unmoved_mask[0][0], squares({"a1", "e1"}));
    EXPECT_EQ(castling128.castle_unmoved_mask[1][1], squares({"e8", "h8"}));
    EXPECT_EQ(castling128.castle_unmoved_mask[0][1], squares({"a8", "e8"}));
    // King-side destination on ten files is the f-file.
    EXPECT_EQ(castle_king_target[1][0], sq("f1"));
    // The squares between e1 and h1, not just those the king crosses: it goes only to f1, but g1
    // has to be empty too.
    EXPECT_EQ(castling128.castle_empty_mask[1][0], squares({"f1", "g1"}));
    EXPECT_EQ(castle_king_target[0][1], sq("c8"));
    EXPECT_TRUE(can_castle(b, 0));
    EXPECT_TRUE(can_castle(b, 1));
    EXPECT_TRUE(position_is_consistent(*g));

    // A later "K" means the castling the field defined, not a fixed square.
    parse_fen(g.get(), "rn2k2r2/pppppppppp/10/10/10/10/PPPPPPPPPP/RN2K2R2 w Kq - 0 1");
    // This relies on the masks left by the HAha text above. K keeps e1 and h1, q keeps a8 and e8,
    // so a1 and h8 are cleared. Unlike partner letters, K and q leave the knights their status,
    // and here the pawns on ranks 2 and 7 have it as well.
    EXPECT_EQ(g->board.unmoved_set.large, squares({"e1", "h1", "a8", "e8"}) | squares({"b1", "b8"}) |
                                              rank_zone(2) | rank_zone(7));
}

TEST(FenReader, PartnerFileSidesFollowTheKing) {
    game_ptr g = chess();
    // The king below the partner castles king side, above it queen side.
    parse_fen(g.get(), "1k5r/8/8/8/8/8/8/1K5R w Hh - 0 1");
    EXPECT_EQ(castling64.castle_unmoved_mask[1][0], squares64({"b1", "h1"}));
    EXPECT_EQ(castling64.castle_empty_mask[1][0], squares64({"c1", "d1", "e1", "f1", "g1"}));
    EXPECT_EQ(castling64.castle_unmoved_mask[1][1], squares64({"b8", "h8"}));
    EXPECT_EQ(g->board.unmoved_set.small, squares64({"b1", "h1", "b8", "h8"}));

    // A side without a king ignores its partner letters: b8 keeps its status.
    parse_fen(g.get(), "rn6/8/8/8/8/8/8/R3K2R w a - 0 1");
    EXPECT_EQ(g->board.unmoved_set.small, squares64({"b8"}));
    EXPECT_TRUE(position_is_consistent(*g));
}

// What a refused text must leave as it was: the position and the game's
// history with it.
struct game_state {
    std::string fen;
    u64 key = 0, plies = 0;
    int clock = 0;

    // The written FEN is copied into a string, so a later format_fen call cannot change the
    // snapshot. The clock is taken at the current ply, which is where the game would go on.
    explicit game_state(game* g)
        : fen(format_fen(g, nullptr)), key(g->board.position_key), plies(g->ply_count),
          clock(g->halfmove_history[g->ply_count]) {}
    // Compares all four members, so a field added to the struct joins the check by itself.
    bool operator==(const game_state&) const = default;
};

TEST(FenReader, UnknownLetterIsRefusedAndReported) {
    game_ptr g = chess();
    for (const char* fen : {"rnbqkbnr/ppppXppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 5 1",
                            "rnbqkbnr/pppp*ppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 5 1"}) {
        SCOPED_TRACE(fen);
        parse_fen(g.get(), (std::string(start_board) + " w KQkq - 9 1").c_str());
        // With a move played, the snapshot stands at ply 1. A refusal that reset the history to
        // ply 0 would show up in plies even if the pieces were kept.
        make_move(g.get(), make_quiet_move(5, 0, sq("e2"), sq("e4")));
        const game_state before(g.get());
        captured_errors.clear();
        EXPECT_FALSE(parse_fen(g.get(), fen));
        // Index 13 is the bad character: eight letters and a slash take 0 to 8, four pawns take 9
        // to 12.
        EXPECT_EQ(captured_errors,
                  std::string("Error: unknown piece type '") + fen[13] + "' (bad FEN " + fen + ")\n");
        EXPECT_EQ(game_state(g.get()), before);
        EXPECT_TRUE(position_is_consistent(*g));
        EXPECT_TRUE(survives_later_use(g.get()));
    }
    // Without a hook the text is refused all the same.
    g->error_output = nullptr;
    const game_state before(g.get());
    EXPECT_FALSE(parse_fen(g.get(), "rnbqkbnr/ppppXppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 5 1"));
    EXPECT_EQ(game_state(g.get()), before);
}

TEST(FenReader, CachedSumsMatchThePieces) {
    game_ptr g = chess();
    parse_fen(g.get(), "4k3/8/8/8/4N3/8/3P4/4K3 w - -");
    // The knight on e4 gives 21 and the pawn on d2 gives 2; the two kings leave nothing in the
    // total. Material is 320 + 100.
    EXPECT_EQ(g->board.psq_sum, 21 + 2);
    EXPECT_EQ(g->board.material[0], 420);
    EXPECT_EQ(g->board.material[1], 0);
    // The key is the XOR of one entry per piece, indexed by type, side and square. White to move
    // adds nothing; Black to move adds side_key, as the next parse shows.
    EXPECT_EQ(g->board.position_key, zobrist_keys[0][0][sq("e4")] ^ zobrist_keys[5][0][sq("d2")] ^
                                         zobrist_keys[4][0][sq("e1")] ^ zobrist_keys[4][1][sq("e8")]);
    const u64 white_key = g->board.position_key;
    parse_fen(g.get(), "4k3/8/8/8/4N3/8/3P4/4K3 b - -");
    EXPECT_EQ(g->board.position_key, white_key ^ side_key);

    for (const auto& [files, ranks, fen] :
         {std::tuple{8, 8, "r1bqk2r/pp1n1ppp/2pbpn2/3p4/2PP4/2NBPN2/PP3PPP/R1BQK2R b KQkq - 4 7"},
          std::tuple{10, 8, "rnbqkbnrqr/pppppppppp/10/3N6/6n3/10/PPPPPPPPPP/RNBQKB1RQR w - -"},
          std::tuple{16, 8, "rnbqkbnrrnbqkbnr/pppppppppppppppp/16/16/16/16/PPPPPPPPPPPPPPPP/RNBQKBNRRNBQKBNR w"},
          std::tuple{9, 10, "rnbqkqbnr/ppppppppp/9/9/9/4N4/9/9/PPPPPPPPP/RNBQKQBNR w - - 0 1"}}) {
        SCOPED_TRACE(fen);
        game_ptr h = chess(files, ranks);
        parse_fen(h.get(), fen);
        // Guards the checks below: a nearly empty board could pass them without saying much about
        // the sums.
        EXPECT_GT(popcount(h->board.side_set[0].large | h->board.side_set[1].large), 20);
        EXPECT_TRUE(position_is_consistent(*h));
        EXPECT_TRUE(survives_later_use(h.get()));
    }
}

TEST(FenWriter, WritesWhatTheReaderReads) {
    struct case_ {
        int files, ranks;
        const char* fen;
    };
    // Each text has to be in the form the writer uses: clock and move number present, the number
    // at 1. A side with a single rook still gets both letters back, as in 4k2r with kq and R3K3
    // with KQ.
    const case_ cases[] = {
        {8, 8, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
        {8, 8, "4k2r/8/8/3pP3/8/8/8/4K3 w kq d6 12 1"},
        {8, 8, "4k3/8/8/8/8/8/8/R3K3 b KQ - 3 1"},
        {10, 8, "r8r/10/10/10/10/10/1p8/R3K4R b - - 0 1"},
        {16, 8, "k15/16/16/16/16/16/16/15K w - - 0 1"},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.fen);
        game_ptr g = chess(c.files, c.ranks);
        parse_fen(g.get(), c.fen);
        EXPECT_STREQ(format_fen(g.get(), nullptr), c.fen);
        char buffer[4096];
        // Compares addresses: given a buffer, the writer fills it and returns that same pointer.
        EXPECT_EQ(format_fen(g.get(), buffer), buffer);
        EXPECT_STREQ(buffer, c.fen);
    }
}

TEST(FenWriter, MoveNumberCountsFromThePositionRead) {
    game_ptr g = chess();
    parse_fen(g.get(), "4k3/8/8/8/8/8/4P3/4K3 b - - 0 40");
    // The 40 in the text is not kept; numbering starts at 1 for the position read. It goes up
    // after Black's move, so it is 2 after Kd8 and still 2 after White's reply, while the clock
    // counts both moves.
    EXPECT_STREQ(format_fen(g.get(), nullptr), "4k3/8/8/8/8/8/4P3/4K3 b - - 0 1");
    make_move(g.get(), make_quiet_move(4, 1, sq("e8"), sq("d8")));
    EXPECT_STREQ(format_fen(g.get(), nullptr), "3k4/8/8/8/8/8/4P3/4K3 w - - 1 2");
    make_move(g.get(), make_quiet_move(4, 0, sq("e1"), sq("d1")));
    EXPECT_STREQ(format_fen(g.get(), nullptr), "3k4/8/8/8/8/8/4P3/3K4 b - - 2 2");
}

// --- bad input -------------------------------------------------------------

// A board field must give every square of the board exactly once: ranks of
// the board's width, as many as it has. Any other text is refused whole, so
// that no piece lands on a square of another rank or off the board, and the
// game in progress goes on.
TEST(FenBadInput, BoardFieldsThatDoNotFillTheBoardAreRefused) {
    struct case_ {
        int files, ranks;
        const char* fen;
        const char* error;  // empty: the text is read
    };
    // A run takes at most two digits, so 19191919Q is 19 four times plus one, 77 squares. Ranks
    // count from the top, and a rank of the wrong width is named by its number. The board field
    // ends at a bracket or space, so "[Nn]" has no ranks at all. An unknown letter is reported
    // ahead of any count.
    const case_ cases[] = {
        {8, 8, "rnbqkbnrQQ/8/8/8/8/8/8/4K3 w - -", "FEN rank 1 from the top has 10 squares, the board has 8 files"},
        {8, 8, "rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
         "FEN rank 2 from the top has 9 squares, the board has 8 files"},
        {8, 8, "19191919Q/8/8/8/8/8/8/4K3 w - -", "FEN rank 1 from the top has 77 squares, the board has 8 files"},
        {8, 8, "4k3/8/8/8/8/8/8/4K2 w - -", "FEN rank 8 from the top has 7 squares, the board has 8 files"},
        {8, 8, "4k3/8/8//8/8/8/4K3 w - -", "FEN rank 4 from the top has 0 squares, the board has 8 files"},
        {8, 8, "8/8/8/8/8/8/8/4K3/k7 b - - 3", "FEN has 9 ranks, the board has 8"},
        {8, 8, "4k3/8/8/8/8/8/4K3 w - -", "FEN has 7 ranks, the board has 8"},
        {8, 8, "", "FEN has 0 ranks, the board has 8"},
        {8, 8, "[Nn] w - -", "FEN has 0 ranks, the board has 8"},
        {8, 8, "garbage", "unknown piece type 'g'"},
        // The orthodox start given to a board of ten files.
        {10, 8, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
         "FEN rank 1 from the top has 8 squares, the board has 10 files"},
        {10, 8, "10/10/10/10/10/10/kp8/RRRRRRRRRRRR w - -", "FEN rank 8 from the top has 12 squares, the board has 10 files"},
        {10, 8, "10/10/10/10/10/10/10/4K5/k9/k9 b - - 3", "FEN has 10 ranks, the board has 8"},
        {16, 8, "16K/16/16/16/16/16/16/16 w - -", "FEN rank 1 from the top has 17 squares, the board has 16 files"},
        {16, 8, "15kQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQ w - -",
         "FEN rank 1 from the top has 56 squares, the board has 16 files"},
        // What fills the board is read: a "/" after the last rank, runs of
        // ten and more.
        {8, 8, "4k3/8/8/8/8/8/8/4K3/ w - - 0 1", ""},
        {10, 8, "4k5/10/10/10/10/10/10/1p7K w - - 0 1", ""},
        {16, 8, "k15/16/16/16/16/16/16/15K w - - 0 1", ""},
    };
    captured_errors.clear();
    for (const case_& c : cases) {
        SCOPED_TRACE(c.fen);
        game_ptr g = chess(c.files, c.ranks);
        // The position to be kept differs from every text in the table that is accepted, so the
        // snapshot must change on success and stay equal on refusal.
        parse_fen(g.get(), c.files == 8    ? "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"
                           : c.files == 10 ? "4k5/10/10/10/10/10/10/4K5 b - - 4 9"
                                           : "k15/16/16/16/16/16/16/K15 w - - 2 5");
        ASSERT_TRUE(captured_errors.empty()) << captured_errors;
        const game_state before(g.get());
        const bool read = parse_fen(g.get(), c.fen);
        // An empty error string starts with the zero byte, so !*c.error means the text should be
        // read.
        EXPECT_EQ(read, !*c.error);
        if (*c.error) {
            EXPECT_EQ(captured_errors, std::string("Error: ") + c.error + " (bad FEN " + c.fen + ")\n");
            EXPECT_EQ(game_state(g.get()), before);
        } else {
            EXPECT_EQ(captured_errors, "");
            EXPECT_NE(game_state(g.get()), before);
        }
        EXPECT_TRUE(position_is_consistent(*g));
        EXPECT_TRUE(survives_later_use(g.get()));
        captured_errors.clear();
    }
}

TEST(FenBadInput, OddFieldsLeaveAUsableGame) {
    struct case_ {
        const char* rest;
        int ep;      // expected en-passant square, 0 none
        int clock;
    };
    // Fields after the board never cause a refusal; what cannot be used falls back to none or
    // zero. En-passant squares are tested for their place on the board only: e6 is 5 * 8 + 4 = 44
    // and is accepted although e5 is empty. The clock stops at 255, and 12abc gives 12.
    const case_ cases[] = {
        {"", 0, 0},
        {" w", 0, 0},
        {" w KQkq", 0, 0},
        {" x ZZZ!! zz 12abc", 0, 12},
        {" w KQkq e9 4", 0, 4},
        {" w KQkq z3 4", 0, 4},
        {" w KQkq e 4", 0, 4},
        {" b - h8 2", 0, 2},       // the victim would stand off the board
        {" w - a1", 0, 0},         // square 0 cannot be an en-passant square
        {" w - e6z9 1", 44, 1},    // a bad second square: the usual victim
        {" w - - 99999999999999999999", 0, 255},
        {" w - - -3", 0, 0},
        {" [NnXx!]] w KQkq - 1", 0, 0},  // the second "]" is read as the side
        {" [NnNn", 0, 0},
        {"    w    KQkq    e6   8", 44, 8},
    };
    game_ptr g = chess();
    for (const case_& c : cases) {
        SCOPED_TRACE(c.rest);
        parse_fen(g.get(), (std::string(start_board) + c.rest).c_str());
        // All 32 men must still be there, whatever follows the board field.
        EXPECT_EQ(popcount(g->board.side_set[0].small | g->board.side_set[1].small), 32);
        EXPECT_EQ(g->board.ep_square, c.ep);
        // In the row with the doubled bracket each later field moves along by one: "w" is taken as
        // castling, "KQkq" as en passant and "-" as the clock, which gives 0.
        EXPECT_EQ(g->halfmove_history[0], c.clock);
        EXPECT_TRUE(position_is_consistent(*g));
        EXPECT_TRUE(survives_later_use(g.get()));
    }
}

TEST(FenBadInput, EnPassantOffTheLargeBoard) {
    game_ptr g = chess(16, 8);
    // With Black to move, the victim of p8 would stand on a ninth rank; q would be a seventeenth
    // file; a1 is square 0.
    for (const char* fen : {"k15/16/16/16/16/16/16/15K b - p8 0", "k15/16/16/16/16/16/16/15K w - q6 0",
                            "k15/16/16/16/16/16/16/15K w - a1 0"}) {
        SCOPED_TRACE(fen);
        parse_fen(g.get(), fen);
        EXPECT_EQ(g->board.ep_square, 0);
        EXPECT_TRUE(position_is_consistent(*g));
    }
    // The last file itself is valid, so the limit must not shut out p.
    parse_fen(g.get(), "k15/16/16/16/16/16/16/15K w - p6 0");
    EXPECT_EQ(g->board.ep_square, sq("p6"));
    EXPECT_EQ(g->board.ep_victim, sq("p5"));
}

TEST(FenBadInput, VeryLongLines) {
    const std::string fillers[] = {std::string(4096, 'P'), std::string(4096, '/'), std::string(4096, '1'),
                                   std::string(4096, '9'), std::string(4096, '['), std::string(4096, ' '),
                                   std::string(start_board) + " w " + std::string(4000, 'H') + " -",
                                   std::string(start_board) + "[" + std::string(4080, 'N')};
    for (const auto& [files, ranks] : {std::pair{8, 8}, std::pair{10, 8}, std::pair{16, 8}}) {
        game_ptr g = chess(files, ranks);
        // One game takes all the fillers in turn, so what one text leaves behind is the starting
        // point for the next. Whether a text is read or refused is not checked here, only that the
        // game stays usable.
        for (const std::string& text : fillers) {
            SCOPED_TRACE(text.substr(0, 40));
            captured_errors.clear();
            parse_fen(g.get(), text.c_str());
            EXPECT_TRUE(position_is_consistent(*g));
            EXPECT_TRUE(survives_later_use(g.get()));
        }
    }
    // The error message carries the whole text.
    game_ptr g = chess();
    captured_errors.clear();
    // The bad letter comes first, so it is reported before the width of the rank matters. The text
    // is 4096 characters long, and a message cut short anywhere would fail the comparison.
    const std::string text = "X" + std::string(4095, '8');
    parse_fen(g.get(), text.c_str());
    EXPECT_EQ(captured_errors, "Error: unknown piece type 'X' (bad FEN " + text + ")\n");
}
