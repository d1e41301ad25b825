// "Worth a look" against real loading chains: the shipped documents served over HTTP on
// 127.0.0.1, each run with one thing an operator gets wrong, and the report must name that
// cause rather than look like a clean run.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "ads/config/reader_xml_controller.hpp"
#include "ads/config/string_cipher.hpp"
#include "apps/adgame/report/run_recorder.hpp"
#include "apps/adgame/session.hpp"
#include "platform/engine/world.hpp"
#include "tests/support/local_server.hpp"
#include "tests/support/scratch.hpp"

namespace {

namespace fs = std::filesystem;
using adgame::report::RunReport;

// Seals the configuration documents with the pass phrase, puts one of them into a scratch assets
// directory, serves the others from a local server, and runs a real session until loading has
// ended. Each test changes only the game document and then searches the report's anomalies, joined
// as text. The fixture's play ties this together: it publishes the documents, drives the frames
// and returns the finished report. Directory and server last for one test, so several plays within
// it share them, and each play must overwrite what the one before left behind.
constexpr const char* kPass = ADGAME_CONFIG_PASSPHRASE;

std::string file_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Continues after the inserted text, so a replacement that contains the searched text is not
// replaced again. The searched text must not be empty, since it would match at every position
// without end. If nothing matches, the text comes back unchanged.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// A failed encryption is recorded but does not stop the test; the text is returned either way.
// Passing another phrase produces a document that the build's own phrase cannot open.
std::string seal(const std::string& xml, const char* pass = kPass) {
    const ads::CipherResult r = ads::StringCipher::encrypt(xml, pass);
    EXPECT_TRUE(r.ok) << r.error;
    return r.text;
}

struct HealthRun {
    RunReport report;
    std::string worth_a_look;  // every anomaly, one per line, as "kind: text"
};

// The members are public because the case functions reach published and server_ through a
// ConfigHealth reference from outside the class's own methods.
class ConfigHealth : public ::testing::Test {
  public:
    void SetUp() override {
        const fs::path built = fs::path(ADGAME_BINARY_DIR) / "assets";
        fs::create_directories(assets_.path());
        // The large shared folders are linked, not copied, while the directory itself is private
        // to the test, so Data.xml can be written there without touching the built assets.
        for (const char* shared : {"creatives", "fonts", "sounds"})
            fs::create_directory_symlink(built / shared, assets_ / shared);
        const fs::path images = fs::path(ADGAME_CONTENT_DIR) / "publisher";
        // Each file is served under its path relative to the publisher folder, so
        // publisher/images/a.png would answer at /images/a.png, where the addresses in the
        // published documents point.
        for (const auto& e : fs::recursive_directory_iterator(images))
            if (e.is_regular_file())
                server_.serve("/" + fs::relative(e.path(), images).generic_string(),
                              file_text(e.path()));
    }

    std::string source(const std::string& name) const {
        return file_text(fs::path(ADGAME_CONTENT_DIR) / "config" / (name + ".xml"));
    }
    std::string published(const std::string& name) const {
        return replaced(source(name), "@PUBLISHER_URL@", server_.url(""));
    }

    // One run on the main menu with the given game document served (nullopt: none, a 404),
    // until the chain has ended and the catalogue downloads have had their turn.
    HealthRun play(const std::optional<std::string>& game_sealed) {
        std::ofstream(assets_ / "Data.xml", std::ios::binary) << seal(published("packaged"));
        server_.serve("/account.txt", seal(published("account")));
        // The missing document has to be set as a 404 explicitly, because an earlier play on the
        // same server may have left a valid one at this address.
        if (game_sealed)
            server_.serve("/game.txt", *game_sealed);
        else
            server_.set("/game.txt", {"not found", 404, 0});
        adgame::SessionOptions o;
        o.content_dir = ADGAME_CONTENT_DIR;
        o.assets_dir = assets_.path();
        o.ad_profile = "instant";
        adgame::Session s(std::move(o));
        adgame::report::RunRecorder recorder(s.world());
        const auto started = s.start();
        EXPECT_TRUE(started.ok()) << started.error();
        // The fetches answer in real time on their own threads; the frames only pick them up.
        auto wait = [&](const std::function<bool()>& done) {
            // Running out of time is no failure in itself: the loop just ends after 20 seconds,
            // and the checks on the report then show what is missing.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!done() && std::chrono::steady_clock::now() < deadline) {
                s.run_frame();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        };
        // Looked up anew on each call, since the controller does not exist until the session has
        // created it and the pointer may be null.
        auto rc = [&] { return ads::ReaderXMLController::instance.in(s.world()); };
        // A chain ends either with the game document parsed or with an error; waiting for only one
        // of them would use up the full time in the other case.
        wait([&] { return rc() && (rc()->is_parsing_done || !rc()->chain_error.empty()); });
        // The catalogue downloads start once the game document has completed the chain.
        wait([&] {
            // Returns at once if the chain failed, as no downloads follow then. Otherwise it takes
            // one recorded failure, or both indexes reaching the end of their catalogues; an empty
            // catalogue is done immediately, 0 >= 0.
            const auto* c = rc();
            return !c || !c->is_parsing_done || !c->catalogue_failures.empty() ||
                   (c->icon_next_index >= static_cast<int>(c->icon_catalogue.size()) &&
                    c->house_ad_next_index >= static_cast<int>(c->house_ad_catalogue.size()));
        });
        // Built while the session is still alive, because the recorder works on its world.
        HealthRun run{recorder.build(), {}};
        for (const auto& a : run.report.anomalies)
            run.worth_a_look += a.kind + ": " + a.text + "\n";
        return run;
    }

