// Games of the built-in variants set up for searching, and the thinking and
// diagnostic lines a search writes.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "board/move_text.h"
#include "search/driver.h"
#include "search/search_state.h"
#include "variant_checks.h"
#include "variants/setups.h"

namespace vexlar::testing {

inline std::string thinking_lines;
inline std::string diagnostic_lines;

inline int append_formatted(std::string& to, const char* format, va_list args) {
    char text[8192];
    const int n = std::vsnprintf(text, sizeof text, format, args);
    to += text;
    return n;
}
inline int capture_thinking(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = append_formatted(thinking_lines, format, args);
    va_end(args);
    return n;
}
inline int capture_diagnostics(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = append_formatted(diagnostic_lines, format, args);
    va_end(args);
    return n;
}

// A started game of the set-up, from its start position or the FEN given,
// with a table big enough for the searches of the tests.
inline game_ptr search_game(variant_setup setup, const char* fen = nullptr) {
    prepare_process_tables();
    game_ptr g(setup());
    g->tt_entries = 1 << 16;
    start_new_game(g.get());
    g->error_output = capture_error;
    g->thinking_output = capture_thinking;
    g->diagnostic_output = nullptr;
    if (fen) parse_fen(g.get(), fen);
    thinking_lines.clear();
    diagnostic_lines.clear();
    return g;
}

// Long algebraic text without the blank that stands for a pawn's letter.
inline std::string move_text(move m) {
    char text[256];
    const char* t = format_move_long_algebraic(m, text);
    return t[0] == ' ' ? t + 1 : t;
}

inline std::string last_move_text(const game* g) {
    return g->ply_count ? move_text(g->move_history[g->ply_count - 1]) : std::string("none");
}

// The legal move of the side to move with this long algebraic text; 0 when
// there is none.
inline move legal_move(game* g, const std::string& text) {
    for (move m : legal_moves_of(g))
        if (move_text(m) == text) return m;
    return 0;
}

inline void play(game* g, const std::string& text) {
    const move m = legal_move(g, text);
    ASSERT_NE(m, 0u) << text;
    make_move(g, m);
}

inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// The score of the last thinking line; 0 without one.
inline int last_thinking_score() {
    const std::vector<std::string> lines = lines_of(thinking_lines);
    int depth = 0, score = 0;
    if (lines.empty() || std::sscanf(lines.back().c_str(), "%d %d", &depth, &score) != 2) return 0;
    return score;
}

}  // namespace vexlar::testing
