// Front-end tests share the process-wide state of the front end; each test
// starts from the state of a freshly started engine.
#pragma once

#include <gtest/gtest.h>

#include "board/attacks.h"
#include "board/movement.h"
#include "board/piece_set.h"
#include "xboard/frontend.h"

namespace vexlar::testing {

class FrontEnd : public ::testing::Test {
protected:
    void TearDown() override {
        destroy_game(current_game);
        current_game = nullptr;
        prompt_mode = true;
        xboard_mode = false;
        ponder_enabled = false;
        legal_moves.count = 0;
        engine_side = 1;
        force_mode = false;
        depth_limit = default_depth_limit;
        nps_setting = -1;
        move_time_setting = 0;
        tt_size_setting = default_tt_entries;
        resend_options = false;
        lifted_square = -1;
        current_setup = fairy_setup = live_setup = setup_chess;
        live_file_variant = 0;
        live_file_source = {};
        seirawan_setup = nullptr;
        variant_file_path.clear();
        file_variant_names.clear();
        file_variant_count = 0;
        selected_file_variant = 0;
        set_thinking_output_hook(nullptr);
    }
};

// A game with a royal king (type 0) and a rook (type 1), started from the
// position given.
inline game* make_king_rook_game(const char* fen, int files = 8, int ranks = 8) {
    game* g = create_game();
    set_board_size(g, files, ranks);
    reset_movement_tables();
    const movement_descriptor king = parse_leap("leap (0,1)|(1,1)");
    const movement_descriptor rook = parse_slide_hop("slide (H,V)");
    add_piece_type(g, king, king, flag_royal, 0, "", "King", "K,k", "K");
    add_piece_type(g, rook, rook, 0, 0, "", "Rook", "R,r", "R");
    build_super_piece_reach();
    g->start_fen = fen;
    g->variant_name = "Test";
    start_new_game(g);
    return g;
}

}  // namespace vexlar::testing
