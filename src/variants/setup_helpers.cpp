/*
 * Turns piece tables written as text into the types of a game record, and builds the square sets
 * that go with them. A move text is split into parts, the parts are parsed into movement
 * descriptors, and these are combined before the type is added. Zones and square numbers are
 * computed from the current board_width and board_height, so begin_setup must run before a zone is
 * built. Piece values must be in place before analyse_setup, which sorts by them. Castling data
 * goes into shared tables, not into the game record.
 */
#include "variants/setup_helpers.h"

#include <cctype>
#include <cstring>
#include <string>

#include "board/analysis.h"
#include "board/attacks.h"
#include "board/castling.h"
#include "board/geometry.h"
#include "board/movement.h"
#include "board/piece_set.h"
#include "search/eval_tables.h"

namespace vexlar {

piece_definition knight(u8 flags) { return {"Knight", "leap (2,1)", nullptr, flags, 0, "", "N,n", "N"}; }
piece_definition bishop() { return {"Bishop", "slide (D,A)", nullptr, 0, 0, "", "B,b", "B"}; }
piece_definition rook() { return {"Rook", "slide (H,V)", nullptr, 0, 0, "", "R,r", "R"}; }
piece_definition queen() { return {"Queen", "slide (H,V,D,A)", nullptr, 0, 0, "", "Q,q", "Q"}; }
piece_definition king(u8 flags) { return {"King", "leap (0,1)|(1,1)", nullptr, flags, 0, "", "K,k", "K"}; }

piece_definition simple_piece(const char* name, const char* move, const char* symbols, const char* notation,
                              u8 flags) {
    return {name, move, nullptr, flags, 0, "", symbols, notation};
}

piece_definition bishop_knight(const char* name, const char* symbols, const char* notation) {
    return simple_piece(name, "slide (D,A) + leap (2,1)", symbols, notation);
}

piece_definition rook_knight(const char* name, const char* symbols, const char* notation) {
    return simple_piece(name, "slide (H,V) + leap (2,1)", symbols, notation);
}

piece_definition queen_knight(const char* name, const char* symbols, const char* notation, u8 flags) {
    return simple_piece(name, "slide (H,V,D,A) + leap (2,1)", symbols, notation, flags);
}

piece_definition with_xboard_letter(piece_definition piece, char letter) {
    piece.xboard_letter = letter;
    return piece;
}

piece_definition white_pawn(u8 flags, large_bitboard promotion_zone, const char* promotion_letters) {
    return {"Pawn", "step N", "step NE, NW", flags, promotion_zone, promotion_letters, "P", " "};
}

// The leading comma leaves white's place in the symbol text empty, so this type has a letter for
// black only; compare "N,n", which serves both sides.
piece_definition black_pawn(u8 flags, large_bitboard promotion_zone, const char* promotion_letters) {
    return {"Pawn", "step S", "step SE, SW", flags, promotion_zone, promotion_letters, ",p", " "};
}

namespace {

constexpr const char part_separator[] = " + ";
// Bounds both arrays below; the constructor stops after this many parts and does not read the rest
// of the text.
constexpr int max_parts = 4;

// The parts of one type's move text, each parsed once in text order.
struct compound_movement {
    std::string texts[max_parts];
    movement_descriptor parts[max_parts] = {};
    int count = 0;
    movement_descriptor combined = 0;

    explicit compound_movement(const char* text) {
        const char* p = text;
        while (p && count < max_parts) {
            const char* end = std::strstr(p, part_separator);
            texts[count].assign(p, end ? static_cast<std::size_t>(end - p) : std::strlen(p));
            // The built-in sets stay within the registries by construction,
            // so a full registry cannot occur here; a part that found none
            // would be left out rather than poison the descriptor.
            parts[count] = parse_movement(texts[count].c_str());
            if (parts[count] == ~0u) parts[count] = 0;
            combined |= parts[count];
            ++count;
            // sizeof counts the terminating zero, so one is taken off to step over exactly the
            // three characters of " + ". For "slide (D,A) + leap (2,1)" the second pass starts at
            // "leap", finds no separator and ends the loop with a null p.
            p = end ? end + sizeof part_separator - 1 : nullptr;
        }
    }

