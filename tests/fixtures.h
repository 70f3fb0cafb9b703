// Small test games built directly through the definition interface.
#pragma once

#include <initializer_list>
#include <string>

#include "board/attacks.h"
#include "board/game.h"
#include "board/geometry.h"
#include "board/movement.h"
#include "board/piece_set.h"
#include "board/zobrist.h"

namespace vexlar::testing {

// Square number from a name such as "e4" or "j10" on the live board.
inline int sq(const char* name) {
    const int file = name[0] - 'a';
    int rank = 0;
    for (const char* p = name + 1; *p; ++p) rank = rank * 10 + (*p - '0');
    return (rank - 1) * board_width + file;
}

// A set of the given squares, e.g. squares<bitboard>({"b3", "c2"}).
template <class S>
inline S squares(std::initializer_list<const char*> names) {
    S set = 0;
    for (const char* name : names) set |= single_bit<S>(sq(name));
    return set;
}

// The squares of a set as names in ascending square order, "b3 c2" style;
// a square beyond the live board shows as "#n".
template <class S>
inline std::string names(S set) {
    std::string text;
    for (int s = 0; s < square_capacity_v<S>; ++s) {
        if (!has_bit(set, s)) continue;
        if (!text.empty()) text += ' ';
        if (square_names[s]) {
            text += square_names[s];
        } else {
            text += '#';
            text += std::to_string(s);
        }
    }
    return text;
}

inline large_bitboard rank_zone(int rank_number) {
    large_bitboard zone = 0;
    for (int f = 0; f < board_width; ++f) zone |= single_bit<large_bitboard>((rank_number - 1) * board_width + f);
    return zone;
}

// What the front end builds once at start-up.
inline void init_process_tables() {
    static bool ready = false;
    if (!ready) {
        init_attack_tables_64();
        init_zobrist_keys();
        ready = true;
    }
}

// Orthodox chess pieces on an 8x8 board (or on a larger board for layout
// tests): types 0 N, 1 B, 2 R, 3 Q, 4 K, 5 P, 6 p. Only the definition steps
// run; analysis, evaluation tables and the start position are left out.
inline game* make_chess_pieces(int files = 8, int ranks = 8) {
    init_process_tables();
    game* g = create_game();
    set_board_size(g, files, ranks);
    reset_movement_tables();
    const movement_descriptor knight = parse_leap("leap (2,1)");
    add_piece_type(g, knight, knight, 0, 0, "", "Knight", "N,n", "N");
    add_piece_type(g, parse_slide_hop("slide (D,A)"), parse_slide_hop("slide (D,A)"), 0, 0, "", "Bishop", "B,b", "B");
    add_piece_type(g, parse_slide_hop("slide (H,V)"), parse_slide_hop("slide (H,V)"), 0, 0, "", "Rook", "R,r", "R");
    add_piece_type(g, parse_slide_hop("slide (H,V,D,A)"), parse_slide_hop("slide (H,V,D,A)"), 0, 0, "", "Queen", "Q,q", "Q");
    const movement_descriptor king = parse_leap("leap (0,1)|(1,1)");
    add_piece_type(g, king, king, flag_royal | flag_castle, 0, "", "King", "K,k", "K");
    const movement_descriptor wp = parse_step("step N"), wpc = parse_step("step NE, NW");
    add_piece_type(g, wp, wpc, flag_set_ep | flag_take_ep, rank_zone(ranks), "QRBN", "Pawn", "P", " ");
    const movement_descriptor bp = parse_step("step S"), bpc = parse_step("step SE, SW");
    add_piece_type(g, bp, bpc, flag_set_ep | flag_take_ep, rank_zone(1), "QRBN", "Pawn", ",p", " ");
    set_piece_special_move(g, "P", rank_zone(2), parse_step("step 2N"));
    set_piece_special_move(g, "p", rank_zone(ranks - 1), parse_step("step 2S"));
    if (files == 8 && ranks == 8) {
        define_castling(0, sq("e1"), sq("g1"), sq("h1"));
        define_castling(0, sq("e1"), sq("c1"), sq("a1"));
        define_castling(1, sq("e8"), sq("g8"), sq("h8"));
        define_castling(1, sq("e8"), sq("c8"), sq("a8"));
    }
    set_piece_value(g, "Q", 950);
    set_piece_value(g, "R", 500);
    set_piece_value(g, "B", 325);
    set_piece_value(g, "N", 320);
    set_piece_value(g, "P", 100);
    set_piece_value(g, "p", 100);
    sort_piece_types_by_value(g);
    build_super_piece_reach();
    reserve_history(g, initial_history_capacity);
    return g;
}

// A game of chess pieces whose movement registries are emptied again, for
// tests that compile descriptions of their own.
struct empty_registries {
    game* g = nullptr;
    empty_registries() { use_board(8, 8); }
    ~empty_registries() { destroy_game(g); }
    empty_registries(const empty_registries&) = delete;
    empty_registries& operator=(const empty_registries&) = delete;
    void use_board(int files, int ranks) {
        destroy_game(g);
        g = make_chess_pieces(files, ranks);
        reset_movement_tables();
    }
};

// Places a piece by square name; only the sets and square_piece change.
inline void place(game* g, int side, int type, const char* square) { put_piece(g->board, side, type, sq(square)); }

// A game with its own piece types, each given by its move and capture
// descriptions; the last step of a set-up (the reach) is run too.
struct test_piece {
    const char* move;
    const char* capture;
    u8 flags;
    const char* symbols;
};
inline game* make_game(int files, int ranks, std::initializer_list<test_piece> pieces) {
    init_process_tables();
    game* g = create_game();
    set_board_size(g, files, ranks);
    reset_movement_tables();
    for (const test_piece& p : pieces)
        add_piece_type(g, parse_movement(p.move), parse_movement(p.capture), p.flags, 0, "", p.symbols, p.symbols,
                       p.symbols);
    sort_piece_types_by_value(g);
    build_super_piece_reach();
    reserve_history(g, initial_history_capacity);
    return g;
}

}  // namespace vexlar::testing
