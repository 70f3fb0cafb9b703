// Orthodox chess and the 8x8 variants built on its pieces.
#include "board/attacks.h"
#include "board/movement.h"
#include "board/piece_set.h"
#include "search/eval_tables.h"
#include "variants/setup_helpers.h"
#include "variants/setups.h"

namespace vexlar {

namespace {

// Chess, Berolina chess and Losers chess all start from this array, so an edit here reaches three
// games.
constexpr const char chess_start[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// P and p need an entry each because the white and the black pawn are separate types that move in
// opposite directions; each other letter names one type that both colours share.
void set_chess_values(game* g) {
    set_piece_values(g, {{"Q", 950}, {"R", 500}, {"B", 325}, {"N", 320}, {"P", 100}, {"p", 100}});
}

}  // namespace

game* setup_chess() {
    game* g = begin_setup(8, 8);
    add_piece_types(g, {knight(), bishop(), rook(), queen(), king(flag_royal | flag_castle),
                        white_pawn(en_passant_flags, rank_range_zone(8, 8), "QRBN"),
                        black_pawn(en_passant_flags, rank_range_zone(1, 1), "QRBN")});
    add_double_steps(g, 2, 7);
    // The arguments are the side, the King's start and end squares and the Rook's start square.
    // White is side 0: here its King goes from e1 to g1 with the Rook from h1.
    define_castling(0, square_by_name("e1"), square_by_name("g1"), square_by_name("h1"));
    define_castling(0, square_by_name("e1"), square_by_name("c1"), square_by_name("a1"));
    define_castling(1, square_by_name("e8"), square_by_name("g8"), square_by_name("h8"));
    define_castling(1, square_by_name("e8"), square_by_name("c8"), square_by_name("a8"));
    set_chess_values(g);
    complete_setup(g);
    store_variant_texts(g, chess_start, nullptr, "Chess");
    return g;
}

// Takes the finished chess game, so changes to setup_chess apply here too, and replaces only its
// texts. The bracketed [Nn] puts one Knight in each side's hand, which is why holdings are
// switched on.
game* setup_pocket_knight_chess() {
    game* g = setup_chess();
    store_variant_texts(g, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[Nn] w KQkq -",
                        "(PNBRQ................Kpnbrq................k) 8x8+2_bughouse", "Pocket Knight Chess");
    g->board.holdings_enabled = 1;
    return g;
}

// The pawn entries list the quiet move before the capture, so these pawns move diagonally and
// capture straight ahead, the reverse of chess.
game* setup_berolina_chess() {
    game* g = begin_setup(8, 8);
    add_piece_types(g, {knight(), bishop(), rook(), queen(), king(flag_royal | flag_castle),
                        {"Pawn", "step NE, NW", "step N", en_passant_flags, rank_range_zone(8, 8), "QRBN", "P", " "},
                        {"Pawn", "step SE, SW", "step S", en_passant_flags, rank_range_zone(1, 1), "QRBN", ",p", " "}});
    // The double step has to follow the diagonal move, so it is set per pawn type: a pawn on c2
    // may reach a4 or e4.
    set_piece_special_move(g, "P", rank_range_zone(2, 2), parse_step("step 2NE,2NW"));
    set_piece_special_move(g, "p", rank_range_zone(7, 7), parse_step("step 2SE,2SW"));
    set_chess_values(g);
    complete_setup(g);
    store_variant_texts(g, chess_start, nullptr, "Berolina chess");
    return g;
}

// The King is created without flags, so it is neither royal nor able to castle. It is an ordinary
// piece here, which is why K can stand among the promotion letters.
game* setup_losers_chess() {
    game* g = begin_setup(8, 8);
    add_piece_types(g, {knight(), bishop(), rook(), queen(), king(0), white_pawn(0, rank_range_zone(8, 8), "QRBNK"),
                        black_pawn(0, rank_range_zone(1, 1), "QRBNK")});
    add_double_steps(g, 2, 7);
    // Negative values turn material round: capturing a Queen counts as -950 for the side that
    // takes it, so the exchange evaluation favours giving pieces away.
    set_piece_values(g, {{"Q", -950}, {"R", -500}, {"B", -325}, {"N", -320}, {"P", -100}, {"p", -100}});
    complete_setup(g);
    store_variant_texts(g, chess_start, nullptr, "Losers chess");
    return g;
}

// The Knight is the royal piece and the King a common one. In the array and the values N is
// therefore the royal piece on the e-file and K the pieces on b and g; XBoard is given K and M for
// them instead. Pawns promote to K but not to N.
game* setup_knightmate() {
    game* g = begin_setup(8, 8);
    add_piece_types(g, {with_xboard_letter(knight(flag_royal | flag_castle), 'K'), bishop(), rook(), queen(),
                        with_xboard_letter(king(0), 'M'),
                        white_pawn(en_passant_flags, rank_range_zone(8, 8), "QRBK"),
                        black_pawn(en_passant_flags, rank_range_zone(1, 1), "QRBK")});
    add_double_steps(g, 2, 7);
    set_piece_values(g, {{"Q", 950}, {"R", 500}, {"B", 325}, {"N", 320}, {"K", 220}, {"P", 100}, {"p", 100}});
    complete_setup(g);
    store_variant_texts(g, "rkbqnbkr/pppppppp/8/8/8/8/PPPPPPPP/RKBQNBKR/ w KQkq -", nullptr, "Knightmate");
    return g;
}

// White starts with the Maharaja alone, a royal piece that moves as Queen and Knight, against a
// full chess army. Both it and the King are royal types, one for each side's array.
game* setup_maharaja() {
    game* g = begin_setup(8, 8);
    // The Sepoys' pawns promote as in chess; without promotion letters a
    // pawn could never step onto its last rank.
    add_piece_types(g, {knight(), bishop(), rook(), queen(), queen_knight("Maharaja", "M,m", "M", flag_royal),
                        king(flag_royal | flag_castle), white_pawn(0, rank_range_zone(8, 8), "QRBN"),
                        black_pawn(0, rank_range_zone(1, 1), "QRBN")});
    add_double_steps(g, 2, 7);
    set_piece_values(g, {{"M", 1200}, {"Q", 950}, {"R", 500}, {"B", 325}, {"N", 320}, {"P", 100}, {"p", 100}});
    complete_setup(g);
    store_variant_texts(g, "rnbqkbnr/pppppppp/8/8/8/8/8/4M3/ w KQkq -",
                        "(.....................Mpnbrq................k) 8x8+0_fairy", "Maharaja and the Sepoys");
    return g;
}

// The Amazon takes the Queen's place on the d-file and among the promotion letters. There is no
// Queen type, so the chess value list does not fit.
game* setup_amazon_chess() {
    game* g = begin_setup(8, 8);
    add_piece_types(g, {knight(), bishop(), rook(), queen_knight("Amazon", "A,a", "A"), king(flag_royal | flag_castle),
                        white_pawn(en_passant_flags, rank_range_zone(8, 8), "ARBN"),
                        black_pawn(en_passant_flags, rank_range_zone(1, 1), "ARBN")});
    add_double_steps(g, 2, 7);
    set_piece_values(g, {{"A", 1200}, {"R", 500}, {"B", 325}, {"N", 320}, {"P", 100}, {"p", 100}});
    complete_setup(g);
    store_variant_texts(g, "rnbakbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBAKBNR w KQkq -",
                        "(PNBR..............A..Kpnbr..............a..k) 8x8+0_fairy", "Amazon chess");
    return g;
}

// White plays the chess army and Black the Spartan one, with Kings on c8 and f8. Only White has
// castling rights, and no pawn type has the en-passant flags.
game* setup_spartan_chess() {
    game* g = begin_setup(8, 8);
    add_piece_types(g, {knight(), bishop(), rook(), queen(), king(flag_royal | flag_castle),
                        white_pawn(0, rank_range_zone(8, 8), "QRBN"),
                        simple_piece("General", "slide (H,V) + leap (1,1)", "G,g", "G"),
                        simple_piece("Warlord", "slide (D,A) + leap (2,1)", "W,w", "W"),
                        simple_piece("Captain", "leap (1,0)|leap (2,0)", "C,c", "C"),
                        {"Lieutenant", "leap (1,1)|(2,2) + step W,E", "leap (1,1)|(2,2)", 0, 0, "", "L,l", "L"},
                        {"Hoplite", "step SE, SW", "step S", 0, rank_range_zone(1, 1), "KGWCL", ",h", " "}});
    set_piece_special_move(g, "P", rank_range_zone(2, 2), parse_step("step 2N"));
    // A leap of (2,2) needs no direction: from rank 7 the backward squares would lie on rank 9,
    // off the board, so a Hoplite on c7 reaches only a5 and e5.
    set_piece_special_move(g, "h", rank_range_zone(7, 7), parse_leap("leap (2,2)"));
    // Black has two Kings, so a Hoplite may become a King while one is left.
    set_royal_piece_limit(g, 1, 2);
    // The King has a value because Black can own two: a Hoplite that becomes a King gains 475 -
    // 100 = 375.
    set_piece_values(g, {{"Q", 975}, {"R", 500}, {"B", 325}, {"N", 320}, {"P", 100}, {"G", 725}, {"W", 825},
                         {"C", 300}, {"L", 310}, {"h", 100}, {"K", 475}});
    // These steps are called singly, in place of complete_setup, so that the Hoplite's square
    // weights are set after the analysis but before the evaluation tables are built.
    analyse_setup(g);
    set_piece_square_weights(g, "h", 2, 0, 2);
    init_evaluation_tables(g);
    build_super_piece_reach();
    store_variant_texts(g, "lgkcckwl/hhhhhhhh/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ -", nullptr, "Spartan chess");
    return g;
}

}  // namespace vexlar