    // The capture descriptor: a part's own descriptor when the text names
    // one, else the text parsed by itself.
    movement_descriptor capture(const char* text) const {
        if (!text) return combined;
        // The match is on the whole text of one part. A pawn's "step NE, NW" does not equal its
        // "step N", so it falls through to a parse of its own.
        for (int i = 0; i < count; ++i)
            if (texts[i] == text) return parts[i];
        const compound_movement own(text);
        return own.combined;
    }
};

}  // namespace

game* begin_setup(int files, int ranks) {
    game* g = create_game();
    set_board_size(g, files, ranks);
    reset_movement_tables();
    return g;
}

void add_piece_types(game* g, std::initializer_list<piece_definition> pieces) {
    for (const piece_definition& p : pieces) {
        const compound_movement move(p.move);
        const movement_descriptor capture = move.capture(p.capture);
        // A type just added is the last one, so its index is type_count - 1. When nothing was
        // added that index belongs to an earlier type, whose letter must not be overwritten.
        if (add_piece_type(g, move.combined, capture, p.flags, p.promotion_zone, p.promotion_letters, p.name,
                           p.symbols, p.notation))
            g->piece_set.xboard_letter[g->piece_set.type_count - 1] = p.xboard_letter;
    }
}

// Each zone is a single rank, so the extra step applies from there alone. With ranks 2 and 7 on an
// 8x8 board the zones are squares 8 to 15 and 48 to 55.
void add_double_steps(game* g, int white_rank, int black_rank) {
    set_piece_special_move(g, "P", rank_range_zone(white_rank, white_rank), parse_step("step 2N"));
    set_piece_special_move(g, "p", rank_range_zone(black_rank, black_rank), parse_step("step 2S"));
}

void set_piece_values(game* g, std::initializer_list<piece_value_entry> values) {
    for (const piece_value_entry& v : values) set_piece_value(g, v.letters, v.value);
}

// Split from complete_setup so that a set-up can do work of its own between the analysis and the
// building of the evaluation tables.
void analyse_setup(game* g) {
    sort_piece_types_by_value(g);
    analyse_piece_types(g);
    derive_piece_eval_parameters(g);
}

void complete_setup(game* g) {
    analyse_setup(g);
    init_evaluation_tables(g);
    build_super_piece_reach();
}

void store_variant_texts(game* g, const char* start_fen, const char* xboard_pieces, const char* name) {
    // Assigning a null char pointer to a std::string is undefined, so a text of none is stored as
    // an empty one.
    g->start_fen = start_fen ? start_fen : "";
    g->xboard_pieces = xboard_pieces ? xboard_pieces : "";
    g->variant_name = name ? name : "";
}

// Both ends are included, and a first rank above the last gives the empty set. The ranks must lie
// on the board, as they are not checked here.
large_bitboard rank_range_zone(int first_rank, int last_rank) {
    large_bitboard zone = 0;
    for (int r = first_rank; r <= last_rank; ++r)
        for (int f = 0; f < board_width; ++f) zone |= single_bit<large_bitboard>((r - 1) * board_width + f);
    return zone;
}

large_bitboard file_zone(const char* file_letters) {
    large_bitboard zone = 0;
    for (const char* c = file_letters; *c; ++c) {
        const int f = *c - 'a';
        // Characters that name no file of the live board are passed over, so "j" adds nothing when
        // the board has eight files.
        if (f < 0 || f >= board_width) continue;
        for (int r = 0; r < board_height; ++r) zone |= single_bit<large_bitboard>(r * board_width + f);
    }
    return zone;
}

// Squares are numbered along the ranks from a1 = 0: "e1" is 4 on a board eight wide, and "j10" is
// 9 * 10 + 9 = 99 on one ten wide. The name must be a lower-case file letter and a rank on the
// board; the result is not range-checked.
int square_by_name(const char* name) {
    const int file = name[0] - 'a';
    int rank = 0;
    for (const char* p = name + 1; std::isdigit(static_cast<unsigned char>(*p)); ++p) rank = rank * 10 + (*p - '0');
    return (rank - 1) * board_width + file;
}

large_bitboard named_squares_zone(const char* names) {
    large_bitboard zone = 0;
    for (const char* p = names; *p;) {
        while (*p == ' ') ++p;
        if (!*p) break;
        // The rank's digits end at the first other character, so the name can be read in place
        // from the middle of the list.
        zone |= single_bit<large_bitboard>(square_by_name(p));
        while (*p && *p != ' ') ++p;
    }
    return zone;
}

// The three lists may be empty but not null, since they are read without a check. Their squares
// must stand on the first rank for the shift to put black's on the last.
void write_castling(int kind, const char* destination, const char* unmoved, const char* empty,
                    const char* safe) {
    // The distance from a first-rank square to the same file on the last rank: 56 on an 8x8 board,
    // which takes g1 (6) to g8 (62).
    const int last_rank = board_width * (board_height - 1);
    const large_bitboard sets[3] = {named_squares_zone(unmoved), named_squares_zone(empty), named_squares_zone(safe)};
    for (int side = 0; side < 2; ++side) {
        const int shift = side ? last_rank : 0;
        castling128.castle_unmoved_mask[kind][side] = sets[0] << shift;
        castling128.castle_empty_mask[kind][side] = sets[1] << shift;
        castling128.castle_safe_mask[kind][side] = sets[2] << shift;
        // The 64-bit tables are filled alongside the 128-bit ones from the same shifted sets,
        // keeping the low word only, so the two must be changed together.
        castling64.castle_unmoved_mask[kind][side] = low_word(sets[0] << shift);
        castling64.castle_empty_mask[kind][side] = low_word(sets[1] << shift);
        castling64.castle_safe_mask[kind][side] = low_word(sets[2] << shift);
        castle_king_target[kind][side] = square_by_name(destination) + shift;
    }
}

}  // namespace vexlar
