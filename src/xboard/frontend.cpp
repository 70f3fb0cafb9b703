/*
 * Defines the state that the command loop, its handlers and the input handlers share, with its
 * values at program start, and adapts the square names and a new game to XBoard. Both functions do
 * nothing outside XBoard mode. The one for games works in place on the game it is given, first
 * choosing the start position, then renaming piece letters.
 */
#include "xboard/frontend.h"

namespace vexlar {

bool prompt_mode = true;
bool xboard_mode = false;
bool ponder_enabled = false;
variant_setup current_setup = setup_chess;
variant_setup fairy_setup = setup_chess;
variant_setup seirawan_setup = nullptr;
variant_setup live_setup = setup_chess;
int live_file_variant = 0;
variant_source live_file_source;
move_list legal_moves{};
char message_buffer[message_buffer_size];
// Lines read during thinking or analysis land here and leave input_line alone.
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
int lifted_square = -1;
clock_report_state clock_reports;

}  // namespace vexlar

#include <cctype>

#include "board/geometry.h"
#include "board/piece_set.h"

namespace vexlar {

void apply_xboard_square_names() {
    if (!xboard_mode || board_height <= 9) return;
    for (int r = 0; r < board_height; ++r)
        for (int f = 0; f < board_width; ++f)
            if (char* name = square_names[r * board_width + f]) write_square_name(name, f, r);
}

}  // namespace vexlar

namespace vexlar {

void apply_xboard_conventions(game* g) {
    if (!xboard_mode || !g) return;
    // Must precede the renaming below, which also runs over this text.
    if (!g->xboard_start_fen.empty()) g->start_fen = g->xboard_start_fen;
    piece_set& ps = g->piece_set;
    // One table for every letter, so that letters which trade places (the
    // Knightmate's K and N) are read from the old text, not from each other.
    char letter[256];
    for (int c = 0; c < 256; ++c) letter[c] = static_cast<char>(c);
    bool renamed = false;
    for (int t = 0; t < ps.type_count; ++t) {
        const char to = ps.xboard_letter[t];
        const std::string& symbols = ps.piece_symbols[t];
        if (!to || symbols.empty() || !std::isupper(static_cast<unsigned char>(symbols[0]))) continue;
        const unsigned char from = static_cast<unsigned char>(symbols[0]);
        letter[from] = to;
        // With K to N and N to K, "Kk" becomes "Nn" and "Nn" becomes "Kk".
        letter[std::tolower(from)] = static_cast<char>(std::tolower(static_cast<unsigned char>(to)));
        renamed = true;
    }
    if (!renamed) return;
    auto rename = [&letter](std::string& text, std::size_t end = std::string::npos) {
        for (std::size_t i = 0; i < text.size() && i < end; ++i) text[i] = letter[static_cast<unsigned char>(text[i])];
    };
    for (int t = 0; t < ps.type_count; ++t) {
        rename(ps.piece_symbols[t]);
        rename(ps.notation_letter[t]);
    }
    load_notation_letters(ps);
    // Only the placement and holdings of a position are letters; the piece
    // string's board size and parent variant are not.
    const std::string& fen = g->start_fen;
    // In "8/8 [Nb] b" the end moves from the blank to the "]", so the side to move keeps its "b".
    // Without a blank the whole text is renamed.
    std::size_t placement_end = fen.find(' ');
    const std::size_t holdings = fen.find_first_not_of(' ', placement_end);
    if (holdings != std::string::npos && fen[holdings] == '[') placement_end = fen.find(']', holdings);
    rename(g->start_fen, placement_end);
    // Stops at the first ")"; a string without one is renamed throughout.
    rename(g->xboard_pieces, g->xboard_pieces.find(')'));
}

}  // namespace vexlar
