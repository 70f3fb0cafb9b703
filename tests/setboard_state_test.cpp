// Whatever came before, "setboard" gives the position and moves that a
// freshly started engine gives for the same text in the same variant.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/move_text.h"
#include "capture_output.h"
#include "frontend_fixture.h"
#include "random_games.h"
#include "variant_checks.h"
#include "xboard/command_loop.h"
#include "xboard/protocol.h"

using namespace vexlar;
using vexlar::testing::capture_output;
using vexlar::testing::FrontEnd;
using vexlar::testing::sample_random;

namespace {

void run_line(const std::string& line) {
    find_command(line.c_str()).handle(line.c_str());
    run_steps_after_line();
}

// What a position shows to the interface and to the move generator.
struct position_view {
    std::string fen, moves;
    u64 key = 0;

    bool operator==(const position_view&) const = default;
};

position_view view_of_current_game() {
    position_view view;
    if (!current_game) return view;
    view.fen = format_fen(current_game, nullptr);
    view.key = current_game->board.position_key;
    char text[256];
    for (int i = 0; i < legal_moves.count; ++i) {
        view.moves += format_move_long_algebraic(legal_moves.moves[i], text);
        view.moves += ' ';
    }
    return view;
}

std::ostream& operator<<(std::ostream& out, const position_view& v) {
    return out << v.fen << " key " << v.key << "\n  moves: " << v.moves;
}

// The variants that castle, on both layouts, and one that does not.
constexpr const char* variant_names[] = {"normal",   "capablanca", "gothic", "janus",
                                         "knightmate", "amazon",   "berolina", "grand"};

// Pawns stay mostly, rooks nearly always, so that castling paths open with
// partners at home.
u32 removal_eighths(char letter) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    return c == 'p' ? 2 : c == 'r' ? 1 : 6;
}

// A position of the current variant: its start position with pieces taken
// away at random (never a royal one), each back rank shuffled half of the
// time, either side to move, and castling letters drawn from "KQkq" and the
// files of both sides.
std::string random_position(sample_random& random) {
    const game& g = *current_game;
    const std::string& start = g.start_fen;
    std::string royal;
    for (int t = 0; t < g.piece_set.type_count; ++t)
        if (g.piece_set.piece_flags[t] & flag_royal) royal += g.piece_set.piece_symbols[t];

    // Ranks from the top, one character a square, '.' for an empty one.
    std::vector<std::string> ranks(1);
    for (std::size_t i = 0; i < start.size() && start[i] != ' ' && start[i] != '['; ++i) {
        const char c = start[i];
        if (c == '/') {
            ranks.emplace_back();
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            int n = c - '0';
            if (c == '1' && std::isdigit(static_cast<unsigned char>(start[i + 1]))) n = 10 + (start[++i] - '0');
            ranks.back().append(static_cast<std::size_t>(n), '.');
        } else {
            const bool removed = royal.find(c) == std::string::npos && random.next() % 8 < removal_eighths(c);
            ranks.back() += removed ? '.' : c;
        }
    }
    if (ranks.back().empty()) ranks.pop_back();
    for (std::string* rank : {&ranks.front(), &ranks.back()}) {
        if (random.next() % 2) continue;
        for (std::size_t i = rank->size(); i > 1; --i) std::swap((*rank)[i - 1], (*rank)[random.next() % i]);
    }

    std::string board;
    for (const std::string& rank : ranks) {
        if (!board.empty()) board += '/';
        int run = 0;
        for (const char c : rank) {
            if (c == '.') {
                ++run;
                continue;
            }
            if (run) board += std::to_string(run);
            run = 0;
            board += c;
        }
        if (run) board += std::to_string(run);
    }

    std::string castling;
    const int letters = static_cast<int>(random.next() % 6);
    for (int i = 0; i < letters; ++i) {
        const u32 file = random.next() % static_cast<u32>(board_width), kind = random.next() % 4;
        if (random.next() % 2) castling += "KQkq"[kind];
        else castling += static_cast<char>((kind % 2 ? 'A' : 'a') + file);
    }
    const std::string side = random.next() % 2 ? " b " : " w ";
    return board + side + (castling.empty() ? std::string("-") : castling) + " - 0 1";
}

// The interface's text of a move in the list, as it would send it back.
std::string move_text(move m) {
    std::string line = format_move_line(*current_game, m);
    line = line.substr(5);
    while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
    return line;
}

}  // namespace

TEST_F(FrontEnd, SetboardAfterAnySequenceMatchesAFreshEngine) {
    vexlar::testing::prepare_process_tables();
    sample_random random{1414};
    int castlings_seen = 0;
    for (int trial = 0; trial < 400; ++trial) {
        std::string variant = "normal", final_position;
        std::vector<std::string> lines = {"memory 1", "force"};
        position_view after_sequence;
        capture_output(1, [&] {
            for (const std::string& line : lines) run_line(line);
            const int steps = 1 + static_cast<int>(random.next() % 8);
            for (int step = 0; step < steps; ++step) {
                const u32 action = random.next() % 20;
                std::string line;
                if (action < 3 || !current_game) {
                    variant = variant_names[random.next() % std::size(variant_names)];
                    line = "variant " + variant;
                } else if (action < 10) {
                    line = "setboard " + random_position(random);
                } else if (action < 17 && legal_moves.count) {
                    line = move_text(legal_moves.moves[random.next() % static_cast<u32>(legal_moves.count)]);
                } else {
                    line = random.next() % 2 ? "undo" : "remove";
                }
                lines.push_back(line);
                run_line(line);
            }
            final_position = random_position(random);
            lines.push_back("setboard " + final_position);
            run_line(lines.back());
            after_sequence = view_of_current_game();
        });

        TearDown();
        position_view fresh;
        capture_output(1, [&] {
            const std::string fresh_lines[] = {"memory 1", "force", "variant " + variant, "setboard " + final_position};
            for (const std::string& line : fresh_lines) run_line(line);
            fresh = view_of_current_game();
        });
        TearDown();

        std::string sequence;
        for (const std::string& line : lines) sequence += "\n  " + line;
        ASSERT_EQ(after_sequence, fresh) << "after:" << sequence;
        if (fresh.moves.find("O-O") != std::string::npos) ++castlings_seen;
    }
    // The sample must reach castling positions for the comparison to mean
    // anything.
    EXPECT_GT(castlings_seen, 30);
}
