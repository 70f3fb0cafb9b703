// The rules particular to single built-in variants, checked by the moves
// their set-ups generate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "board/castling.h"
#include "board/move_text.h"
#include "variant_checks.h"
#include "variants/setups.h"

namespace vexlar::testing {
namespace {

// Takes its argument by value, so the caller's list keeps its order and temporaries can be passed.
// Sorting both sides of a comparison makes it ignore the order of move generation, yet duplicates
// stay, so a move generated twice still fails.
std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// The same for piece type numbers, which the promotion checks compare.
std::vector<int> sorted(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// --- Xiangqi ---------------------------------------------------------------

bool in_palace(int square) {
    // Files and ranks count from 0: files 3 to 5 are d to f, ranks 0 to 2 are White's palace and 7
    // to 9 Black's. Either palace is accepted for either side.
    const int f = file_of(square), r = rank_of(square);
    return f >= 3 && f <= 5 && (r <= 2 || r >= 7);
}

// Every move of random games obeys the board's zones: Guards and Kings stay
// in the palaces, Elephants on their own half, Pawns step sideways only once
// across the river and never backwards.
TEST(Xiangqi, RandomGamesKeepEveryPieceInItsZone) {
    // Each seed replays one fixed game as long as moves are generated in the same order, so a
    // failure can be reproduced.
    for (u32 seed = 1; seed <= 6; ++seed) {
        game_ptr g = start_setup(setup_xiangqi);
        const int guard = type_of(g.get(), 'A'), king = type_of(g.get(), 'K');
        // Elephants and Pawns are looked up once per colour because their limits run in opposite
        // directions. The palace test above is the same for both sides and needs no such split.
        const int white_elephant = type_of(g.get(), 'E'), black_elephant = type_of(g.get(), 'e');
        const int white_pawn = type_of(g.get(), 'P'), black_pawn = type_of(g.get(), 'p');
        u32 state = seed;
        for (int ply = 0; ply < 120; ++ply) {
            const std::vector<move> moves = legal_moves_of(g.get());
            // Besides ending a finished game, this keeps the modulo below from dividing by zero.
            if (moves.empty()) break;
            for (const move m : moves) {
                // The first element of a move carries the piece that moves, and its type decides
                // which limit applies. A piece without a zone, such as a Rook, keeps the default
                // of allowed.
                const int t = element_type(move_element_at(m, 0));
                const int from = move_from_square(m), to = move_to_square(m);
                const bool sideways = rank_of(to) == rank_of(from);
                bool allowed = true;
                if (t == guard || t == king) allowed = in_palace(to);
                // Rank index 4 is the fifth rank, the last one before the river on White's side;
                // Black's half begins at index 5.
                if (t == white_elephant) allowed = rank_of(to) <= 4;
                if (t == black_elephant) allowed = rank_of(to) >= 5;
                // The sideways test looks at the square the Pawn leaves: from e5 (index 4) only e6
                // passes, while from e6 (index 5) d6 and f6 pass too. A step to a lower rank fails
                // both halves of the condition.
                if (t == white_pawn) allowed = rank_of(to) > rank_of(from) || (sideways && rank_of(from) >= 5);
                if (t == black_pawn) allowed = rank_of(to) < rank_of(from) || (sideways && rank_of(from) <= 4);
                EXPECT_TRUE(allowed) << square_names[from] << "-" << square_names[to];
            }
            // A linear congruential step in unsigned arithmetic, which wraps modulo 2^32. Its low
            // bits repeat after short periods, so the choice below drops eight of them. Seed 1
            // gives 1103527590, and shifting that right by 8 leaves 4310654 to be reduced to a
            // move index.
            state = state * 1103515245u + 12345u;
            make_move(g.get(), moves[(state >> 8) % moves.size()]);
        }
    }
}

TEST(Xiangqi, PiecesMoveAsTheRulesSay) {
    game_ptr g = start_setup(setup_xiangqi);
    // Each list holds the full set of destinations, so both a missing and an extra move fail. For
    // the Horse on b1, a Rook on b2 takes away a3 and c3, which both begin with a step up the
    // file, while d2 goes by way of c1 and remains.
    const struct {
        const char* fen;
        const char* from;
        std::vector<std::string> to;
    } cases[] = {
        // The Horse is blocked by a piece on the square next to it.
        {"3k5/9/9/9/9/9/9/9/9/1H2K4 w - - 0 1", "b1", {"a3", "c3", "d2"}},
        {"3k5/9/9/9/9/9/9/9/1R7/1H2K4 w - - 0 1", "b1", {"d2"}},
        // So is the Elephant by a piece on the diagonal square between.
        {"3k5/9/9/9/9/9/9/9/9/2E1K4 w - - 0 1", "c1", {"a3", "e3"}},
        {"3k5/9/9/9/9/9/9/9/3R5/2E1K4 w - - 0 1", "c1", {"a3"}},
        // The Elephant does not cross the river.
        {"3k5/9/9/9/9/2E6/9/9/9/4K4 w - - 0 1", "c5", {"a3", "e3"}},
        {"3k5/9/9/9/2e6/9/9/9/9/4K4 b - - 0 1", "c6", {"a8", "e8"}},
        // Pawns step sideways only beyond the river.
        {"3k5/9/9/9/9/4P4/9/9/9/4K4 w - - 0 1", "e5", {"e6"}},
        {"3k5/9/9/9/4P4/9/9/9/9/4K4 w - - 0 1", "e6", {"d6", "e7", "f6"}},
        {"3k5/9/9/9/4p4/9/9/9/9/4K4 b - - 0 1", "e6", {"e5"}},
        {"3k5/9/9/9/9/4p4/9/9/9/4K4 b - - 0 1", "e5", {"d5", "e4", "f5"}},
        // Palace corners.
        {"5k3/9/9/9/9/9/9/9/9/3K5 w - - 0 1", "d1", {"d2", "e1"}},
        {"3k5/9/9/9/9/9/9/9/9/3A1K3 w - - 0 1", "d1", {"e2"}},
        // The Kings may not face each other on an open file.
        {"4k4/4r4/9/9/9/9/9/9/9/4K4 b - - 0 1", "e9", {"e1", "e2", "e3", "e4", "e5", "e6", "e7", "e8"}},
    };
    for (const auto& c : cases) {
        set_position(g.get(), c.fen);
        // Stops at a position that reported an error, since the moves compared next might then
        // belong to another position.
        ASSERT_TRUE(captured_errors.empty()) << captured_errors;
        EXPECT_EQ(sorted(destinations_from(g.get(), c.from)), sorted(c.to)) << c.fen;
    }
}

TEST(Xiangqi, GameEndScores) {
    game_ptr g = start_setup(setup_xiangqi);
    // Being stalemated loses, as being mated does.
    EXPECT_EQ(g->rule_scores.stalemate_score, -16000);
    // The same value as for stalemate, so the two endings count alike; repetition below is scored
    // 500 lower and stays distinct from both.
    EXPECT_EQ(g->rule_scores.checkmate_score, -16000);
    EXPECT_EQ(g->rule_scores.repetition_score, -16500);
    // The flags share one mask, so these checks ask only that the bit is set and say nothing about
    // the others.
    EXPECT_TRUE(g->board.rule_flags & rule_taboo);
    EXPECT_TRUE(g->board.rule_flags & rule_royal_zone);
}

// --- Spartan chess -------------------------------------------------------------

int royals_of(const game* g, int side) { return popcount(g->board.royal_set.small & g->board.side_set[side].small); }

TEST(SpartanChess, BlackHasTwoKingsAndNoCastling) {
    game_ptr g = start_setup(setup_spartan_chess);
    // Side 1 is Black and side 0 White. The helper counts the royal pieces among that side's own,
    // using the small sets that cover an 8x8 board.
    EXPECT_EQ(royals_of(g.get(), 1), 2);
    EXPECT_EQ(royals_of(g.get(), 0), 1);
    const bitboard unmoved = g->board.unmoved_set.small;
    for (const char* s : {"a1", "e1", "h1"}) EXPECT_TRUE(has_bit(unmoved, sq(s))) << s;
    // Neither of Black's Kings may be marked as unmoved, whereas White's King and both Rooks are.
    EXPECT_EQ(unmoved & (g->board.royal_set.small & g->board.side_set[1].small), 0u);
    EXPECT_TRUE(can_castle(g->board, 0));
    EXPECT_FALSE(can_castle(g->board, 1));
}

TEST(SpartanChess, AHopliteBecomesAKingOnlyWhileOneKingIsLeft) {
    game_ptr g = start_setup(setup_spartan_chess);
    const int K = type_of(g.get(), 'K');
    // Square a1 is empty, so the step from b2 is a plain diagonal move onto the last rank and not
    // a capture.
    set_position(g.get(), "4k3/8/8/8/8/8/1h6/4K3 b - - 0 1");
    std::vector<int> one_king = arriving_types(g.get(), "b2", "a1");
    EXPECT_NE(std::find(one_king.begin(), one_king.end(), K), one_king.end());
    // Four other types plus the King. With Kings on c8 and f8 below, the King is no longer offered
    // and the count falls to four, so the choice follows the Kings on the board at that moment.
    EXPECT_EQ(one_king.size(), 5u);
    set_position(g.get(), "2k2k2/8/8/8/8/8/1h6/4K3 b - - 0 1");
    std::vector<int> two_kings = arriving_types(g.get(), "b2", "a1");
    EXPECT_EQ(std::find(two_kings.begin(), two_kings.end(), K), two_kings.end());
    EXPECT_EQ(two_kings.size(), 4u);
}

// --- Janus and Capablanca castling --------------------------------------------

struct castling_seen {
    // Where the King and its partner land, and the long algebraic text of the move.
    std::string king_to, partner_to, text;
};

// Picks the castlings out of the legal moves and keeps them in generation order, which the caller
// relies on to tell the two sides apart.
std::vector<castling_seen> castlings_of(game* g) {
    std::vector<castling_seen> seen;
    for (const move m : legal_moves_of(g)) {
        if (!is_castling_shape(m)) continue;
        char text[256];
        // Elements 2 and 3 of a castling move hold the arrival squares of the King and its
        // partner. The text is copied into a string here because the buffer lasts for one pass of
        // the loop only.
        seen.push_back({square_names[element_square(move_element_at(m, 2))],
                        square_names[element_square(move_element_at(m, 3))], format_move_long_algebraic(m, text)});
    }
    return seen;
}

// Janus's King stands on the e-file, so castling toward the j-file is the
// long castling there and is written so.
TEST(WideBoardCastling, KingAndRookSquaresAndTexts) {
    // From e1 the Rook on the j-file is five files away and the one on the a-file four, so Janus
    // writes O-O-O toward the j-file. From f1 the distances are four and five, and Capablanca
    // chess writes O-O there.
    const struct {
        game* (*setup)();
        const char* fen;
        castling_seen king_side, queen_side;
    } cases[] = {
        {setup_janus_chess, "r3k4r/pppppppppp/10/10/10/10/PPPPPPPPPP/R3K4R w KQkq -", {"i1", "h1", "O-O-O"},
         {"b1", "c1", "O-O"}},
        {setup_capablanca_chess, "r4k3r/pppppppppp/10/10/10/10/PPPPPPPPPP/R4K3R w KQkq -", {"i1", "h1", "O-O"},
         {"c1", "d1", "O-O-O"}},
        {setup_janus_chess, "r3k4r/pppppppppp/10/10/10/10/PPPPPPPPPP/R3K4R b KQkq -", {"i8", "h8", "O-O-O"},
         {"b8", "c8", "O-O"}},
        {setup_capablanca_chess, "r4k3r/pppppppppp/10/10/10/10/PPPPPPPPPP/R4K3R b KQkq -", {"i8", "h8", "O-O"},
         {"c8", "d8", "O-O-O"}},
    };
    for (const auto& c : cases) {
        game_ptr g = start_setup(c.setup);
        SCOPED_TRACE(g->variant_name);
        set_position(g.get(), c.fen);
        const std::vector<castling_seen> seen = castlings_of(g.get());
        // Must stop the test on failure, as the loop below indexes both entries.
        ASSERT_EQ(seen.size(), 2u);
        for (int i = 0; i < 2; ++i) {
            // The castling toward the j-file is expected first for either colour; a change in
            // generation order would fail here even with correct moves.
            const castling_seen& want = i == 0 ? c.king_side : c.queen_side;
            EXPECT_EQ(seen[i].king_to, want.king_to);
            EXPECT_EQ(seen[i].partner_to, want.partner_to);
            EXPECT_EQ(seen[i].text, want.text);
        }
    }
}

// Everything but the start position and the name is the same.
TEST(CapablancaChess, GothicDiffersOnlyInStartAndName) {
    // Keeps the game alive together with copies of castling tables that are not members of the
    // game, so two set-ups can be compared after both have run.
    struct snapshot {
        game_ptr g;
        castling_masks<large_bitboard> castling;
        int king_targets[2][2];
    };
    auto take = [](game* (*setup)()) {
        // Braced initialisers are evaluated from left to right, so the set-up has run before the
        // castling masks are copied. Reordering the members would copy the masks too early.
        snapshot s{start_setup(setup), castling128, {}};
        std::memcpy(s.king_targets, castle_king_target, sizeof s.king_targets);
        return s;
    };
    const snapshot capablanca = take(setup_capablanca_chess);
    const snapshot gothic = take(setup_gothic_chess);
    const piece_set& a = capablanca.g->piece_set;
    const piece_set& b = gothic.g->piece_set;
    // Compares raw bytes, padding included. The reference parameters keep an array's full size for
    // sizeof; passed by value, it would shrink to a pointer.
    auto same = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    // The loop further down indexes both piece sets up to the first one's count, so unequal counts
    // must end the test.
    ASSERT_EQ(a.type_count, b.type_count);
    EXPECT_TRUE(same(a.move_descriptor, b.move_descriptor));
    EXPECT_TRUE(same(a.capture_descriptor, b.capture_descriptor));
    EXPECT_TRUE(same(a.special_descriptor, b.special_descriptor));
    EXPECT_TRUE(same(a.special_zone, b.special_zone));
    EXPECT_TRUE(same(a.promotion_zone, b.promotion_zone));
    EXPECT_TRUE(same(a.promotion_choices, b.promotion_choices));
    EXPECT_TRUE(same(a.piece_flags, b.piece_flags));
    EXPECT_TRUE(same(a.piece_value, b.piece_value));
    EXPECT_TRUE(same(a.value_order, b.value_order));
    for (int t = 0; t < a.type_count; ++t) {
        EXPECT_EQ(a.piece_symbols[t], b.piece_symbols[t]);
        EXPECT_EQ(a.notation_letter[t], b.notation_letter[t]);
    }
    EXPECT_TRUE(same(capablanca.castling, gothic.castling));
    EXPECT_TRUE(same(capablanca.king_targets, gothic.king_targets));
    EXPECT_TRUE(same(capablanca.g->rule_scores, gothic.g->rule_scores));
    EXPECT_EQ(capablanca.g->board.rule_flags, gothic.g->board.rule_flags);
    EXPECT_EQ(capablanca.g->xboard_pieces, gothic.g->xboard_pieces);
    // These two must differ, which also shows that two distinct set-ups were compared.
    EXPECT_NE(capablanca.g->start_fen, gothic.g->start_fen);
    EXPECT_NE(capablanca.g->variant_name, gothic.g->variant_name);
}

// --- Games with pieces in hand ------------------------------------------------

TEST(PocketKnightChess, EachSideHoldsOneKnightToDrop) {
    game_ptr g = start_setup(setup_pocket_knight_chess);
    const int N = type_of(g.get(), 'N');
    EXPECT_TRUE(g->board.holdings_enabled);
    // Holdings are indexed by type and then side; both sides' Knights share one type.
    EXPECT_EQ(g->board.holdings[N][0], 1);
    EXPECT_EQ(g->board.holdings[N][1], 1);
    int drops = 0;
    for (const move m : legal_moves_of(g.get()))
        if (is_drop_shape(m)) {
            EXPECT_EQ(element_type(first_drop(m)), N);
            ++drops;
        }
    // The 32 pieces of the start position leave 32 empty squares, and the one Knight of the side
    // to move can go to each.
    EXPECT_EQ(drops, 32);
}

TEST(BurmeseChess, StartsWithOnlyPawnsOnTheBoardAndDropsFirst) {
    game_ptr g = start_setup(setup_burmese_chess);
    const board& b = g->board;
    const int P = type_of(g.get(), 'P'), p = type_of(g.get(), 'p');
    // With both sides' pieces equal to the union of the two Pawn types, nothing but Pawns can be
    // on the board.
    EXPECT_EQ(b.side_set[0].small | b.side_set[1].small, b.type_set[P].small | b.type_set[p].small);
    for (const char letter : {'K', 'F', 'R', 'E', 'N'}) {
        const int t = type_of(g.get(), letter);
        // One King, one Ferz and two of each other kind make eight pieces in hand for each side.
        const int count = letter == 'K' || letter == 'F' ? 1 : 2;
        EXPECT_EQ(b.holdings[t][0], count) << letter;
        EXPECT_EQ(b.holdings[t][1], count) << letter;
    }
    EXPECT_TRUE(b.rule_flags & rule_drops_first);
    // The side left without a move loses, as in Xiangqi.
    EXPECT_EQ(g->rule_scores.stalemate_score, -16000);

    // While a piece is in hand only drops are generated.
    for (const move m : legal_moves_of(g.get())) EXPECT_TRUE(is_drop_shape(m));
    // White's King is already on the board, but the Knight in hand still rules out ordinary moves.
    set_position(g.get(), "8/8/4pppp/pppp4/4PPPP/PPPP4/8/4K3[Nk] w - - 0 1");
    for (const move m : legal_moves_of(g.get())) EXPECT_TRUE(is_drop_shape(m));
    // Now only Black holds a piece. White moves normally, so the duty to drop depends on the
    // mover's own hand.
    set_position(g.get(), "8/8/4pppp/pppp4/4PPPP/PPPP4/8/4K3[k] w - - 0 1");
    const std::vector<move> moves = legal_moves_of(g.get());
    // Without this check an empty move list would pass the loop below unnoticed.
    EXPECT_FALSE(moves.empty());
    for (const move m : moves) EXPECT_FALSE(is_drop_shape(m));
}

TEST(BurmeseChess, PiecesAreDroppedInTheOwnThreeRanksAndRooksOnTheBackRank) {
    game_ptr g = start_setup(setup_burmese_chess);
    const int R = type_of(g.get(), 'R');
    // White moves first with pieces still in hand, so each move here is a drop and has a first
    // drop to read. Rank indices 0 to 2 are White's first three ranks.
    for (const move m : legal_moves_of(g.get())) {
        const move_element e = first_drop(m);
        const int r = rank_of(element_square(e));
        EXPECT_LE(r, 2);
        // Rooks go to the back rank and only they do.
        EXPECT_EQ(element_type(e) == R, r == 0);
    }
}

// --- Promotion ---------------------------------------------------------------

// The types a pawn may arrive as, by the letters of the types.
TEST(Promotion, PawnsArriveAsTheirGamesAllow) {
    // The letters name the complete set of arrival types, and a Pawn letter among them means that
    // it may stay a Pawn. In the Burmese cases c6 and f3 lie on the a8-h1 diagonal and offer the
    // Ferz, while c7 and d3 lie on neither long diagonal and do not.
    const struct {
        game* (*setup)();
        const char* fen;
        const char* from;
        const char* to;
        const char* letters;
    } cases[] = {
        // Grand chess: only to pieces the side has lost; compulsory on the
        // last rank, a choice on the two before it.
        {setup_grand_chess, "k9/4P5/10/10/10/10/10/10/10/QRR3K3 w - - 0 1", "e9", "e10", "MCBN"},
        {setup_grand_chess, "k9/4P5/10/10/10/10/10/10/10/1R4K3 w - - 0 1", "e9", "e10", "QMCRBN"},
        {setup_grand_chess, "k9/10/10/4P5/10/10/10/10/10/QRR3K3 w - - 0 1", "e7", "e8", "MCBNP"},
        // Burmese chess: on a diagonal promotion square a pawn may become a
        // Ferz while its side has none, and may pass the zone's squares.
        {setup_burmese_chess, "k7/8/8/2P5/8/8/8/4K3 w - - 0 1", "c5", "c6", "PF"},
        {setup_burmese_chess, "k7/8/8/2P5/8/8/8/4KF2 w - - 0 1", "c5", "c6", "P"},
        {setup_burmese_chess, "k7/8/2P5/8/8/8/8/4K3 w - - 0 1", "c6", "c7", "P"},
        {setup_burmese_chess, "4k3/8/8/8/3p4/8/8/K7 b - - 0 1", "d4", "d3", "p"},
        {setup_burmese_chess, "4k3/8/8/8/5p2/8/8/K7 b - - 0 1", "f4", "f3", "pF"},
        {setup_burmese_chess, "4kf2/8/8/8/5p2/8/8/K7 b - - 0 1", "f4", "f3", "p"},
        // The Sepoys' pawns promote as in chess.
        {setup_maharaja, "4k3/8/8/8/8/8/1p6/7M b - - 0 1", "b2", "b1", "QRBN"},
        // Makruk pawns become a Met on the sixth rank.
        {setup_makruk, "4k3/8/8/2P5/8/8/8/4K3 w - - 0 1", "c5", "c6", "M"},
        {setup_makruk, "4k3/8/8/8/2p5/8/8/4K3 b - - 0 1", "c4", "c3", "m"},
        {setup_shatranj, "4k3/2P5/8/8/8/8/8/4K3 w - - 0 1", "c7", "c8", "F"},
        {setup_courier_chess, "5k6/2P9/12/12/12/12/12/5K6 w - - 0 1", "c7", "c8", "F"},
    };
    for (const auto& c : cases) {
        game_ptr g = start_setup(c.setup);
        set_position(g.get(), c.fen);
        ASSERT_TRUE(captured_errors.empty()) << captured_errors;
        std::vector<int> expected;
        // Letters are resolved in the game just set up, since type numbers belong to its piece
        // set. Case matters where the colours have separate types, as with P and p.
        for (const char* l = c.letters; *l; ++l) expected.push_back(type_of(g.get(), *l));
        EXPECT_EQ(sorted(arriving_types(g.get(), c.from, c.to)), sorted(expected)) << g->variant_name << ": " << c.fen;
    }
}

TEST(Shatranj, StalemateAndABareKingLose) {
    game_ptr g = start_setup(setup_shatranj);
    // Both endings get the score that Xiangqi gives to checkmate, so each counts as a full loss.
    EXPECT_EQ(g->rule_scores.stalemate_score, -16000);
    EXPECT_EQ(g->rule_scores.lone_king_score, -16000);
}

}  // namespace
}  // namespace vexlar::testing
