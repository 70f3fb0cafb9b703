// Choosing variants by name, and what a choice or a position that cannot be
// set up leaves behind: the reason, and the game or set-up that was there.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/fen.h"
#include "capture_output.h"
#include "frontend_fixture.h"
#include "variant_checks.h"
#include "variants/setups.h"
#include "variants/variant_file.h"
#include "xboard/command_loop.h"
#include "xboard/commands.h"
#include "xboard/protocol.h"

namespace vexlar::testing {
namespace {

const std::string names_file = std::string(VEXLAR_TEST_DATA_DIR) + "/variants/names_and_refusals.ini";

class VariantChoice : public FrontEnd {
protected:
    void SetUp() override {
        prepare_process_tables();
        // The engine's own hook: FEN errors go to the interface.
        saved_error_output_ = default_error_output;
        set_error_output_hook(send_telluser);
        variant_file_path = names_file;
        ASSERT_TRUE(read_variant_names(variant_file_path.c_str()));
    }
    void TearDown() override {
        set_error_output_hook(saved_error_output_);
        FrontEnd::TearDown();
    }

    // Runs the lines as the command loop does and returns what they printed.
    static std::string run(const std::vector<std::string>& lines) {
        return capture_output(1, [&] {
            for (const std::string& line : lines) {
                find_command(line.c_str()).handle(line.c_str());
                run_steps_after_line();
            }
        });
    }

