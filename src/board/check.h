// Check detection: a side is in check when it has royal pieces and every one
// of them is attacked.
#pragma once

#include "board/castling.h"
#include "board/game.h"

namespace vexlar {

// Whether a piece of the attacker among the candidates could capture on the
// target. Lines, steps and reversible leaps are looked up backwards from the
// target, so that a whole piece type costs one table read; other leapers are
// computed forwards piece by piece. The answer is that of the capture-target
// test.
template <class S>
inline bool is_square_attacked(const board& b, int target, int attacker, S candidates, S occupancy) {
    const piece_set& ps = *b.pieces;
    const S empty = ~occupancy;
    while (candidates) {
        const int t = b.square_piece[first_square(candidates)];
        const S pieces = candidates & slot<S>(b.type_set[t]);
        candidates &= ~pieces;
        const movement_descriptor cd = ps.capture_descriptor[t];
        if (const u32 dirs = directions_towards<S>(cd & slider_dirs_mask, pieces, target))
            if (line_attacks<S>(slider_captures, dirs, occupancy, target) & pieces) return true;
        if ((cd & hopper_dirs_mask) && (line_attacks<S>(hopper_captures, (cd >> 4) & 15, occupancy, target) & pieces))
            return true;
        if (const int index = stepper_index(cd)) {
            if (stepper_reverse<S>(index)[target] & pieces) return true;
            for (unsigned dirs = stepper_long_dirs[index]; dirs; dirs &= dirs - 1) {
                const int dir = std::countr_zero(dirs);
                int n = step_count(stepper_patterns[index], dir);
                S x = step_set(single_bit<S>(target), dir ^ 4) & empty;
                while (--n > 0 && x) {
                    x = step_set(x, dir ^ 4);
                    if (x & pieces) return true;
                    x &= empty;
                }
            }
        }
        if (cd & has_leaper) {
            const movement_descriptor md = ps.move_descriptor[t];
            if (!(cd & side_dependent) && !(md & (has_second_leg | has_mask)) && leaper_reversible[leaper_index(md)]) {
                if (leaper_table<S>(0, leaper_index(md))[target] & pieces) return true;
            } else {
                const int side = (cd & side_dependent) ? attacker : 0;
                S group = pieces;
                while (group)
                    if (has_bit(leaper_targets<S>(md, occupancy, pop_first_square(group), side), target)) return true;
            }
        }
    }
    return false;
}

template <class S>
inline bool royals_attacked(const board& b, int side) {
    S royals = slot<S>(b.side_set[side]) & slot<S>(b.royal_set);
    if (!royals) return false;
    const int opponent = side ^ 1;
    const S occupancy = slot<S>(b.side_set[0]) | slot<S>(b.side_set[1]);
    const S reach = super_piece_reach<S>(royals);
    const S candidates = slot<S>(b.side_set[opponent]) & reach;
    S taboo_attacks = 0;
    if constexpr (is_large_v<S>) {
        // Royal pieces facing each other on an open file attack each other.
        if (b.rule_flags & rule_taboo) {
            const S facing = candidates & slot<S>(b.royal_set);
            if (facing) taboo_attacks = file_attacks_128(column_slider_attacks_128, occupancy, first_square(facing));
        }
    }
    while (royals) {
        const int r = pop_first_square(royals);
        if (has_bit(taboo_attacks, r)) continue;
        if (!is_square_attacked<S>(b, r, opponent, candidates, occupancy)) return false;
    }
    return true;
}

// True when no piece type of the variant attacks through a square other than
// along a straight line: no hoppers, no steppers of more than one step, no
// two-leg leapers. Then vacating a square off the queen lines of a royal
// piece cannot uncover an attack on it.
bool discoveries_only_along_lines(const piece_set& ps);

// A cheap answer, for a side not in check, to whether a move cannot leave
// its royal pieces attacked; when it does not apply the full test decides.
template <class S>
struct legality_shortcut {
    bool usable;
    S royals;
    S lines;
};

template <class S>
inline legality_shortcut<S> make_legality_shortcut(const board& b, int side, bool lines_only) {
    legality_shortcut<S> shortcut{false, 0, 0};
    if (!lines_only || b.in_check) return shortcut;
    shortcut.royals = slot<S>(b.side_set[side]) & slot<S>(b.royal_set);
    if (!shortcut.royals) return shortcut;
    for (S r = shortcut.royals; r;) shortcut.lines |= queen_lines<S>()[pop_first_square(r)];
    shortcut.usable = true;
    return shortcut;
}

// Whether the move surely leaves the side's royal pieces as unattacked as
// they were: no royal piece moves and no square it vacates lies on one of
// their queen lines.
template <class S>
inline bool move_surely_legal(const legality_shortcut<S>& shortcut, move m) {
    if (!shortcut.usable) return false;
    const int pickups = pickup_count(m), drops = drop_count(m);
    S vacated = 0;
    for (int i = 0; i < pickups; ++i) vacated |= single_bit<S>(element_square(move_element_at(m, i)));
    if (vacated & shortcut.royals) return false;
    for (int i = pickups; i < pickups + drops; ++i) vacated &= ~single_bit<S>(element_square(move_element_at(m, i)));
    return !(vacated & shortcut.lines);
}

inline bool is_in_check(const game* g, int side) {
    return g->large_board_copy ? royals_attacked<large_bitboard>(g->board, side)
                               : royals_attacked<bitboard>(g->board, side);
}

}  // namespace vexlar
