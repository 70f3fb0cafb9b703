#include "search/see.h"

#include "board/attacks.h"
#include "board/geometry.h"
#include "board/make_move.h"

namespace vexlar {

namespace {

// Pieces change squares and colours only: keys, sums, holdings, en-passant
// data and the unmoved set are not the exchange's business.
template <class S>
void make_light(board& b, move m) {
    const int pickups = pickup_count(m), drops = drop_count(m);
    for (int i = 0; i < pickups; ++i) lift_piece_sets<S>(b, move_element_at(m, i));
    for (int i = pickups; i < pickups + drops; ++i) place_piece_sets<S>(b, move_element_at(m, i));
    if (!(m & move_keeps_side)) b.side_to_move ^= 1;
}

// The few square sets the exchange changes, taken from the board so that no
// whole board is copied per call. Pieces change squares and colours only;
// square types differ from the board's only where the first move put
// pieces, and on the target, whose type the exchange keeps itself.
template <class S>
struct exchange_sets {
    S side[2];
    S type[16];
};

template <class S>
void lift_exchange(exchange_sets<S>& x, move_element e) {
    const S keep = ~single_bit<S>(element_square(e));
    x.side[element_colour(e)] &= keep;
    x.type[element_type(e)] &= keep;
}

template <class S>
void place_exchange(exchange_sets<S>& x, move_element e) {
    const S bit = single_bit<S>(element_square(e));
    x.side[element_colour(e)] |= bit;
    x.type[element_type(e)] |= bit;
}

// The squares and types the first move puts pieces on, unpacked once.
struct first_move_drops {
    int count = 0;
    int square[3];
    int type[3];
};

inline first_move_drops drops_of(move m) {
    first_move_drops d;
    const int pickups = pickup_count(m), drops = drop_count(m);
    for (int i = pickups; i < pickups + drops; ++i) {
        const move_element e = move_element_at(m, i);
        d.square[d.count] = element_square(e);
        d.type[d.count++] = element_type(e);
    }
    return d;
}

// The type on an occupied square once the first move is made; of two drops
// on one square the later counts.
inline int type_after_move(const board& b, const first_move_drops& d, int square) {
    for (int i = d.count - 1; i >= 0; --i)
        if (d.square[i] == square) return d.type[i];
    return b.square_piece[square];
}

// Every piece of either colour that could capture on the target.
template <class S>
S exchange_attackers(const board& b, const first_move_drops& drops, const exchange_sets<S>& x, int target,
                      S occupancy) {
    const piece_set& ps = *b.pieces;
    const S all = x.side[0] | x.side[1];
    S candidates = all & reach_table<S>()[target];
    S attackers = 0;
    while (candidates) {
        const int t = type_after_move(b, drops, first_square(candidates));
        const S pieces = all & x.type[t];
        candidates &= ~x.type[t];
        const movement_descriptor cd = ps.capture_descriptor[t];
        if (const int index = stepper_index(cd)) attackers |= stepper_reverse<S>(index)[target] & pieces;
        if (const u32 dirs = directions_towards<S>(cd & slider_dirs_mask, pieces, target))
            attackers |= line_attacks<S>(slider_captures, dirs, occupancy, target) & pieces;
        if (cd & hopper_dirs_mask)
            attackers |= line_attacks<S>(hopper_captures, (cd >> 4) & 15, occupancy, target) & pieces;
        if (cd & has_leaper) {
            const movement_descriptor md = ps.move_descriptor[t];
            // A reversible leap is looked up backwards from the target.
            if (!(cd & side_dependent) && !(md & (has_second_leg | has_mask)) && leaper_reversible[leaper_index(md)]) {
                attackers |= leaper_table<S>(0, leaper_index(md))[target] & pieces;
                continue;
            }
            S group = pieces & ~attackers;
            while (group) {
                const int p = pop_first_square(group);
                const int side = (cd & side_dependent) ? (has_bit(x.side[1], p) ? 1 : 0) : 0;
                if (has_bit(leaper_targets<S>(md, occupancy, p, side), target)) attackers |= single_bit<S>(p);
            }
        }
    }
    return attackers;
}

template <class S>
i32 static_exchange(const board& b, move m) {
    const piece_set& ps = *b.pieces;
    i32 gain[32];
    i32 material = 0;
    const int pickups = pickup_count(m), drops = drop_count(m);
    for (int i = 0; i < pickups + drops; ++i) {
        const move_element e = move_element_at(m, i);
        const i32 value = ps.piece_value[element_type(e)];
        const bool white = element_colour(e) == 0;
        material += (i < pickups) == white ? -value : value;
    }
    gain[0] = b.side_to_move ? -material : material;
    if (gain[0] > ps.piece_value[element_type(move_element_at(m, 0))]) return gain[0];

    exchange_sets<S> x;
    x.side[0] = slot<S>(b.side_set[0]);
    x.side[1] = slot<S>(b.side_set[1]);
    for (int t = 0; t < ps.type_count; ++t) x.type[t] = slot<S>(b.type_set[t]);
    for (int i = 0; i < pickups; ++i) lift_exchange(x, move_element_at(m, i));
    for (int i = pickups; i < pickups + drops; ++i) place_exchange(x, move_element_at(m, i));
    int side = (m & move_keeps_side) ? b.side_to_move : b.side_to_move ^ 1;
    const int target = move_to_square(m);
    const S target_bit = single_bit<S>(target);
    const S occupancy = x.side[0] | x.side[1] | target_bit;
    const first_move_drops placed = drops_of(m);
    S attackers = exchange_attackers<S>(b, placed, x, target, occupancy);
    if (!attackers) return gain[0];

    int on_target = type_after_move(b, placed, target);
    int d = 0;
    for (;;) {
        gain[d + 1] = ps.piece_value[on_target] - gain[d];
        if (d + 2 >= 32) break;  // the list is full: deeper recaptures are not weighed
        const S mine = attackers & x.side[side];
        if (!mine) break;
        int attacker = -1;
        for (int k = 0; k < ps.type_count && attacker < 0; ++k) {
            const S of_type = mine & x.type[ps.value_order[k]];
            if (of_type) attacker = lowest_square(of_type);
        }
        if (attacker < 0) break;
        const S attacker_bit = single_bit<S>(attacker);
        const int attacker_type = type_after_move(b, placed, attacker);
        x.side[side] = (x.side[side] & ~attacker_bit) | target_bit;
        x.side[side ^ 1] &= ~target_bit;
        x.type[attacker_type] &= ~attacker_bit;
        x.type[on_target] &= ~target_bit;
        x.type[attacker_type] |= target_bit;
        on_target = attacker_type;
        side ^= 1;
        attackers &= ~attacker_bit;
        ++d;
    }
    for (int k = d - 1; k >= 0; --k) gain[k] = gain[k] < -gain[k + 1] ? gain[k] : -gain[k + 1];
    return gain[0];
}

}  // namespace

i32 evaluate_static_exchange(const board& b, move m) {
    return b.large_board ? static_exchange<large_bitboard>(b, m) : static_exchange<bitboard>(b, m);
}

void make_move_on_copy_128(board& copy, move m) { make_light<large_bitboard>(copy, m); }

}  // namespace vexlar
