// What the engine says and reads in XBoard mode so that XBoard itself can
// play each variant: the set-up line of a variant XBoard does not know, the
// start position and letters of one it does, and refusing moves that leave
// the mover's royal pieces attacked, since XBoard tests no legality there.
#include <gtest/gtest.h>

#include <string>

#include "board/fen.h"
#include "board/geometry.h"
#include "capture_output.h"
#include "frontend_fixture.h"
#include "variant_checks.h"
#include "variants/setups.h"
#include "variants/variant_file.h"
#include "xboard/commands.h"
#include "xboard/protocol.h"
#include "xboard/user_move.h"

namespace vexlar::testing {
namespace {

class XBoardInterop : public FrontEnd {
protected:
    void SetUp() override { prepare_process_tables(); }

    // Runs one command as the command loop does and returns what it printed.
    static std::string run(void (*handler)(const char*), const std::string& line) {
        return capture_output(1, [&] { handler(line.c_str()); });
    }

    static std::string position() {
        char buffer[4096];
        return current_game ? format_fen(current_game, buffer) : "no game";
    }
};

std::string setup_line(const std::string& output) {
    const std::size_t at = output.find("setup ");
    return at == std::string::npos ? "" : output.substr(at, output.find('\n', at) - at);
}

TEST_F(XBoardInterop, VariantsXBoardDoesNotKnowNameTheirBoardAndTheVariantTheyBuildOn) {
    xboard_mode = true;
    variant_file_path = std::string(VEXLAR_TEST_DATA_DIR) + "/../data/variants.ini";
    read_variant_names(variant_file_path.c_str());
    const struct {
        const char* option;  // "Variant fairy selects" value, or none
        const char* line;
        const char* setup;
    } cases[] = {
        {nullptr, "variant amazon",
         "setup (PNBR..............A..Kpnbr..............a..k) 8x8+0_fairy "
         "rnbakbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBAKBNR w KQkq -"},
        {nullptr, "variant maharaja",
         "setup (.....................Mpnbrq................k) 8x8+0_fairy rnbqkbnr/pppppppp/8/8/8/8/8/4M3/ w KQkq -"},
        // Captures must not go to the hands, as they would in a plain fairy
        // variant with holdings.
        {nullptr, "variant pocketknight",
         "setup (PNBRQ................Kpnbrq................k) 8x8+2_bughouse "
         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[Nn] w KQkq -"},
        // Burmese chess is chosen by a name of its own; the King is the
        // sixth kind in hand.
        {nullptr, "variant burmese",
         "setup (PN.R.FE..............Kpn.r.fe..............k) 8x8+6_bughouse "
         "8/8/4pppp/pppp4/4PPPP/PPPP4/8/8[KFRREENNkfrreenn] w - - 0 1"},
        {"Indian Grand (10x10)", "variant 10x10+0_fairy",
         "setup (PNBRQ..C........M.A..Kpnbrq..c........m.a..k) 10x10+0_fairy "
         "rnbqkacbnr/ppppmmpppp/4pp4/10/10/10/10/4PP4/PPPPMMPPPP/RNBCAKQBNR w - -"},
        {"Palace Skirmish", "variant fairy",
         "setup (PNBRQFEACWMOHIJGDVLSUKpnbrqfeacwmohijgdvlsuk) 9x6+0_fairy "
         "rh1aka1hr/1c5c1/p1p1p1p1p/P1P1P1P1P/1C5C1/RH1AKA1HR w - - 0 1"},
        {"Cornerless Courier", "variant fairy",
         "setup (PNBR.F..CW...........Kpnbr.f..cw...........k) 10x8+0_fairy "
         "1rnbwkbnr1/pppppppppp/1c1f2f1c1/10/10/1C1F2F1C1/PPPPPPPPPP/1RNBWKBNR1 w - - 0 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        current_setup = fairy_setup = setup_chess;
        if (c.option) run(handle_option, std::string("option Variant fairy selects=") + c.option);
        EXPECT_EQ(setup_line(run(handle_variant, c.line)), c.setup);
    }
}

// A value that holds another option's name sets only its own option.
TEST_F(XBoardInterop, OptionValuesNeverSetAnotherOption) {
    current_setup = fairy_setup = setup_chess;
    const std::string path = "/nowhere/Variant fairy selects=Grand/Load variants.ini";
    const std::string said = run(handle_option, "option Variant configuration file=" + path);
    EXPECT_EQ(variant_file_path, path);
    EXPECT_EQ(fairy_setup, setup_chess);
    EXPECT_EQ(said.find("feature done=0"), std::string::npos) << said;
    run(handle_option, "option Variant fairy selects=Grand");
    EXPECT_EQ(fairy_setup, setup_grand_chess);
    variant_file_path.clear();
}

TEST_F(XBoardInterop, JanusAndBurmeseAreOfferedByTheNamesXBoardSends) {
    const std::string handshake = run(handle_protover, "protover 2");
    EXPECT_NE(handshake.find(",janus,"), std::string::npos) << handshake;
    EXPECT_NE(handshake.find(",burmese,"), std::string::npos) << handshake;
    EXPECT_EQ(handshake.find("10x8+0_janus"), std::string::npos) << handshake;
    xboard_mode = true;
    for (const char* line : {"variant janus", "variant 10x8+0_janus"}) {
        run(handle_variant, line);
        ASSERT_TRUE(current_game) << line;
        EXPECT_EQ(current_game->variant_name, "Janus chess") << line;
    }
    run(handle_variant, "variant burmese");
    ASSERT_TRUE(current_game);
    EXPECT_EQ(current_game->variant_name, "Burmese chess");
}

TEST_F(XBoardInterop, CourierStartsWhereXBoardStartsItOnlyInXBoardMode) {
    const std::string console = run(handle_variant, "variant courier");
    EXPECT_EQ(position(), "rnebmk1wbenr/1ppppp1pppp1/6f5/p5p4p/P5P4P/6F5/1PPPPP1PPPP1/RNEBMK1WBENR w - - 0 1");
    xboard_mode = true;
    const std::string xboard = run(handle_variant, "variant courier");
    EXPECT_EQ(position(), "rnebmkfwbenr/pppppppppppp/12/12/12/12/PPPPPPPPPPPP/RNEBMKFWBENR w - - 0 1");
    EXPECT_EQ(setup_line(console), "");
    EXPECT_EQ(setup_line(xboard), "");
    // The pawns step from the second rank, as in XBoard's game.
    run(handle_move_text, "g2g3");
    EXPECT_EQ(current_game->ply_count, 1u);
}

// Positions, promotions and set-up lines in XBoard's letters after "xboard";
// the variant's own letters at the console.
TEST_F(XBoardInterop, VariantsXBoardKnowsUseItsLettersInXBoardModeOnly) {
    const struct {
        bool xboard;
        const char* variant;
        const char* fen;
        const char* move;
        const char* after;
    } cases[] = {
        // Shatranj: the Ferz is XBoard's Q, the Elephant its B.
        {true, "variant shatranj", "4k3/1P6/8/8/8/8/8/2B1K3 w - - 0 1", "b7b8q", "1Q2k3/8/8/8/8/8/8/2B1K3 b - - 0 1"},
        {true, "variant shatranj", "4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", "c1e3", "4k3/8/8/8/8/4B3/8/4K3 b - - 1 1"},
        {false, "variant shatranj", "4k3/1P6/8/8/8/8/8/2E1K3 w - - 0 1", "b7b8f", "1F2k3/8/8/8/8/8/8/2E1K3 b - - 0 1"},
        // Knightmate: XBoard's K is the royal Knight, its M the Man.
        {true, "variant knightmate", "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8m", "1M2k3/8/8/8/8/8/8/4K3 b - - 0 1"},
        {true, "variant knightmate", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e1d3", "4k3/8/8/8/8/3K4/8/8 b - - 1 1"},
        {false, "variant knightmate", "4n3/1P6/8/8/8/8/8/4N3 w - - 0 1", "b7b8k", "1K2n3/8/8/8/8/8/8/4N3 b - - 0 1"},
        // Grand chess: XBoard's A is the bishop-knight, its C the rook-knight.
        {true, "variant grand", "k9/10/10/10/10/10/p9/10/10/9K b - - 0 1", "a3a2c",
         "k9/10/10/10/10/10/10/c9/10/9K w - - 0 2"},
        {true, "variant grand", "k9/10/10/10/10/10/p9/10/10/9K b - - 0 1", "a3a2a",
         "k9/10/10/10/10/10/10/a9/10/9K w - - 0 2"},
        {false, "variant grand", "k9/10/10/10/10/10/p9/10/10/9K b - - 0 1", "a4a3m",
         "k9/10/10/10/10/10/10/m9/10/9K w - - 0 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.variant) + (c.xboard ? " in XBoard mode: " : " at the console: ") + c.move);
        xboard_mode = c.xboard;
        run(handle_variant, c.variant);
        const std::string errors = run(handle_setboard, std::string("setboard ") + c.fen);
        EXPECT_EQ(errors, "");
        EXPECT_EQ(position(), c.fen);
        EXPECT_EQ(run(handle_move_text, c.move), "");
        EXPECT_EQ(position(), c.after);
    }
    xboard_mode = true;
    EXPECT_EQ(setup_line(run(handle_variant, "variant grand")),
              "setup (PNBRQ..A........C....Kpnbrq..a........c....k) "
              "r8r/1nbqkcabn1/pppppppppp/10/10/10/10/PPPPPPPPPP/1NBQKCABN1/R8R w - -");
}

TEST_F(XBoardInterop, MovesThatLeaveTheMoversRoyalPiecesAttackedAreRefused) {
    const struct {
        variant_setup setup;
        const char* fen;
        const char* move;
        bool made;
    } cases[] = {
        // The King steps into the Rook's rank, stays on it, or leaves it.
        {setup_chess, "4k3/8/8/8/8/8/8/r3K3 w - - 0 1", "e1d1", false},
        {setup_chess, "4k3/8/8/8/8/8/8/r3K3 w - - 0 1", "e1f1", false},
        {setup_chess, "4k3/8/8/8/8/8/8/r3K3 w - - 0 1", "e1e2", true},
        {setup_chess, "4k3/8/8/8/8/8/4r3/4K3 w - - 0 1", "e1d2", false},
        // A pinned Knight may not move; the King beside it may.
        {setup_chess, "4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", "e2c3", false},
        {setup_chess, "4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", "e1d1", true},
        // Black's two Kings are in check only when both are attacked.
        {setup_spartan_chess, "k1k5/8/8/8/8/8/8/R1R1K3 b - - 0 1", "a8b8", true},
        {setup_spartan_chess, "k1k5/8/8/8/8/8/8/R1R1K3 b - - 0 1", "c8d8", true},
        {setup_spartan_chess, "k1k5/8/8/8/8/8/8/R1R1K3 b - - 0 1", "a8a7", false},
        // Kings facing each other on an open file attack each other.
        {setup_xiangqi, "4k4/9/9/9/9/9/9/9/4R4/4K4 w - - 0 1", "e2a2", false},
        {setup_xiangqi, "4k4/9/9/9/9/9/9/9/4R4/4K4 w - - 0 1", "e2e5", true},
        // Without royal pieces nothing is in check.
        {setup_losers_chess, "4k3/8/8/8/8/8/4r3/4K3 w - - 0 1", "e1d2", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        game_ptr g = start_setup(c.setup);
        set_position(g.get(), c.fen);
        char before[4096];
        format_fen(g.get(), before);
        bool made = false;
        capture_output(2, [&] { made = parse_and_make_user_move(g.get(), c.move); });
        EXPECT_EQ(made, c.made);
        char after[4096];
        if (!c.made) {
            EXPECT_STREQ(format_fen(g.get(), after), before);
        }
    }
    // The command loop answers the refusal.
    xboard_mode = true;
    run(handle_new, "new");
    run(handle_setboard, "setboard 4k3/8/8/8/8/8/8/r3K3 w - - 0 1");
    EXPECT_EQ(run(handle_move_text, "e1f1"), "Illegal move: e1f1\n");
}

}  // namespace
}  // namespace vexlar::testing
