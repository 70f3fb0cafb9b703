#include "variants/variant_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "board/analysis.h"
#include "board/attacks.h"
#include "board/fen.h"
#include "board/geometry.h"
#include "board/movement.h"
#include "board/piece_set.h"
#include "board/regular_file.h"
#include "search/eval_tables.h"

namespace vexlar {

std::vector<std::string> file_variant_names;
std::vector<std::string> file_variant_boards;
int file_variant_count = 0;
std::string variant_file_path;
int selected_file_variant = 0;
std::string variant_file_refusal;
variant_source variant_file_source;

namespace {

// fgets with this buffer reads a longer line in pieces of 4,095 characters.
constexpr int line_limit = 4096;
constexpr std::size_t max_zones = 128;
constexpr std::size_t piece_string_limit = 49;
constexpr const char default_piece_string[] = "(PNBRQFEACWMOHIJGDVLSUKpnbrqfeacwmohijgdvlsuk)";

// No real variant file comes near this size; a larger one is refused.
constexpr std::size_t max_file_bytes = 4u << 20;

// The text of a variant file, which must be a regular file of at most
// max_file_bytes. Its size is measured by reading it, which also catches a
// file that grows while it is read.
struct file_text {
    bool is_open = false;
    bool too_long = false;
    std::string text;
};

file_text read_file_text(const char* path) {
    file_text file;
    std::FILE* stream = open_regular_file(path);
    if (!stream) return file;
    file.is_open = true;
    char block[1 << 16];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, stream)) > 0;) {
        file.text.append(block, n);
        if (file.text.size() > max_file_bytes) {
            file.too_long = true;
            file.text.clear();
            break;
        }
    }
    std::fclose(stream);
    return file;
}

// The lines of a variant file's text, each as fgets with a buffer of
// line_limit bytes would read it from the file: a longer line comes in
// pieces of line_limit - 1 characters.
class variant_file_lines {
public:
    explicit variant_file_lines(const std::string& text) : text_(text) {}

    // The number of the line, counted from 1, that the last piece read
    // belongs to.
    int line_number() const { return line_number_; }

    bool next(char (&line)[line_limit]) {
        if (at_ >= text_.size()) return false;
        std::size_t length = 0;
        while (length + 1 < sizeof line && at_ < text_.size()) {
            const char c = text_[at_++];
            line[length++] = c;
            if (c == '\n') break;
        }
        line[length] = 0;
        if (at_line_start_) ++line_number_;
        at_line_start_ = line[length - 1] == '\n';
        return true;
    }

private:
    const std::string& text_;
    std::size_t at_ = 0;
    bool at_line_start_ = true;
    int line_number_ = 0;
};

// Cuts the comment and the trailing white space.
void clean_line(char* line) {
    if (char* hash = std::strchr(line, '#')) *hash = 0;
    std::size_t n = std::strlen(line);
    while (n && std::isspace(static_cast<unsigned char>(line[n - 1]))) line[--n] = 0;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

const char* skip_blanks(const char* p) {
    while (is_blank(*p)) ++p;
    return p;
}

// True when the line begins with the keyword; rest is the text after it.
bool keyword(const char* line, const char* word, const char*& rest) {
    const std::size_t n = std::strlen(word);
    if (std::strncmp(line, word, n) != 0) return false;
    rest = line + n;
    return true;
}

bool begins_with(const char* text, const char* word) { return std::strncmp(text, word, std::strlen(word)) == 0; }

// A decimal number with an optional sign, as "%d" would read it after
// skipping white space, saturating instead of overflowing.
bool read_int(const char*& p, long& value) {
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    value = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        if (value < 1000000000L) value = value * 10 + (*p - '0');
        ++p;
    }
    if (negative) value = -value;
    return true;
}

// The text between the first two double quotes at or after p; false when
// there are not two. after points past the closing quote.
bool quoted_text(const char* p, std::string& text, const char** after = nullptr) {
    const char* open = std::strchr(p, '"');
    if (!open) return false;
    const char* close = std::strchr(open + 1, '"');
    if (!close) return false;
    text.assign(open + 1, static_cast<std::size_t>(close - open - 1));
    if (after) *after = close + 1;
    return true;
}

