#include "xboard/frontend.h"

namespace vexlar {

bool prompt_mode = true;
bool xboard_mode = false;
bool ponder_enabled = false;
variant_setup current_setup = setup_chess;
variant_setup fairy_setup = setup_chess;
variant_setup seirawan_setup = nullptr;
move_list legal_moves{};
char message_buffer[line_buffer_size];
char handler_line[line_buffer_size];

game* current_game = nullptr;
char input_line[line_buffer_size];
i32 engine_side = 1;
bool force_mode = false;
i32 depth_limit = default_depth_limit;
i32 nps_setting = -1;
i32 move_time_setting = 0;
u64 tt_size_setting = default_tt_entries;
bool resend_options = false;

}  // namespace vexlar

#include "board/geometry.h"

namespace vexlar {

void apply_xboard_square_names() {
    if (!xboard_mode || board_height <= 9) return;
    for (int r = 0; r < board_height; ++r)
        for (int f = 0; f < board_width; ++f)
            if (char* name = square_names[r * board_width + f]) write_square_name(name, f, r);
}

}  // namespace vexlar
