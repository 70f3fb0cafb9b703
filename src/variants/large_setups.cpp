// The variants on boards wider or taller than 8x8 with compound pieces:
// Capablanca and Gothic, Janus, Grand and Indian Grand chess.
#include <utility>

#include "board/geometry.h"
#include "board/piece_set.h"
#include "variants/setup_helpers.h"
#include "variants/setups.h"

namespace vexlar {

// Gothic chess builds on this game, so its types, values and castling squares serve both.
game* setup_capablanca_chess() {
    game* g = begin_setup(10, 8);
    add_piece_types(g, {knight(), bishop(), rook(), queen(), bishop_knight("Archbishop", "A,a", "A"),
                        rook_knight("Chancellor", "C,c", "C"), king(flag_royal | flag_castle),
                        white_pawn(en_passant_flags, rank_range_zone(8, 8), "QACRBN"),
                        black_pawn(en_passant_flags, rank_range_zone(1, 1), "QACRBN")});
    add_double_steps(g, 2, 7);
    set_piece_values(g, {{"Q", 950}, {"C", 875}, {"A", 825}, {"R", 475}, {"B", 350}, {"N", 275}, {"P", 100},
                         {"p", 100}});
    // The first argument is the wing, not the side as in define_castling: 1 is toward the j-file,
    // 0 toward the a-file. Then come the King's end square, the squares of King and Rook, those
    // that must be empty and those that must not be attacked.
    write_castling(1, "i1", "f1 j1", "g1 h1 i1", "f1 g1 h1 i1");
    // b1 must be empty for the Rook to pass, but it may be attacked, since the King goes only from
    // f1 to c1.
    write_castling(0, "c1", "a1 f1", "b1 c1 d1 e1", "c1 d1 e1 f1");
    complete_setup(g);
    store_variant_texts(g, "rnabqkbcnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNABQKBCNR w KQkq -", nullptr,
                        "Capablanca chess");
    return g;
}

game* setup_gothic_chess() {
    // Only the array and the name change. The castling squares still fit because Gothic chess also
    // has its Kings on the f-file and its Rooks in the corners; another array reusing this setup
    // must keep that.
    game* g = setup_capablanca_chess();
    store_variant_texts(g, "rnbqckabnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNBQCKABNR w KQkq -", nullptr,
                        "Capablanca chess (Gothic)");
    return g;
}

game* setup_janus_chess() {
    game* g = begin_setup(10, 8);
    add_piece_types(g, {knight(), bishop(), rook(), queen(), bishop_knight("Janus", "J,j", "J"),
                        king(flag_royal | flag_castle), white_pawn(en_passant_flags, rank_range_zone(8, 8), "QJRBN"),
                        black_pawn(en_passant_flags, rank_range_zone(1, 1), "QJRBN")});
    add_double_steps(g, 2, 7);
    set_piece_values(g, {{"Q", 950}, {"J", 850}, {"R", 475}, {"B", 350}, {"N", 300}, {"P", 100}, {"p", 100}});
    // The King starts on e1 here, so it travels four files to i1 but only three to b1.
    write_castling(1, "i1", "e1 j1", "f1 g1 h1 i1", "e1 f1 g1 h1 i1");
    write_castling(0, "b1", "a1 e1", "b1 c1 d1", "c1 d1 e1");
    complete_setup(g);
    store_variant_texts(g, "rjnbkqbnjr/pppppppppp/10/10/10/10/PPPPPPPPPP/RJNBKQBNJR w KQkq -", nullptr,
                        "Janus chess");
    // The King stands on the e-file, so the castling toward the j-file is
    // the long one.
    castling_name_kingside = "O-O-O";
    // Both names are kept outside g, so setting them is not confined to the game returned here.
    castling_name_queenside = "O-O";
    return g;
}

game* setup_grand_chess() {
    game* g = begin_setup(10, 10);
    // The letter C has two meanings: the Cardinal in the array, values and promotion letters, but
    // the Marshal as the letter given to XBoard.
    add_piece_types(g, {knight(), bishop(), rook(), queen(), with_xboard_letter(bishop_knight("Cardinal", "C,c", "C"), 'A'),
                        with_xboard_letter(rook_knight("Marshal", "M,m", "M"), 'C'), king(flag_royal),
                        white_pawn(en_passant_flags, rank_range_zone(8, 10), "QMCRBN"),
                        black_pawn(en_passant_flags, rank_range_zone(1, 3), "QMCRBN")});
    // The pawns start on ranks 3 and 8, one rank further in than on the eight-rank boards.
    add_double_steps(g, 3, 8);
    // A pawn promotes only to a piece its side has lost.
    const std::pair<const char*, u8> limits[] = {{"Q", 1}, {"M", 1}, {"C", 1}, {"R", 2}, {"N", 2}, {"B", 2}};
    // The limits equal the counts in the starting array. A side with both Rooks on the board
    // cannot promote to a third; once one is lost, it can.
    for (int side = 0; side < 2; ++side)
        for (const auto& [letters, limit] : limits) set_piece_limit(g, side, letters, limit);
    set_piece_values(g, {{"Q", 950}, {"M", 875}, {"C", 825}, {"R", 475}, {"B", 350}, {"N", 275}, {"P", 100},
                         {"p", 100}});
    complete_setup(g);
    store_variant_texts(g, "r8r/1nbqkmcbn1/pppppppppp/10/10/10/10/PPPPPPPPPP/1NBQKMCBN1/R8R w - -",
                        "(PNBRQ..C........M....Kpnbrq..c........m....k)", "Grand chess");
    return g;
}

// The pawns have no double step and no en-passant flags, and promote only to a Queen.
game* setup_indian_grand_chess() {
    game* g = begin_setup(10, 10);
    add_piece_types(g, {knight(), bishop(), rook(), queen(), queen_knight("Amazon", "A,a", "A"),
                        bishop_knight("Cardinal", "C,c", "C"), rook_knight("Marshal", "M,m", "M"),
                        king(flag_royal | flag_castle), white_pawn(0, rank_range_zone(8, 10), "Q"),
                        black_pawn(0, rank_range_zone(1, 3), "Q")});
    set_piece_values(g, {{"A", 1150}, {"Q", 950}, {"M", 875}, {"C", 825}, {"R", 475}, {"B", 350}, {"N", 275},
                         {"P", 100}, {"p", 100}});
    complete_setup(g);
    // White's back rank is Black's read backwards, so the array is turned by half a circle, not
    // mirrored: the Kings stand on e10 and f1.
    store_variant_texts(g, "rnbqkacbnr/ppppmmpppp/4pp4/10/10/10/10/4PP4/PPPPMMPPPP/RNBCAKQBNR w - -",
                        "(PNBRQ..C........M.A..Kpnbrq..c........m.a..k) 10x10+0_fairy", "Indian Grand chess");
    return g;
}

}  // namespace vexlar