// A square written as a file letter and a rank number from 1, on the live
// board; -1 for anything else. p moves past what was read.
int read_square(const char*& p) {
    const int file = *p - 'a';
    if (file < 0 || file >= board_width) return -1;
    const char* q = p + 1;
    long rank = 0;
    if (!std::isdigit(static_cast<unsigned char>(*q))) return -1;
    while (std::isdigit(static_cast<unsigned char>(*q))) {
        if (rank < 1000) rank = rank * 10 + (*q - '0');
        ++q;
    }
    p = q;
    if (rank < 1 || rank > board_height) return -1;
    return static_cast<int>(rank - 1) * board_width + file;
}

// Calls f for each square of a comma-separated list. Blanks may stand before
// the first square only; an item that does not begin with a square of the
// board is passed over.
template <class F>
void for_each_listed_square(const char* text, F&& f) {
    const char* p = skip_blanks(text);
    for (;;) {
        const char* q = p;
        const int square = read_square(q);
        if (square >= 0) f(square);
        const char* comma = std::strchr(p, ',');
        if (!comma) return;
        p = comma + 1;
    }
}

large_bitboard listed_squares(const char* text) {
    large_bitboard set = 0;
    for_each_listed_square(text, [&](int s) { set |= single_bit<large_bitboard>(s); });
    return set;
}

struct named_zone {
    std::string name;
    large_bitboard squares;
};

struct rule_condition {
    const char* word;
    i16 rule_scores::*score;
    bool for_bare_side;  // the result names the outcome for the side left bare
    u32 rule_flag;
};

constexpr rule_condition rule_conditions[] = {
    {"checkmate", &rule_scores::checkmate_score, false, 0},
    {"stalemate", &rule_scores::stalemate_score, false, 0},
    {"repeat3", &rule_scores::repetition_score, false, 0},
    {"loneking", &rule_scores::lone_king_score, true, 0},
    {"nopieces", &rule_scores::no_pieces_score, false, 0},
    {"captureanyflag", &rule_scores::flag_score, false, rule_captureanyflag},
    {"captureallflags", &rule_scores::flag_score, false, rule_captureallflags},
};

// One section of the file, read line by line into a new game. A section
// that cannot be played as written is refused with the reason and the line
// that shows it, so that the author can mend it.
class section_reader {
public:
    section_reader(const char* name, int line) : g_(create_game()), section_line_(line) { g_->variant_name = name; }
    ~section_reader() { destroy_game(g_); }
    section_reader(const section_reader&) = delete;
    section_reader& operator=(const section_reader&) = delete;

    // False when the line, number line_number of the file, makes the section
    // unplayable.
    bool handle(const char* line, int line_number);
    // The finished game, or none; the reader gives up the game either way.
    game* finish();
    // Why the section was refused, and the line that shows it.
    const std::string& refusal() const { return refusal_; }
    int refusal_line() const { return refusal_line_; }

private:
    bool handle_piece_line(const char* line);
    bool handle_board(const char* rest);
    void handle_castle(const char* rest);
    void handle_rule(const char* rest);
    bool add_movement(movement_descriptor& into, const char* text);
    bool add_pending();
    large_bitboard zone_named_by(const char* text, const char* end) const;
    template <class... A>
    bool refuse(int line, const char* format, A... args);

    game* g_;
    int section_line_;
    int line_ = 0;
    int piece_line_ = 0;
    int fen_line_ = 0;
    bool board_set_ = false;
    bool pending_ = false;
    parsed_piece piece_;
    std::vector<named_zone> zones_;
    std::string refusal_;
    int refusal_line_ = 0;
};

template <class... A>
bool section_reader::refuse(int line, const char* format, A... args) {
    char text[512];
    if constexpr (sizeof...(A) == 0) std::snprintf(text, sizeof text, "%s", format);
    else std::snprintf(text, sizeof text, format, args...);
    refusal_ = text;
    refusal_line_ = line;
    return false;
}