    static std::string start_position() { return current_game ? current_game->start_fen : "no game"; }

private:
    output_hook saved_error_output_ = nullptr;
};

// The start positions of the file's sections and of Grand chess.
constexpr const char* throne = "4k3/8/8/8/8/8/8/3WK3 w - - 0 1";
constexpr const char* throne_deluxe = "4k5/10/10/10/10/10/10/3WK5 w - - 0 1";
constexpr const char* grand_throne = "3k4/8/8/8/8/8/8/2W1K3 w - - 0 1";
constexpr const char* normal_plus = "5k2/8/8/8/8/8/8/1W2K3 w - - 0 1";
constexpr const char* grand = "r8r/1nbqkmcbn1/pppppppppp/10/10/10/10/PPPPPPPPPP/1NBQKMCBN1/R8R w - -";
// In XBoard mode Grand chess starts with XBoard's letters.
constexpr const char* grand_in_xboard = "r8r/1nbqkcabn1/pppppppppp/10/10/10/10/PPPPPPPPPP/1NBQKCABN1/R8R w - -";
constexpr const char* orthodox = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// A whole name is that variant, although it holds a built-in word ("Grand",
// "Normal") or is part of another section's name; the names the engine
// gives its built-in variants keep their meaning whatever the file holds.
TEST_F(VariantChoice, AWholeNameChoosesThatVariant) {
    const struct {
        bool xboard;
        const char* choice;  // at the console the name after "variant"; in XBoard mode the fairy option's value
        const char* start;
    } cases[] = {
        {false, "Grand Throne", grand_throne},
        {false, "Normal Plus", normal_plus},
        {false, "Throne Chess", throne},
        {false, "Throne Chess Deluxe", throne_deluxe},
        {false, "grand", grand},
        {false, "Grand (10x10)", grand},
        {false, "normal", orthodox},
        {true, "Grand Throne", grand_throne},
        {true, "Normal Plus", normal_plus},
        {true, "Throne Chess", throne},
        {true, "Throne Chess Deluxe", throne_deluxe},
        {true, "Grand (10x10)", grand_in_xboard},
        {true, "Normal (8x8)", orthodox},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        xboard_mode = c.xboard;
        current_setup = fairy_setup = setup_chess;
        const std::string output = c.xboard ? run({std::string("option Variant fairy selects=") + c.choice, "variant fairy"})
                                            : run({std::string("variant ") + c.choice});
        EXPECT_EQ(output.find("telluser"), std::string::npos) << output;
        EXPECT_EQ(start_position(), c.start);
    }
}

// After a set-up that cannot be built the user learns why, in a line before
// the usual message, and the set-up of the game before is current again:
// the engine plays on, and later choices work as before.
TEST_F(VariantChoice, ARefusedSetUpLeavesThePreviousOneCurrent) {
    const std::string refused =
        "telluser Variant 'Misspelt Knight' refused (" + names_file +
        ", line 80): cannot read the movement 'leep (2,1)'\ntelluser Could not initialise game!\n";

    // A built-in variant before.
    std::string output = run({"variant capablanca", "variant Misspelt Knight"});
    EXPECT_EQ(output.substr(0, refused.size()), refused);
    EXPECT_EQ(current_setup, setup_capablanca_chess);
    ASSERT_TRUE(current_game);
    EXPECT_EQ(current_game->variant_name, "Capablanca chess");
    EXPECT_GT(legal_moves.count, 0);
    output = run({"variant nosuch"});
    EXPECT_EQ(output, "telluser Unknown variant 'nosuch'\n");
    EXPECT_EQ(current_game->variant_name, "Capablanca chess");
    EXPECT_EQ(run({"variant janus"}), "");
    EXPECT_EQ(current_game->variant_name, "Janus chess");

    // A file variant before: the same section is read again.
    run({"variant Grand Throne", "variant Short Rank"});
    EXPECT_EQ(start_position(), grand_throne);
    EXPECT_EQ(current_setup, setup_variant_from_file);
    // A new game is orthodox chess, however the game before was chosen.
    run({"new"});
    EXPECT_EQ(start_position(), orthodox);

    // In XBoard mode, chosen through the option while the fairy choice is
    // current.
    xboard_mode = true;
    output = run({"option Variant fairy selects=Normal Plus", "variant fairy", "option Variant fairy selects=Misspelt Knight",
                  "variant fairy"});
    EXPECT_NE(output.find(refused), std::string::npos) << output;
    EXPECT_EQ(start_position(), normal_plus);
    // XBoard's own sequence for a new game: the game that "new" started
    // stays.
    output = run({"option Variant fairy selects=Misspelt Knight", "new", "variant fairy"});
    EXPECT_NE(output.find(refused), std::string::npos) << output;
    EXPECT_EQ(start_position(), orthodox);
    run({"variant nosuch"});
    EXPECT_EQ(start_position(), orthodox);

    // The fairy choice left empty by an unknown name at the console.
    xboard_mode = false;
    output = run({"variant xiangqi", "variant Nowhere", "variant fairy"});
    EXPECT_NE(output.find("telluser Could not initialise game!\n"), std::string::npos);
    EXPECT_EQ(current_game->variant_name, "Chinese Chess (XiangQi)");
}

// A section refused after its board line has laid out its own board; the
// game in progress keeps its board, its squares' names and its moves, at the
// console and in XBoard mode (where ten ranks are numbered from 0).
TEST_F(VariantChoice, ASectionRefusedAfterItsBoardLeavesTheGameItsBoard) {
    variant_file_path = std::string(VEXLAR_TEST_DATA_DIR) + "/variants/refused_after_board.ini";
    ASSERT_TRUE(read_variant_names(variant_file_path.c_str()));
    const struct {
        bool xboard;
        const char* variant;
        const char* move;
        const char* reply;
    } cases[] = {
        {false, "normal", "e2e4", "e7e5"},
        {false, "capablanca", "e2e4", "e7e5"},
        {true, "xiangqi", "h2e2", "h7e7"},
        {true, "grand", "e2e3", "e7e6"},
    };
    for (const auto& c : cases) {
        for (const char* section : {"Wide Misspelt", "Small Misspelt"}) {
            SCOPED_TRACE(std::string(c.variant) + ", " + section);
            xboard_mode = c.xboard;
            run({std::string("variant ") + c.variant, "force", c.move});
            ASSERT_EQ(current_game->ply_count, 1u);
            const int files = board_width, ranks = board_height;
            const std::string moves_before = run({"moves"});
            const std::string choice = c.xboard ? "variant fairy" : std::string("variant ") + section;
            if (c.xboard) run({std::string("option Variant fairy selects=") + section});
            const std::string output = run({choice});
            EXPECT_NE(output.find("refused"), std::string::npos) << output;
            EXPECT_EQ(board_width, files);
            EXPECT_EQ(board_height, ranks);
            EXPECT_EQ(run({"moves"}), moves_before);
            EXPECT_TRUE(position_is_consistent(*current_game));
            run({c.reply});
            EXPECT_EQ(current_game->ply_count, 2u);
        }
    }
    xboard_mode = false;
}

// A position that cannot be read leaves the game in progress as it was: the
// position, the moves played, the side to move and the clocks.
TEST_F(VariantChoice, ARefusedPositionKeepsTheGameInProgress) {
    struct snapshot {
        std::string fen;
        u64 plies;
        std::vector<move> moves;
        time_control clock;
    };
    auto take = [] {
        char buffer[4096];
        return snapshot{format_fen(current_game, buffer), current_game->ply_count,
                        std::vector<move>(current_game->move_history.begin(),
                                          current_game->move_history.begin() + static_cast<long>(current_game->ply_count)),
                        current_game->time_control};
    };
    const struct {
        const char* variant;
        const char* moves;
        const char* fen;
        const char* error;
    } cases[] = {
        {"normal", "e2e4", "garbage", "unknown piece type 'g'"},
        {"normal", "e2e4", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPP/RNBQKBNR w KQkq - 0 1",
         "FEN rank 7 from the top has 7 squares, the board has 8 files"},
        {"normal", "e2e4", "rnbqkbnr/pppppppp/8/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
         "FEN has 9 ranks, the board has 8"},
        {"capablanca", "e2e4", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
         "FEN rank 1 from the top has 8 squares, the board has 10 files"},
        {"xiangqi", "h3e3", "rheakaehr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RHEAKAEHRR w - - 0 1",
         "FEN rank 10 from the top has 10 squares, the board has 9 files"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        run({std::string("variant ") + c.variant, "force", "level 40 5 0", "time 29000", c.moves});
        ASSERT_EQ(current_game->ply_count, 1u);
        const snapshot before = take();
        const std::string line = std::string("setboard ") + c.fen;
        EXPECT_EQ(run({line}), std::string("telluser Error: ") + c.error + " (bad FEN " + c.fen + ")\n");
        const snapshot after = take();
        EXPECT_EQ(after.fen, before.fen);
        EXPECT_EQ(after.plies, before.plies);
        EXPECT_EQ(after.moves, before.moves);
        EXPECT_EQ(std::memcmp(&after.clock, &before.clock, sizeof before.clock), 0);
        EXPECT_EQ(current_game->board.side_to_move, 1);
        EXPECT_TRUE(position_is_consistent(*current_game));
        // The game goes on from where it was.
        run({"undo"});
        EXPECT_EQ(current_game->ply_count, 0u);
        EXPECT_EQ(current_game->board.side_to_move, 0);
    }
}

TEST_F(VariantChoice, AVariantFileThatCannotBeReadIsReported) {
    EXPECT_EQ(run({"option Variant configuration file=/nonexistent/variants.ini"}),
              "telluser Warning: cannot read the variant file '/nonexistent/variants.ini'; it offers no variants\n");
    EXPECT_TRUE(file_variant_names.empty());
    // A directory is no variant file either.
    EXPECT_EQ(run({"option Variant configuration file=/"}),
              "telluser Warning: cannot read the variant file '/'; it offers no variants\n");
    // An empty path names no file: nothing to report.
    EXPECT_EQ(run({"option Variant configuration file="}), "");
    EXPECT_EQ(run({"option Variant configuration file=" + names_file}), "");
    EXPECT_EQ(file_variant_count, 7);
}

}  // namespace
}  // namespace vexlar::testing
