// The configuration guide's examples are real documents: each block the guide marks with a
// "check:" comment is taken from docs/configuration.md, run through the built adconfig (lint,
// seal, inspect) and compared with what the guide says it prints.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ads/config/config_values.hpp"
#include "ads/config/string_cipher.hpp"
#include "tests/apps/adconfig/run_adconfig.hpp"
#include "tests/support/scratch.hpp"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr const char* kGuidePass = "GuideExamples42";

// Marked blocks of the guide by name: the fenced block right after "<!-- check: NAME -->".
std::map<std::string, std::string> guide_blocks() {
    const std::string text =
        adconfigtest::read_file(fs::path(ADGAME_SOURCE_DIR) / "docs/configuration.md");
    static const std::regex kBlock(R"(<!-- check: ([a-z-]+) -->\n```[a-z]*\n([\s\S]*?)```)");
    std::map<std::string, std::string> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kBlock);
         it != std::sregex_iterator(); ++it)
        out[(*it)[1]] = (*it)[2];
    return out;
}

std::string source_document(const std::string& name) {
    std::string text =
        adconfigtest::read_file(fs::path(ADGAME_SOURCE_DIR) / "content/config" / (name + ".xml"));
    // The build puts its publisher address here; any address does for reading the documents.
    for (std::size_t at; (at = text.find("@PUBLISHER_URL@")) != std::string::npos;)
        text.replace(at, 15, "http://127.0.0.1:9");
    return text;
}

std::string without_final_newline(std::string s) {
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
}

class GuideExamples : public ::testing::Test {
  protected:
    void SetUp() override {
        blocks_ = guide_blocks();
        for (const char* name : {"game-order-before", "game-order-after", "inspect-before",
                                 "inspect-after", "example-account", "example-account-orders"})
            ASSERT_TRUE(blocks_.count(name)) << "the guide lost its block " << name;
    }

    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return (dir_ / name).string();
    }
    std::string seal(const std::string& name, const std::string& xml) const {
        const ads::CipherResult r = ads::StringCipher::encrypt(xml, kGuidePass);
        EXPECT_TRUE(r.ok) << r.error;
        return write(name, r.text);
    }
    void expect_lint_clean(const std::string& name, const std::string& xml) const {
        const auto r =
            adconfigtest::run_adconfig({"lint", "--plain", write(name, xml)}, nullptr, dir_.path());
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(r.out, "");
    }
    Json inspect_orders(const std::vector<std::string>& sealed) const {
        std::vector<std::string> args{"inspect"};
        args.insert(args.end(), sealed.begin(), sealed.end());
        const auto r = adconfigtest::run_adconfig(args, kGuidePass, dir_.path());
        EXPECT_EQ(r.status, 0) << r.err;
        const Json j = Json::parse(r.out, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << r.out;
        return j.is_discarded() ? Json() : j["orders"];
    }
    Json guide_orders(const std::string& block) { return Json::parse(blocks_[block])["orders"]; }

    testsupport::TempDir dir_;
    std::map<std::string, std::string> blocks_;
};

// The worked example: the guide's line is in the game document, the changed document lints
// clean, and inspect shows the orders the guide prints before and after the change.
TEST_F(GuideExamples, WorkedExampleChangesTheOrderTheGuideSays) {
    const std::string before = without_final_newline(blocks_["game-order-before"]);
    const std::string after = without_final_newline(blocks_["game-order-after"]);
    const std::string game = source_document("game");
    const std::size_t at = game.find(before + "\n");
    ASSERT_NE(at, std::string::npos) << "content/config/game.xml no longer holds: " << before;
    std::string changed = game;
    changed.replace(at, before.size(), after);

    for (const char* name : {"packaged", "account"}) expect_lint_clean(name, source_document(name));
    expect_lint_clean("game-before.xml", game);
    expect_lint_clean("game-after.xml", changed);

    const std::string packaged = seal("Data.xml", source_document("packaged"));
    const std::string account = seal("account.txt", source_document("account"));
    EXPECT_EQ(inspect_orders({packaged, account, seal("game.txt", game)}),
              guide_orders("inspect-before"));
    EXPECT_EQ(inspect_orders({packaged, account, seal("game.txt", changed)}),
              guide_orders("inspect-after"));
}

TEST_F(GuideExamples, SmallAccountDocumentLintsCleanAndInspectsAsShown) {
    const std::string account = blocks_["example-account"];
    expect_lint_clean("account.xml", account);
    EXPECT_EQ(inspect_orders(
                  {seal("Data.xml", source_document("packaged")), seal("account.txt", account)}),
              guide_orders("example-account-orders"));
}

// The publishing loop runs as written: served on a free port, sealed with lint's strict check,
// played, and the report says every document of the loop applied.
TEST_F(GuideExamples, PublishingLoopRunsAsWritten) {
    ASSERT_TRUE(blocks_.count("publishing-loop")) << "the guide lost its publishing loop";
    const fs::path build = dir_.path() / "build";
    fs::create_directories(build);
    fs::create_directory_symlink(ADGAME_BINARY_DIR, build / "default");
    fs::create_directory_symlink(ADGAME_CONTENT_DIR, dir_.path() / "content");
    write("loop.sh", blocks_["publishing-loop"]);
    // The trap stops the server even when a step of the loop fails.
    const std::string command =
        "cd '" + dir_.path().string() +
        "' && sh -c 'trap \"kill $SERVER 2>/dev/null || true\" EXIT; set -e; "
        ". ./loop.sh' > loop.out 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << adconfigtest::read_file(dir_.path() / "loop.out");
    const Json run =
        Json::parse(adconfigtest::read_file(dir_.path() / "my/run.json"), nullptr, false);
    ASSERT_FALSE(run.is_discarded());
    ASSERT_EQ(run["config"]["documents"].size(), 3u);
    for (const Json& d : run["config"]["documents"]) EXPECT_EQ(d["status"], "applied") << d;
    EXPECT_GT(run["requests"].size(), 0u);
}

// The guide's attribute -> property table is the reading pass's own, row for row.
TEST(GuideTable, AttributeNamesMapToThePropertiesTheToolsShow) {
    const std::string text =
        adconfigtest::read_file(fs::path(ADGAME_SOURCE_DIR) / "docs/configuration.md");
    const std::size_t at = text.find("<!-- check: attribute-properties -->");
    ASSERT_NE(at, std::string::npos) << "the guide lost its attribute table";
    std::vector<std::pair<std::string, std::string>> guide;
    static const std::regex kRow(R"(^\| `([A-Za-z_0-9]+)` \| `([A-Za-z_0-9]+)` \|$)");
    std::istringstream lines(text.substr(at));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line) && (line.empty() || line[0] == '|')) {
        std::smatch m;
        if (std::regex_match(line, m, kRow)) guide.emplace_back(m[1], m[2]);
    }
    std::vector<std::pair<std::string, std::string>> code = {{"CheckAdmb", "checkAdmob"},
                                                             {"CheckAdIcon", "checkAdIcon"}};
    for (const ads::SwitchAttribute& a : ads::native_and_full_switches())
        code.emplace_back(a.attribute, a.property);
    for (const auto* table : {&ads::identifier_attributes(), &ads::address_attributes(),
                              &ads::fullscreen_attributes(), &ads::icon_attributes()})
        for (const ads::TextAttribute& a : *table) code.emplace_back(a.attribute, a.property);
    EXPECT_EQ(guide, code);
}

}  // namespace