bool section_reader::handle(const char* line, int line_number) {
    line_ = line_number;
    const char* rest = nullptr;
    if (!*line) return !pending_ || add_pending();
    if (keyword(line, "Board:", rest)) return handle_board(rest);

    if (keyword(line, "FEN:", rest)) {
        std::string text;
        if (quoted_text(rest, text)) {
            g_->start_fen = text;
            fen_line_ = line_;
            if (g_->xboard_pieces.empty()) g_->xboard_pieces = default_piece_string;
        }
        return true;
    }
    if (keyword(line, "XBoard pieces:", rest) || keyword(line, "WinBoard pieces:", rest)) {
        std::string text;
        if (quoted_text(rest, text)) {
            // A text too long is cut inside its parentheses: the set-up line
            // must still close them and name the board, or XBoard misreads it.
            text.resize(std::min(text.size(), piece_string_limit - 2));
            g_->xboard_pieces = "(" + text + ")";
        }
        return true;
    }
    if (keyword(line, "Rule:", rest)) {
        handle_rule(rest);
        return true;
    }

    // Everything below names squares or defines pieces on the declared
    // board, so it cannot come before the board.
    for (const char* word : {"Zone:", "Exclude:", "WhiteFlag:", "BlackFlag:", "Piece:"})
        if (keyword(line, word, rest) && !board_set_) return refuse(line_, "'%s' comes before 'Board:'", word);

    if (keyword(line, "Zone:", rest)) {
        const char* equals = std::strchr(rest, '=');
        if (!equals) return true;
        if (zones_.size() >= max_zones) return refuse(line_, "more than %zu zones", max_zones);
        const char* first = skip_blanks(rest);
        const char* last = equals;
        while (last > first && is_blank(last[-1])) --last;
        zones_.push_back({std::string(first, static_cast<std::size_t>(last - first)), listed_squares(equals + 1)});
        return true;
    }
    if (keyword(line, "Exclude:", rest)) {
        for_each_listed_square(rest, [&](int s) { exclude_square(g_, s); });
        return true;
    }
    if (keyword(line, "WhiteFlag:", rest)) {
        for_each_listed_square(rest, [&](int s) { add_flag_square(g_, 1, s); });
        return true;
    }
    if (keyword(line, "BlackFlag:", rest)) {
        for_each_listed_square(rest, [&](int s) { add_flag_square(g_, 0, s); });
        return true;
    }
    if (keyword(line, "Piece:", rest)) {
        if (pending_ && !add_pending()) return false;
        piece_ = parsed_piece{};
        piece_.name = skip_blanks(rest);
        piece_line_ = line_;
        pending_ = true;
        return true;
    }

    return !pending_ || handle_piece_line(line);
}

// The lines that describe the pending piece.
bool section_reader::handle_piece_line(const char* line) {
    const char* rest = nullptr;
    if (keyword(line, "Move:", rest)) return add_movement(piece_.move_descriptor, rest);
    if (keyword(line, "Capture:", rest)) {
        piece_.has_capture = true;
        return add_movement(piece_.capture_descriptor, rest);
    }
    if (keyword(line, "Special:", rest)) {
        const char* comma = std::strchr(rest, ',');
        if (!comma) return true;
        piece_.special_zone = zone_named_by(rest, comma);
        return add_movement(piece_.special_move, comma + 1);
    }
    if (keyword(line, "Castle:", rest)) {
        handle_castle(rest);
        return true;
    }
    if (keyword(line, "Symbol:", rest)) {
        std::string notation, symbols;
        const char* after = nullptr;
        if (quoted_text(rest, notation, &after) && quoted_text(after, symbols)) {
            piece_.notation_letter = notation;
            piece_.symbols = symbols;
        }
        return true;
    }
    if (keyword(line, "Promotion:", rest)) {
        const char* comma = std::strchr(rest, ',');
        std::string letters;
        if (!comma || !quoted_text(comma + 1, letters)) return true;
        piece_.promotion_zone = zone_named_by(rest, comma);
        piece_.promotion_letters = letters;
        return true;
    }
    if (keyword(line, "Flags:", rest)) {
        static constexpr std::pair<const char*, u32> flag_words[] = {
            {"royal", flag_royal}, {"castle", flag_castle}, {"set_ep", flag_set_ep}, {"take_ep", flag_take_ep}};
        for (const char* item = rest; item;) {
            item = skip_blanks(item);
            for (const auto& [word, bit] : flag_words)
                if (begins_with(item, word)) piece_.flags |= bit;
            item = std::strchr(item, ',');
            if (item) ++item;
        }
        return true;
    }
    if (keyword(line, "Value:", rest)) {
        long value = 0;
        if (read_int(rest, value)) piece_.value = static_cast<i32>(value);
        return true;
    }
    return true;
}

