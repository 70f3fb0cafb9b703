#include "xboard/protocol.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "board/geometry.h"
#include "board/make_move.h"
#include "version.h"
#include "xboard/frontend.h"

namespace vexlar {

// XBoard asks for Janus chess by its own name, whatever the board size, and
// plays "seirawan" by its own rules: Burmese chess needs a name of its own.
const char* const xboard_variant_names[19] = {
    "normal", "berolina", "spartan",    "amazon",     "knightmate", "maharaja", "makruk",
    "shatranj", "fischerandom", "seirawan", "pocketknight", "capablanca", "gothic", "janus",
    "caparandom", "courier", "xiangqi", "grand", "burmese",
};

const char* const fairy_variant_names[6] = {
    "Normal (8x8)",         "Amazon (8x8)",   "Grand (10x10)",
    "Indian Grand (10x10)", "Maharaja (8x8)", "Pocket Knight (8x8+1)",
};

unsigned long messages_written = 0;

namespace {

// All three builds announce the same processor.
constexpr const char* processor_text = "(x86_64)";

// Formats into the shared buffer and writes the prefix and the buffer;
// returns the characters written or a negative value. A message longer than
// the buffer is cut, but keeps its line end: the interface reads lines, and
// without it the next message would be glued onto the cut one.
int write_message(const char* prefix, const char* format, va_list args) {
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(message_buffer, message_buffer_size, format, args);
    std::size_t length = n < 0 ? 0 : static_cast<std::size_t>(n);
    if (length >= message_buffer_size) {
        // The tail of the whole text tells whether it ends a line.
        std::string whole(length + 1, '\0');
        std::vsnprintf(whole.data(), whole.size(), format, again);
        length = message_buffer_size - 1;
        if (whole[whole.size() - 2] == '\n') message_buffer[length - 1] = '\n';
    }
    va_end(again);
    if (n < 0) return n;
    const std::size_t written =
        std::fwrite(prefix, 1, std::strlen(prefix), stdout) + std::fwrite(message_buffer, 1, length, stdout);
    ++messages_written;
    return static_cast<int>(written);
}

}  // namespace

int send_to_gui(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = write_message("", format, args);
    va_end(args);
    return n;
}

// The nine characters of the prefix count in the result but not towards the buffer's limit.
int send_telluser(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = write_message("telluser ", format, args);
    va_end(args);
    return n;
}

void send_handshake() {
    send_to_gui("feature setboard=1 time=1 sigint=0 colors=0 highlight=1 analyze=1 ping=1 memory=1 pause=1 nps=1 "
                "myname=\"Vexlar %s\" myversion=\"%s %s\"\n",
                VEXLAR_REVISION_TEXT, VEXLAR_BUILD_TEXT, processor_text);
    send_to_gui("feature variants=\"");
    for (const char* name : xboard_variant_names) send_to_gui("%s,", name);
    // XBoard keeps the board a set-up line gave it for the next game and
    // then asks whether the engine plays that size; the fixed list names
    // only the usual ones.
    static constexpr const char fixed_sizes[] = "10x8+0_fairy,10x10+0_fairy,9x9+0_fairy,8x8+2_fairy,";
    // Names from the variant file may hold a percent sign, so they are passed as arguments and
    // never as the format.
    for (const std::string& board : file_variant_boards) {
        const std::string name = board + "+0_fairy,";
        // The comma in the name makes the search match a whole entry's end: "10x10" is found in
        // the fixed list and skipped, while "12x8" is sent.
        if (board != "8x8" && !std::strstr(fixed_sizes, name.c_str())) send_to_gui("%s", name.c_str());
    }
    send_to_gui("%sfairy\"\n", fixed_sizes);
    send_variant_options();
    send_to_gui("feature done=1\n");
}

void send_variant_options() {
    send_to_gui("feature option=\"Variant configuration file -file %s\"\n", variant_file_path.c_str());
    send_fairy_option();
    send_to_gui("feature option=\"Variant seirawan selects -combo None /// Pocket Knight /// Burmese\"\n");
    send_to_gui("feature option=\"Load variants -reset\"\n");
}

void send_fairy_option() {
    send_to_gui("feature option=\"Variant fairy selects -combo ");
    send_to_gui("%s ", fairy_variant_names[0]);
    for (std::size_t i = 1; i < std::size(fairy_variant_names); ++i) send_to_gui("/// %s ", fairy_variant_names[i]);
    for (const std::string& name : file_variant_names) send_to_gui("/// %s ", name.c_str());
    send_to_gui("\"\n");
}

std::string describe_highlight(const move_list& moves, int square, int files, int ranks, bool mark_promotions) {
    bool target[128] = {};
    bool capture[128] = {};
    bool plain[128] = {};
    int promotions[128] = {};
    const int count = std::clamp(moves.count, 0, static_cast<int>(std::size(moves.moves)));
    for (int i = 0; i < count; ++i) {
        const move m = moves.moves[i];
        if (move_from_square(m) != square) continue;
        const int to = move_to_square(m);
        target[to] = true;
        if (pickup_count(m) == 2 && drop_count(m) == 1) capture[to] = true;
        if (takes_promotion_letter(m)) ++promotions[to];
        else plain[to] = true;
    }
    auto colour = [&](int s) {
        if (mark_promotions && promotions[s]) return promotions[s] == 1 && !plain[s] ? 'B' : 'M';
        return capture[s] ? 'R' : 'Y';
    };
    std::string text;
    for (int rank = ranks - 1; rank >= 0; --rank) {
        int run = 0;
        for (int file = 0; file < files; ++file) {
            const int s = rank * files + file;
            if (!target[s]) {
                ++run;
                continue;
            }
            if (run) text += std::to_string(run);
            text += colour(s);
            run = 0;
        }
        if (run) text += std::to_string(run);
        if (rank) text += '/';
    }
    return text;
}

namespace {

// XBoard plays a variant it learns from the set-up line (one that names a
// parent variant) by that parent's promotions, which are not the variant's.
bool xboard_needs_promotion_choices(const game& g) {
    const std::size_t close = g.xboard_pieces.rfind(')');
    return close != std::string::npos && g.xboard_pieces.find('_', close) != std::string::npos;
}

std::string promotion_choice(const game& g, const move_list& moves, int from, int to) {
    const piece_set& ps = g.piece_set;
    std::vector<int> types;
    int mover = -1;
    bool stays = false;
    const int count = std::clamp(moves.count, 0, static_cast<int>(std::size(moves.moves)));
    for (int i = 0; i < count; ++i) {
        const move m = moves.moves[i];
        if (move_from_square(m) != from || move_to_square(m) != to) continue;
        mover = element_type(move_element_at(m, 0));
        if (!takes_promotion_letter(m)) stays = true;
        else if (const int t = element_type(first_drop(m)); std::find(types.begin(), types.end(), t) == types.end())
            types.push_back(t);
    }
    if (types.empty()) return "";
    std::stable_sort(types.begin(), types.end(), [&ps](int a, int b) { return ps.piece_value[a] > ps.piece_value[b]; });
    if (stays) types.push_back(mover);
    std::string letters;
    for (const int t : types) letters += static_cast<char>(std::toupper(static_cast<unsigned char>(drop_letter(ps, t))));
    return letters;
}

}  // namespace

void send_highlight(game* g, int square) {
    if (!g) return;
    // The interface takes the marked squares for the only legal ones.
    move_list moves;
    generate_legal_moves(moves, g->board);
    send_to_gui("highlight %s\n",
                describe_highlight(moves, square, board_width, board_height, xboard_needs_promotion_choices(*g))
                    .c_str());
}

void send_promotion_choice(game* g, int from, int to) {
    if (!g || !xboard_needs_promotion_choices(*g)) return;
    move_list moves;
    generate_legal_moves(moves, g->board);
    const std::string letters = promotion_choice(*g, moves, from, to);
    if (!letters.empty()) send_to_gui("choice %s\n", letters.c_str());
}

// The order decides when several reasons hold: a mated side has lost even with the clock at 100.
// The clock counts single moves, so 100 is fifty by each side, and repetition needs a count of
// three.
game_end choose_game_end(bool decided, int halfmove_clock, int repetitions) {
    if (decided) return game_end::decided;
    if (halfmove_clock >= 100) return game_end::fifty_move_rule;
    if (repetitions > 2) return game_end::repetition;
    return game_end::stalemate;
}

const char* result_line(game_end end, int side_to_move) {
    switch (end) {
    // The side to move is the one mated, so 0 (White) gives the win to Black.
    case game_end::decided: return side_to_move == 0 ? "0-1 {Black mates}\n" : "1-0 {White mates}\n";
    case game_end::fifty_move_rule: return "1/2-1/2 {Draw by 50 move rule}\n";
    case game_end::repetition: return "1/2-1/2 {Draw by repetition rule}\n";
    case game_end::stalemate: break;
    }
    return "1/2-1/2 {Stalemate}\n";
}

}  // namespace vexlar
