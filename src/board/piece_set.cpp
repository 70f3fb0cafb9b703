/*
 * Builds a game's piece set and changes its types afterwards. add_piece_type appends types in
 * order, up to 16; the later setters look a type up by the first character of letters, and those
 * that return int give 0 when no type has it. add_piece_type and confine_piece_to_zone store zones
 * through set_zone, which fills the half of the slot that the game's layout uses. The notation
 * table, the sort keys and the geometry masks are process-wide, so all games share them.
 */
#include "board/piece_set.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "board/geometry.h"

namespace vexlar {

char notation_letter_table[17];
i32 piece_sort_key[16];

int find_type_by_symbol(const piece_set& ps, char letter, bool* white) {
    if (!letter) return -1;
    for (int t = 0; t < ps.type_count; ++t) {
        const std::size_t at = ps.piece_symbols[t].find(letter);
        if (at != std::string::npos) {
            // Position 0 is the white letter: with symbols "Nn", 'N' sets true and 'n' false.
            if (white) *white = at == 0;
            return t;
        }
    }
    return -1;
}

namespace {

int type_of_letters(game* g, const char* letters) {
    if (!g || !letters) return -1;
    return find_type_by_symbol(g->piece_set, letters[0]);
}

void set_zone(const game* g, set_slot& s, large_bitboard zone) {
    if (g->large_board_copy) s.large = zone;
    else s.small = low_word(zone);
}

}  // namespace

int add_piece_type(game* g, movement_descriptor move_d, movement_descriptor capture_d, u8 flags,
                   large_bitboard promotion_zone, const char* promotion_letters, const char* name,
                   const char* symbols, const char* notation) {
    // A seventeenth type is refused with the set unchanged.
    if (!g || g->piece_set.type_count >= 16) return 0;
    piece_set& ps = g->piece_set;
    const int t = ps.type_count;
    ps.promotion_choices[t] = 0;
    // Only types added before this one are searched, so the promotion targets have to be defined
    // first; a letter that matches none is passed over. Targets 1 and 3 give 2 | 8 = 10.
    for (const char* c = promotion_letters ? promotion_letters : ""; *c; ++c)
        for (int i = 0; i < t; ++i)
            if (ps.piece_symbols[i].find(*c) != std::string::npos) ps.promotion_choices[t] |= 1u << i;
    ps.move_descriptor[t] = move_d;
    ps.capture_descriptor[t] = capture_d;
    ps.piece_flags[t] = flags;
    ps.special_zone[t] = set_slot{};
    set_zone(g, ps.promotion_zone[t], promotion_zone);
    set_zone(g, ps.drop_zone[t], g->large_board_copy ? board_mask_128 : board_mask_64);
    ps.piece_name[t] = name ? name : "";
    ps.piece_symbols[t] = symbols ? symbols : "";
    ps.notation_letter[t] = notation ? notation : "";
    const u8 limit = (flags & flag_royal) ? 1 : no_promotion_limit;
    ps.promotion_limit[t][0] = ps.promotion_limit[t][1] = limit;
    // Raised before the letters are reloaded, since the loader runs up to type_count and would
    // miss the new type.
    ps.type_count = t + 1;
    load_notation_letters(ps);
    return 1;
}

void load_notation_letters(const piece_set& ps) {
    for (int t = 0; t < ps.type_count; ++t)
        notation_letter_table[t] = ps.notation_letter[t].empty() ? 0 : ps.notation_letter[t][0];
    // With 16 types this is entry 16, the reason for 17 entries.
    notation_letter_table[ps.type_count] = 0;
}

int set_piece_special_move(game* g, const char* letters, large_bitboard zone, movement_descriptor d) {
    const int t = type_of_letters(g, letters);
    if (t < 0) return 0;
    set_zone(g, g->piece_set.special_zone[t], zone);
    g->piece_set.special_descriptor[t] = d;
    return 1;
}

int set_piece_value(game* g, const char* letters, i16 value) {
    const int t = type_of_letters(g, letters);
    if (t < 0) return 0;
    g->piece_set.piece_value[t] = value;
    return 1;
}

int compare_piece_values(const void* a, const void* b) {
    // The arguments point to type indices, so piece_sort_key must be filled before the sort.
    return piece_sort_key[*static_cast<const i32*>(a)] - piece_sort_key[*static_cast<const i32*>(b)];
}

void sort_piece_types_by_value(game* g) {
    piece_set& ps = g->piece_set;
    for (int i = 0; i < 16; ++i) {
        // The bonus puts a royal type late in the ascending order: worth 300, its key is 16300.
        piece_sort_key[i] = ps.piece_value[i] + ((ps.piece_flags[i] & flag_royal) ? 16000 : 0);
        ps.value_order[i] = i;
    }
    // Entries from type_count on keep their own index. qsort gives no fixed order to types of
    // equal key.
    std::qsort(ps.value_order, static_cast<std::size_t>(ps.type_count), sizeof(i32), compare_piece_values);
}

void set_royal_piece_limit(game* g, int side, u8 limit) {
    piece_set& ps = g->piece_set;
    for (int t = 0; t < ps.type_count; ++t)
        if (ps.piece_flags[t] & flag_royal) ps.promotion_limit[t][side & 1] = limit;
}

void set_piece_limit(game* g, int side, const char* letters, u8 limit) {
    if (!letters || !*letters) return;
    piece_set& ps = g->piece_set;
    // Unlike the lookups that stop at the first match, this reaches each type whose symbols hold
    // the letter.
    for (int t = 0; t < ps.type_count; ++t)
        if (ps.piece_symbols[t].find(letters[0]) != std::string::npos) ps.promotion_limit[t][side & 1] = limit;
}

void set_rule_flags(game* g, u32 bits) { g->board.rule_flags |= bits; }
void clear_rule_flags(game* g, u32 bits) { g->board.rule_flags &= ~bits; }

int set_piece_drop_zone(game* g, const char* letters, bitboard zone) {
    const int t = type_of_letters(g, letters);
    if (t < 0) return 0;
    g->piece_set.drop_zone[t].small = zone;
    return 1;
}

void set_side_drop_zone(game* g, int side, bitboard zone) { g->board.side_drop_zone[side & 1].small = zone; }

int confine_piece_to_zone(game* g, const char* letters, large_bitboard zone) {
    const int t = type_of_letters(g, letters);
    if (t < 0) return 0;
    piece_set& ps = g->piece_set;
    const bool large = g->large_board_copy;
    auto clone = [&](movement_descriptor d) {
        return large ? clone_masked_leaper_table_128(d, zone) : clone_masked_leaper_table_64(d, low_word(zone));
    };
    const movement_descriptor md = ps.move_descriptor[t], cd = ps.capture_descriptor[t];
    // Both clones are made before anything is stored, so a full table registry leaves the piece's
    // descriptors unchanged.
    const movement_descriptor move_clone = clone(md);
    if (move_clone == ~0u) return 0;
    // Equal move and capture descriptors share one clone, which saves one of the 16 table slots.
    movement_descriptor capture_clone = move_clone;
    if (cd != md) {
        capture_clone = clone(cd);
        if (capture_clone == ~0u) return 0;
    }
    // The lower half with slider, hopper and stepper bits stays as it was; the leaper half alone
    // comes from the clone.
    ps.move_descriptor[t] = (md & 0xFFFF) | (move_clone & leaper_part_mask);
    ps.capture_descriptor[t] = (cd & 0xFFFF) | (capture_clone & leaper_part_mask);
    set_zone(g, ps.confinement_zone[t], zone);
    if (ps.piece_flags[t] & flag_royal) g->board.rule_flags |= rule_royal_zone;
    return 1;
}

int find_piece_type_by_letter(game* g, const char* letters) { return type_of_letters(g, letters); }

int set_piece_square_weights(game* g, const char* letters, i32 advance, i32 second_rank, i32 centre) {
    const int t = type_of_letters(g, letters);
    if (t < 0) return 0;
    g->piece_set.advance_weight[t] = advance;
    g->piece_set.second_rank_weight[t] = second_rank;
    g->piece_set.centre_weight[t] = centre;
    return 1;
}

// Takes the square out of the shared geometry masks, and nothing here puts it back. Leaper and
// stepper tables are not touched.
void exclude_square(game* g, int square) {
    if (square < 0 || square >= 128) return;
    if (g->large_board_copy) {
        const large_bitboard keep = ~single_bit<large_bitboard>(square);
        geometry<large_bitboard>& m = geo128;
        m.board_mask &= keep;
        m.edge &= keep;
        m.file_a &= keep;
        m.last_file &= keep;
        m.lower_half &= keep;
        m.upper_half &= keep;
        for (int i = 0; i < 16; ++i) {
            m.rank_masks[i] &= keep;
            m.file_masks[i] &= keep;
            m.ranks_above[i] &= keep;
            m.ranks_below[i] &= keep;
        }
    } else {
        if (square >= 64) return;
        const bitboard keep = ~single_bit<bitboard>(square);
        geometry<bitboard>& m = geo64;
        m.board_mask &= keep;
        m.edge &= keep;
        m.light_squares &= keep;
        m.dark_squares &= keep;
        for (int i = 0; i < 8; ++i) m.rank_masks[i] &= keep;
    }
}

void add_flag_square(game* g, int side, int square) {
    if (square < 0 || square >= 128) return;
    // ORed in, so repeated calls collect several squares for a side.
    if (g->large_board_copy) g->flag_squares[side & 1].large |= single_bit<large_bitboard>(square);
    else if (square < 64) g->flag_squares[side & 1].small |= single_bit<bitboard>(square);
}

}  // namespace vexlar