bool section_reader::handle_board(const char* rest) {
    // One board per section: pieces and zones already read belong to the first.
    if (board_set_) return refuse(line_, "a second 'Board:' line");
    long files = 0, ranks = 0;
    const char* p = rest;
    if (!read_int(p, files) || *p++ != 'x' || !read_int(p, ranks))
        return refuse(line_, "cannot read the board size '%s' (files x ranks, such as 10x8)", skip_blanks(rest));
    if (files < 1 || ranks < 1 || files > 16 || ranks > 16 || (files < 8 && ranks < 8) || files * ranks > 128)
        return refuse(line_,
                      "the board %ldx%ld is not playable (at most 16 files and 16 ranks, 128 squares, and one side "
                      "of 8 or more)",
                      files, ranks);
    set_board_size(g_, static_cast<int>(files), static_cast<int>(ranks));
    reset_movement_tables();
    board_set_ = true;
    return true;
}

// "white e1-g1 with h1": side, king square, destination, partner square.
void section_reader::handle_castle(const char* rest) {
    const char* p = skip_blanks(rest);
    int side;
    if (begins_with(p, "white")) side = 0;
    else if (begins_with(p, "black")) side = 1;
    else return;
    p = skip_blanks(p + 5);
    const int king = read_square(p);
    p = skip_blanks(p);
    if (king < 0 || *p++ != '-') return;
    p = skip_blanks(p);
    const int destination = read_square(p);
    const char* with = std::strstr(p, "with");
    if (destination < 0 || !with) return;
    p = skip_blanks(with + 4);
    const int partner = read_square(p);
    if (partner < 0) return;
    define_castling(side, king, destination, partner);
}

void section_reader::handle_rule(const char* rest) {
    const char* text = skip_blanks(rest);
    if (std::strstr(text, "taboo")) set_rule_flags(g_, rule_taboo);
    for (const rule_condition& c : rule_conditions) {
        if (!begins_with(text, c.word)) continue;
        set_rule_flags(g_, c.rule_flag);
        // The result words are tried in this order, wherever they stand.
        static constexpr std::pair<const char*, i16> results[] = {
            {"loss", 16000}, {"win", -16000}, {"draw", 0}, {"illegal", 16500}};
        for (const auto& [word, score] : results) {
            if (!std::strstr(text, word)) continue;
            const bool negate = c.for_bare_side && score != 16500;
            g_->rule_scores.*c.score = static_cast<i16>(negate ? -score : score);
            break;
        }
        return;
    }
}

// A movement text adds to a descriptor. A text that gives no movement, other
// than "none", was misread or misspelt and would leave the piece without the
// moves its author meant; a text that finds no leaper table left would give
// a descriptor with every bit set. Either refuses the section.
bool section_reader::add_movement(movement_descriptor& into, const char* text) {
    const char* p = skip_blanks(text);
    const bool step = begins_with(p, "step ");
    const bool steps_left = next_stepper_index <= 15;
    const movement_descriptor d = parse_movement(p);
    if (d == ~0u) return refuse(line_, "no leaper table left for '%s' (a variant has at most 16)", p);
    if ((d & ~side_dependent) == 0 && !begins_with(p, "none")) {
        if (step && !steps_left) return refuse(line_, "no step pattern left for '%s' (a variant has at most 15)", p);
        return refuse(line_, "cannot read the movement '%s'", p);
    }
    // A descriptor holds one leap table and one step pattern; a second line
    // of either would overwrite the first one's number with a mix of both.
    if (into & d & has_leaper)
        return refuse(line_, "a second leap in '%s': write all the piece's leaps of this kind in one, '(0,1)|(1,1)'", p);
    if (stepper_index(into) && stepper_index(d))
        return refuse(line_, "a second step in '%s': write all the piece's steps of this kind in one, 'step N, 2E'", p);
    into |= d;
    return true;
}