    testsupport::TempDir assets_;
    testsupport::LocalServer server_;
};

TEST_F(ConfigHealth, EachMistakeIsNamedUnderWorthALook) {
    struct Case {
        const char* name;
        // A function and not a ready text, since the document contains the server's address, which
        // is known only inside the fixture.
        std::function<std::optional<std::string>(ConfigHealth&)> game;
        std::vector<std::string> named;  // each must be in Worth a look
    };
    const Case cases[] = {
        {"GameSealedWithAnotherPassPhrase",
         [](ConfigHealth& t) { return seal(t.published("game"), "Not-The-Build-Phrase-1"); },
         {"document not applied: the game document was not applied: rejected: ",
          "wrong pass phrase", "no ad request: "}},
        {"GameDocumentMissing",
         [](ConfigHealth&) { return std::nullopt; },
         {"document not applied: the game document was not applied: fetch failed: ",
          "/game.txt: HTTP 404"}},
        {"GameNotWellFormed",
         [](ConfigHealth&) { return seal("<AdConfig>\n<ADDIDs CheckAdmb=\"true\">\n</AdConfig>"); },
         {"the game document was not applied: rejected: malformed XML: ", "(line 3)"}},
        {"PlaceholderLeftIn",
         [](ConfigHealth& t) {
             // Puts the placeholder back only in front of /images, so the document still loads and
             // just the picture addresses are broken.
             return seal(
                 replaced(t.published("game"), t.server_.url("/images"), "@PUBLISHER_URL@/images"));
         },
         {"unreplaced placeholder: Fullscreen_AdA, ",
          "catalogue download failed: ", "@PUBLISHER_URL@/images/"}},
        {"SwitchWrittenYes",
         [](ConfigHealth& t) {
             return seal(replaced(t.published("game"), "CheckFull_Pause=\"false\"",
                                  "CheckFull_Pause=\"yes\""));
         },
         {"switch value: CheckFull_Pause=\"yes\" in the game document reads as false"}},
        {"ListsWithAdMobOff",
         [](ConfigHealth& t) {
             return seal(
                 replaced(t.published("game"), "CheckAdmb=\"true\"", "CheckAdmb=\"false\""));
         },
         {"lists ignored: the game document sets Inster_StartAdOrder, Inster_GPAdOrder, "
          "Inster_ExitAdOrder, Video_AdOrder but its CheckAdmb is not true"}},
    };
    // All cases run in one test on the same server; the trace tells which one a failure belongs
    // to.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HealthRun run = play(c.game(*this));
        for (const std::string& part : c.named)
            EXPECT_NE(run.worth_a_look.find(part), std::string::npos) << part << " in\n"
                                                                      << run.worth_a_look;
    }
}

// The clean chain says where each list came from and raises none of the health checks.
TEST_F(ConfigHealth, CleanChainNamesTheSourceOfEachList) {
    const HealthRun run = play(seal(published("game")));
    for (const char* kind : {"document not applied", "unreplaced placeholder", "switch value",
                             "lists ignored", "catalogue download failed"})
        EXPECT_EQ(run.worth_a_look.find(kind), std::string::npos) << run.worth_a_look;
    EXPECT_EQ(run.report.config.order_sources[0], "the game document (Inster_StartAdOrder)");
    EXPECT_EQ(run.report.config.order_sources[3], "the game document (Video_AdOrder)");

    // Here the attribute is removed altogether, not set to "false". The game document's lists then
    // do not apply, and list 0 stays as the account document set it.
    const HealthRun off = play(seal(replaced(published("game"), "CheckAdmb=\"true\"", "")));
    EXPECT_EQ(off.report.config.order_sources[0], "the account document (Inster_StartAdOrder)");
}

}  // namespace