bool section_reader::add_pending() {
    pending_ = false;
    const bool lettered = !piece_.symbols.empty() && !piece_.notation_letter.empty();
    const std::string name = piece_.name;
    if (add_parsed_piece(g_, piece_)) return true;
    if (!lettered)
        return refuse(piece_line_, "piece '%s' has no 'Symbol:' line with a notation letter and symbols", name.c_str());
    return refuse(piece_line_, "piece '%s' is one more than the 16 piece types a variant can have", name.c_str());
}

// The first zone, in definition order, whose name begins the text before
// the separator (blanks skipped); the empty set when none does.
large_bitboard section_reader::zone_named_by(const char* text, const char* end) const {
    const char* p = skip_blanks(text);
    const std::size_t length = p < end ? static_cast<std::size_t>(end - p) : 0;
    for (const named_zone& z : zones_)
        if (z.name.size() <= length && std::strncmp(p, z.name.c_str(), z.name.size()) == 0) return z.squares;
    return 0;
}

game* section_reader::finish() {
    game* g = nullptr;
    bool complete = !pending_ || add_pending();
    if (complete && !board_set_) complete = refuse(section_line_, "no 'Board:' line");
    if (complete && g_->start_fen.empty())
        complete = refuse(section_line_, "no 'FEN:' line with the start position in double quotes");
    if (complete) {
        const std::string problem = check_fen_board(g_, g_->start_fen.c_str());
        if (!problem.empty()) complete = refuse(fen_line_, "the start position does not fit: %s", problem.c_str());
    }
    zones_.clear();
    if (!complete) return nullptr;
    std::swap(g, g_);
    // XBoard leaves its state for a variant it does not know only for a
    // set-up line that names the board and a variant to build on.
    if (!g->xboard_pieces.empty() && g->xboard_pieces.back() == ')') {
        char board_suffix[32];
        std::snprintf(board_suffix, sizeof board_suffix, " %dx%d+0_fairy", board_width, board_height);
        g->xboard_pieces += board_suffix;
    }
    sort_piece_types_by_value(g);
    analyse_piece_types(g);
    derive_piece_eval_parameters(g);
    init_evaluation_tables(g);
    build_super_piece_reach();
    return g;
}

}  // namespace

int add_parsed_piece(game* g, parsed_piece& piece) {
    int added = 0;
    // A type without letters could never be placed or named in a position.
    if (g && !piece.symbols.empty() && !piece.notation_letter.empty() &&
        add_piece_type(g, piece.move_descriptor, piece.has_capture ? piece.capture_descriptor : piece.move_descriptor,
                       static_cast<u8>(piece.flags & 0xFF), piece.promotion_zone, piece.promotion_letters.c_str(),
                       piece.name.c_str(), piece.symbols.c_str(), piece.notation_letter.c_str())) {
        piece_set& ps = g->piece_set;
        const int t = ps.type_count - 1;
        if (g->large_board_copy) ps.special_zone[t].large = piece.special_zone;
        else ps.special_zone[t].small = low_word(piece.special_zone);
        ps.special_descriptor[t] = piece.special_move;
        const i32 value = piece.value < -32767 ? -32767 : piece.value > 32767 ? 32767 : piece.value;
        ps.piece_value[t] = static_cast<i16>(value);
        added = 1;
    }
    piece = parsed_piece{};
    return added;
}

bool read_variant_names(const char* path) {
    file_variant_names.clear();
    file_variant_boards.clear();
    file_variant_count = 0;
    const file_text file = read_file_text(path);
    variant_file_lines lines(file.text);
    char line[line_limit];
    while (lines.next(line)) {
        clean_line(line);
        const char* rest = nullptr;
        if (keyword(line, "Variant:", rest)) file_variant_names.emplace_back(skip_blanks(rest));
        int files = 0, ranks = 0;
        if (keyword(line, "Board:", rest) && std::sscanf(rest, "%dx%d", &files, &ranks) == 2 && files > 0 &&
            files <= 16 && ranks > 0 && ranks <= 16) {
            const std::string board = std::to_string(files) + 'x' + std::to_string(ranks);
            if (std::find(file_variant_boards.begin(), file_variant_boards.end(), board) == file_variant_boards.end())
                file_variant_boards.push_back(board);
        }
    }
    const bool read = file.is_open && !file.too_long;
    file_variant_count = static_cast<int>(file_variant_names.size());
    return read;
}

namespace {

// The number, counted from 0, of the section to read: the first whose name
// is the wanted name, else the first whose name contains it, so that a name
// that is part of another's never picks the other; -1 when none matches.
int find_section(const std::string& text, const char* name) {
    variant_file_lines lines(text);
    char line[line_limit];
    int found = -1;
    for (int section = 0; lines.next(line);) {
        clean_line(line);
        const char* rest = nullptr;
        if (!keyword(line, "Variant:", rest)) continue;
        if (std::strcmp(skip_blanks(rest), name) == 0) return section;
        if (found < 0 && std::strstr(rest, name)) found = section;
        ++section;
    }
    return found;
}

std::string refused(const std::string& section, const std::string& file, const std::string& reason) {
    return "Variant '" + section + "' refused (" + file + reason;
}

}  // namespace

game* load_variant_from_text(const variant_source& source, std::string* why) {
    std::string ignored;
    std::string& refusal = why ? *why : ignored;
    refusal.clear();
    const char* name = source.name.c_str();
    const int wanted = find_section(source.text, name);
    variant_file_lines lines(source.text);
    std::unique_ptr<section_reader> section;
    std::string section_name;
    char line[line_limit];
    for (int number = 0; lines.next(line);) {
        clean_line(line);
        const char* rest = nullptr;
        if (keyword(line, "Variant:", rest)) {
            if (section) break;
            if (number++ == wanted) {
                section = std::make_unique<section_reader>(name, lines.line_number());
                section_name = skip_blanks(rest);
            }
            continue;
        }
        if (section && !section->handle(line, lines.line_number())) break;
    }
    if (!section) {
        refusal = refused(source.name, source.file, "): no section of that name");
        return nullptr;
    }
    game* g = section->refusal().empty() ? section->finish() : nullptr;
    if (!g)
        refusal = refused(section_name, source.file,
                          ", line " + std::to_string(section->refusal_line()) + "): " + section->refusal());
    return g;
}

game* load_variant_from_file(const char* path, const char* name, std::string* why, variant_source* source) {
    std::string ignored;
    std::string& refusal = why ? *why : ignored;
    refusal.clear();
    if (!path || !name) return nullptr;
    file_text file = read_file_text(path);
    if (!file.is_open) {
        refusal = refused(name, path, "): the file cannot be read");
        return nullptr;
    }
    if (file.too_long) {
        refusal = refused(name, path, "): the file is larger than 4 MB");
        return nullptr;
    }
    variant_source read{path, std::move(file.text), name};
    game* g = load_variant_from_text(read, &refusal);
    if (g && source) *source = std::move(read);
    return g;
}

game* setup_variant_from_file() {
    variant_file_refusal.clear();
    if (variant_file_path.empty() || selected_file_variant < 0 ||
        selected_file_variant >= static_cast<int>(file_variant_names.size()))
        return nullptr;
    return load_variant_from_file(variant_file_path.c_str(), file_variant_names[selected_file_variant].c_str(),
                                  &variant_file_refusal, &variant_file_source);
}

}  // namespace vexlar
