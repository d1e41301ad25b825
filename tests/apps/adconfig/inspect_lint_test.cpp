// Runs the built adconfig inspect and lint on real files, as a developer checking documents
// before release would.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "ads/config/string_cipher.hpp"
#include "tests/apps/adconfig/run_adconfig.hpp"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Strings = std::vector<std::string>;

// Pass phrase that sealed() and run() use by default. run() searches both output streams for it,
// so the value has to be text that no test document, file name or tool message contains by chance.
constexpr const char* kLintPass = "Lint-Inspect-e2e-7Q";
// A document sealed with this phrase does not open in a run that gets kLintPass, which is how the
// tests make a document fail at decryption. run() searches the output for it as well.
constexpr const char* kOtherPass = "Some-Other-Phrase-9Z";

using adconfigtest::Outcome;
using adconfigtest::read_file;

std::string doc(const std::string& attributes) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<AdConfig>\n  <ADDIDs " + attributes +
           "/>\n</AdConfig>\n";
}

// Gives each test a scratch directory of its own, helpers that write plain or sealed documents
// into it, and wrappers that run the tool and check what holds for every run. Tests can reuse
// names such as packaged.txt because no two share a directory.
class InspectLint : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place with a unique suffix, so it needs a
        // writable buffer that ends in them. dir_ is set from that buffer after the call, when it
        // holds the real name.
        std::string tmpl = (fs::temp_directory_path() / "adconfig-inspect-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Binary mode keeps the bytes as given, which sealed text and line counts rely on. The stream
    // is a temporary, so the file is flushed and closed before the path is returned and the tool
    // can read it at once. Writing the same name again replaces the earlier content.
    std::string plain(const std::string& name, const std::string& xml) const {
        std::ofstream(dir_ / name, std::ios::binary) << xml;
        return (dir_ / name).string();
    }
    std::string sealed(const std::string& name, const std::string& xml,
                       const char* pass = kLintPass) const {
        // Encrypts in process with the library and not with the tool's encrypt command, so the
        // inspect and lint tests don't depend on that command working. The check below is an
        // EXPECT because gtest's ASSERT macros can't be used in a function that returns a value.
        const ads::CipherResult r = ads::StringCipher::encrypt(xml, pass);
        EXPECT_TRUE(r.ok) << r.error;
        return plain(name, r.text);
    }

    // pass == nullptr runs without ADCONFIG_PASSPHRASE at all. Every run also checks that the
    // pass phrase shows up in neither stream.
    Outcome run(const Strings& args, const char* pass = kLintPass) const {
        Outcome result = adconfigtest::run_adconfig(args, pass, dir_);
        // Both phrases are looked for whichever one was passed, so a run over a document sealed
        // with the other phrase is covered too.
        for (const char* secret : {kLintPass, kOtherPass}) {
            EXPECT_EQ(result.out.find(secret), std::string::npos);
            EXPECT_EQ(result.err.find(secret), std::string::npos);
        }
        return result;
    }

    // Runs inspect and returns its report parsed. The output has to be JSON for a failing status
    // too: a broken chain exits 1 and still prints what was applied up to that point.
    Json inspect(const Strings& args, int expected_status) const {
        Strings full{"inspect"};
        full.insert(full.end(), args.begin(), args.end());
        const Outcome r = run(full);
        EXPECT_EQ(r.status, expected_status) << r.err;
        // The last argument turns off exceptions, so output that isn't JSON gives a discarded
        // value and a failed expectation that shows the raw text, in place of an exception that
        // hides it.
        Json j = Json::parse(r.out, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << r.out;
        return j;
    }

    fs::path dir_;
};

// ---- inspect ------------------------------------------------------------------------------

const std::string kPackaged = doc(
    R"(CheckAdmb="true" CheckFull_Pause="true" AdmbInter_ID="pk-inter" Flurry_ID="PKFLURRY" )"
    R"(AO_UR="http://pub.example/account.txt" GO_UR="http://pub.example/game.txt" AO_N="Studio" )"
    R"(Inster_StartAdOrder="admob,fb" Inster_GPAdOrder="fb" Inster_ExitAdOrder="cb" Video_AdOrder="admob" )"
    R"(CheckAdIcon="true" PakgeA="http://pub.example/i/com.pk.icon.png")");
// Each of the four orders differs from the packaged one, so a result shows which document it came
// from. PakgeC ends in a name without an extension; the tests expect Iconlist to hold PakgeA and
// PakgeB and to leave this one out.
const std::string kAccount = doc(
    R"(Inster_StartAdOrder="unityad,cb" Inster_GPAdOrder="irns" Inster_ExitAdOrder="startapp" )"
    R"(Video_AdOrder="applovin,myinster" CheckAdIcon="true" )"
    R"(FULAdA="http://pub.example/f/com.promo.one.png" FULAdB="http://pub.example/f/com.promo.two.png" )"
    R"(PakgeA="http://pub.example/i/com.promo.one.png" PakgeB="http://pub.example/i/com.promo.two.png" )"
    R"(PakgeC="http://pub.example/i/noextension")");
// The lists stand in the sequence the report's "orders" array uses: start, GP, exit, video. The
// expected orders in the other tests follow the same sequence.
const std::vector<Strings> kAccountOrders = {
    {"unityad", "cb"}, {"irns"}, {"startapp"}, {"applovin", "myinster"}};

// Keeps the packaged and account documents fixed and varies the game document, to show which
// values the last document replaces, which it empties and which it leaves alone.
TEST_F(InspectLint, InspectAppliesTheChainAsADeviceDoes) {
    struct Case {
        const char* name;
        std::string game_attributes;
        // Serves as the expected checkAdmob as well: the game document's orders replace the
        // account's exactly in the case where this is true.
        bool game_orders_enabled;
        std::vector<Strings> orders;
    };
    // Shared by all the cases, so the identifier and checkNative expectations in the loop hold for
    // each of them. The capital letter in "True" is deliberate input: the value is expected to
    // count as true.
    const std::string ids = R"(AdmbInter_ID="gm-inter" Flurry_ID="GMFLURRY" CheckNative="True" )";
    // The first case gives the start and video lists and leaves out the other two. Those come out
    // as built-in defaults and not as the account's lists: GP becomes fb, unity, admob, adcolony
    // where the account had irns, and exit becomes unity, fb, adcolony where it had startapp.
    const Case cases[] = {
        {"CheckAdmbTrueReplacesTheOrders",
         ids + R"(CheckAdmb="true" Inster_StartAdOrder="fb,admob" Video_AdOrder="cb")",
         true,
         {{"fb", "admob"},
          {"fb", "unity", "admob", "adcolony"},
          {"unity", "fb", "adcolony"},
          {"cb"}}},
        {"CheckAdmbAbsentKeepsTheAccountOrders", ids + R"(Inster_StartAdOrder="fb,admob")", false,
         kAccountOrders},
        {"CheckAdmbFalseKeepsTheAccountOrders", ids + R"(CheckAdmb="false" Video_AdOrder="cb")",
         false, kAccountOrders},
    };
    const std::string packaged = sealed("packaged.txt", kPackaged);
    const std::string account = sealed("account.txt", kAccount);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string game = sealed("game.txt", doc(c.game_attributes));
        // Position decides the role: the first file is read as the packaged document, the second
        // as the account one, the third as the game one. Swapping them changes the result.
        const Json j = inspect({packaged, account, game}, 0);
        const Json& p = j["properties"];
        EXPECT_EQ(p["checkAdmob"], c.game_orders_enabled)
            << "the packaged document never switches AdMob on";
        EXPECT_EQ(p["checkNative"], true);
        EXPECT_EQ(p["checkFull_Pause"], true)
            << "absent in the game document: kept from the packaged one";
        EXPECT_EQ(p["checkAdIcon"], true);
        EXPECT_EQ(p["AdmobInter"], "gm-inter");
        EXPECT_EQ(p["Flurry_Id"], "GMFLURRY");
        EXPECT_EQ(p["Account_UR"], "") << "absent in the game document: emptied";
        EXPECT_EQ(p["Fullscreen_AdA"], "") << "catalogue entries are read from every document";
        EXPECT_EQ(j["orders"].get<std::vector<Strings>>(), c.orders);
        // The game document had no CheckAdIcon: the account's lists stand.
        EXPECT_EQ(j["Iconlist"].get<Strings>(),
                  (Strings{"http://pub.example/i/com.promo.one.png",
                           "http://pub.example/i/com.promo.two.png"}));
        // This list keeps the account's two entries although Fullscreen_AdA was found empty above.
        // The property follows the last document read, while the list stays as the account
        // document left it.
        EXPECT_EQ(j["FullInst_list"].get<Strings>(),
                  (Strings{"http://pub.example/f/com.promo.one.png",
                           "http://pub.example/f/com.promo.two.png"}));
        ASSERT_EQ(j["documents"].size(), 3u);
        // These strings are compared with the report letter for letter, so "Acount" has to keep
        // this spelling as long as the tool prints it.
        const char* modes[] = {"local", "Acount", "Global"};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(j["documents"][i]["mode"], modes[i]);
            EXPECT_EQ(j["documents"][i]["applied"], true);
            EXPECT_FALSE(j["documents"][i].contains("error"));
        }
    }
}

// Pins the set of properties in the report, their JSON types, and the values that the packaged
// document cannot turn on by itself.
TEST_F(InspectLint, PackagedDocumentAloneShowsEveryProperty) {
    const Json j = inspect({sealed("packaged.txt", kPackaged)}, 0);
    const Json& p = j["properties"];
    // Adds up to 74. The 6 and 10 are the catalogue entries, Fullscreen_AdA to AdF and ICON_AdA to
    // AdJ, and the 4 are the pacing keys checked next. A property added to the report needs its
    // group's number raised here.
    EXPECT_EQ(p.size(), 12u + 39u + 3u + 6u + 10u + 4u)
        << "switches, identifiers, addresses, catalogue entries, pacing";
    for (const char* key :
         {"Inter_MinGapSec", "Inter_MaxPerSession", "Inter_StartDelaySec", "Inter_AfterVideoSec"})
        EXPECT_TRUE(p[key].is_null()) << key << ": the game document alone sets pacing";
    // Samples of the switches; the loop after it does the same for the string groups. p is a const
    // reference, and operator[] on a const JSON object requires the key to exist, so list names
    // here that the report really holds.
    for (const char* key :
         {"checkAdmob", "checkNative_Exit", "checkFull_SuccessFail", "checkAdIcon"}) {
        EXPECT_TRUE(p[key].is_boolean()) << key;
    }
    for (const char* key :
         {"Admobbanner", "FB_3BannerNativeId", "Account_Name", "Fullscreen_AdF", "ICON_AdJ"}) {
        EXPECT_TRUE(p[key].is_string()) << key;
    }
    // kPackaged sets CheckAdmb="true", so this false shows that the value is overridden and not
    // just missing.
    EXPECT_EQ(p["checkAdmob"], false);
    EXPECT_EQ(p["checkAdIcon"], false) << "the packaged document's CheckAdIcon always means off";
    EXPECT_EQ(p["Account_UR"], "http://pub.example/account.txt");
    EXPECT_EQ(p["Account_Name"], "Studio");
    EXPECT_EQ(p["ICON_AdA"], "http://pub.example/i/com.pk.icon.png");
    EXPECT_EQ(j["orders"].get<std::vector<Strings>>(),
              (std::vector<Strings>{{"admob", "fb"}, {"fb"}, {"cb"}, {"admob"}}));
    // Empty because icons are off, even though ICON_AdA above holds an entry: the property is read
    // in any case, the list is not filled from it.
    EXPECT_TRUE(j["Iconlist"].empty());
    EXPECT_EQ(j["documents"].size(), 1u);
}

// Breaks the chain at each of the three places and by different causes. What came before the break
// must stay in effect, the failed document must name its cause, and the ones after it must be
// listed as not reached.
TEST_F(InspectLint, AFailedDocumentStopsTheChain) {
    const std::string packaged = sealed("packaged.txt", kPackaged);
    const std::string account = sealed("account.txt", kAccount);
    // This document would set the video order to cb if it were applied. The expected orders lack
    // that change, so they show that the chain did not carry on past the failure.
    const std::string game = sealed("game.txt", doc(R"(CheckAdmb="true" Video_AdOrder="cb")"));
    // Same text as the account document, so the pass phrase is the one thing that can make it
    // fail.
    const std::string foreign = sealed("foreign.txt", kAccount, kOtherPass);
    // Sealed with the right phrase but with ADDIDs never closed: it decrypts and then fails in the
    // XML parser, which has to give a different error from a wrong pass phrase.
    const std::string broken =
        sealed("broken.txt", "<AdConfig><ADDIDs Video_AdOrder=\"cb\"></AdConfig>");
    const std::vector<Strings> packaged_orders = {{"admob", "fb"}, {"fb"}, {"cb"}, {"admob"}};
    struct Case {
        const char* name;
        Strings files;
        // Zero-based index of the failing file, and so also the number of documents applied before
        // it. With 1, document 0 is applied, document 1 carries the error and document 2 reads
        // "not reached". With 0, nothing was applied and all four orders are empty.
        int failed_at;
        const char* error;
        std::vector<Strings> orders;  // those of the documents before the failed one
    };
    const Case cases[] = {
        {"AccountWithAnotherPassPhrase",
         {packaged, foreign, game},
         1,
         "wrong pass phrase",
         packaged_orders},
        {"GameWithAnotherPassPhrase",
         {packaged, account, foreign},
         2,
         "wrong pass phrase",
         kAccountOrders},
        {"PackagedWithAnotherPassPhrase",
         {foreign, account, game},
         0,
         "wrong pass phrase",
         {{}, {}, {}, {}}},
        {"AccountNotWellFormed", {packaged, broken, game}, 1, "malformed XML", packaged_orders},
        {"AccountMissing",
         {packaged, (dir_ / "absent.txt").string(), game},
         1,
         "cannot open",
         packaged_orders},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Json j = inspect(c.files, 1);
        EXPECT_EQ(j["orders"].get<std::vector<Strings>>(), c.orders);
        // An ASSERT, because the loop below indexes the array once for each input file.
        ASSERT_EQ(j["documents"].size(), c.files.size()) << "later documents are listed";
        for (int i = 0; i < static_cast<int>(c.files.size()); ++i) {
            const Json& d = j["documents"][static_cast<std::size_t>(i)];
            EXPECT_EQ(d["applied"], i < c.failed_at) << i;
            if (i == c.failed_at) {
                EXPECT_NE(d["error"].get<std::string>().find(c.error), std::string::npos) << d;
            } else if (i > c.failed_at) {
                EXPECT_EQ(d["error"], "not reached");
            }
        }
    }
}

TEST_F(InspectLint, InstalledPackagesAreLeftOutOfTheCatalogue) {
    const std::string packaged = sealed("packaged.txt", kPackaged);
    const std::string account = sealed("account.txt", kAccount);
    // The package name is the last part of the entry's address without its extension, so
    // com.promo.one takes one entry out of both lists. com.not.listed matches no entry and must
    // change nothing. The chain here ends after the account document, which shows that the game
    // document can be left out.
    const Json j = inspect({"--installed", "com.promo.one, com.not.listed", packaged, account}, 0);
    EXPECT_EQ(j["Iconlist"].get<Strings>(), Strings{"http://pub.example/i/com.promo.two.png"});
    EXPECT_EQ(j["FullInst_list"].get<Strings>(), Strings{"http://pub.example/f/com.promo.two.png"});
    EXPECT_EQ(j["properties"]["ICON_AdA"], "http://pub.example/i/com.promo.one.png")
        << "the entry itself stays; only the list leaves it out";
}

// ---- lint ---------------------------------------------------------------------------------

const std::string kIds = R"(AdmbInter_ID="a" FbInter_ID="f" Unity_ID="u" )";

// All four order lists, one of them set to `value`: a document that gives only some of them is
// a finding of its own.
std::string with_orders(const std::string& attribute, const std::string& value) {
    std::string out;
    // The text after each list ends in a space, so the result can stand before or after other
    // attributes. An empty attribute name matches none of the four and gives "admob" in all of
    // them, which the role tests use as a neutral set; an empty value gives an empty list.
    for (const char* a :
         {"Inster_StartAdOrder", "Inster_GPAdOrder", "Inster_ExitAdOrder", "Video_AdOrder"})
        out += std::string(a) + "=\"" + (attribute == a ? value : "admob") + "\" ";
    return out;
}

// Runs lint on one small document per rule and expects exactly one line of output. A new case must
// therefore avoid every other rule, for example by giving all four order lists or none.
TEST_F(InspectLint, LintReportsEachKindOfFinding) {
    struct Case {
        const char* name;
        std::string xml;
        const char* attribute;  // named in the finding
        const char* part;       // and this part of the message
    };
    // Positions count from zero: in "admob,unity" the unknown token is at 1, and an empty list
    // counts as one empty token at 0. Identifiers are left out of most cases; a document that
    // names admob and sets no identifier attribute is expected to draw no finding about them.
    // ElementNotRead carries an empty ADDIDs as well, so that the finding about a missing one does
    // not join in.
    const Case cases[] = {
        {"UnknownToken", doc(with_orders("Video_AdOrder", "admob,unity")), "Video_AdOrder",
         "\"unity\" at position 1 is not a network"},
        {"CaseOfAToken", doc(with_orders("Video_AdOrder", "Admob")), "Video_AdOrder",
         "\"Admob\" at position 0 is not a network"},
        {"TokenWithWhiteSpace", doc(with_orders("Inster_StartAdOrder", "admob, fb")),
         "Inster_StartAdOrder", "\" fb\" at position 1 contains white space"},
        {"EmptyToken", doc(with_orders("Inster_GPAdOrder", "fb,,admob")), "Inster_GPAdOrder",
         "empty token at position 1"},
        {"EmptyOrder", doc(with_orders("Inster_ExitAdOrder", "")), "Inster_ExitAdOrder",
         "empty token at position 0"},
        {"NetworkWithoutIdentifiers", doc(kIds + with_orders("Video_AdOrder", "admob,cb")),
         "CBApp_ID", "empty, but cb is in Video_AdOrder"},
        {"AllIdentifiersOfANetworkEmpty",
         doc(R"(AdmbInter_ID="" Unity_ID="u" )" + with_orders("", "")),
         "AdmbInter_ID, AdmbVideo_ID, AdmbRec_ID",
         "all empty, but admob is in Inster_StartAdOrder, Inster_GPAdOrder, Inster_ExitAdOrder, "
         "Video_AdOrder"},
        {"CatalogueEntryWithoutPackage", doc(R"(PakgeC="http://pub.example/icons/")"), "PakgeC",
         "has no package name"},
        {"CatalogueEntryWithoutPath", doc(R"(FULAdB="com.promo.png")"), "FULAdB",
         "has no package name"},
        {"UnknownAttribute", doc(R"(CheckAdmob="true")"), "CheckAdmob",
         "not an attribute the reading pass knows"},
        {"MisspelledCase", doc(R"(checkadicon="true")"), "checkadicon",
         "did you mean CheckAdIcon?"},
        {"AttributeTwice", doc(R"(CheckNative="true" CheckNative="false")"), "CheckNative",
         "given more than once"},
        {"TrueByAccident", doc(R"(CheckFull_Exit="it")"), "CheckFull_Exit",
         "\"it\" counts as true only because"},
        {"NotIsTrue", doc(R"(CheckAdIcon="not")"), "CheckAdIcon", "\"not\" counts as true"},
        {"YesIsFalse", doc(R"(CheckFull_Pause="yes")"), "CheckFull_Pause",
         "\"yes\" counts as false"},
        {"CapitalYesIsFalse", doc(R"(CheckNative="Yes")"), "CheckNative",
         "\"Yes\" counts as false"},
        {"OnIsFalse", doc(R"(CheckNative_Exit="on")"), "CheckNative_Exit",
         "\"on\" counts as false"},
        {"OneIsFalse", doc(R"(CheckFull_SFail="1")"), "CheckFull_SFail", "\"1\" counts as false"},
        {"EnabledIsFalse", doc(R"(CheckFull_Exit="enabled")"), "CheckFull_Exit",
         "\"enabled\" counts as false"},
        {"OffIsFalseButNotWritten", doc(R"(CheckNative_Pause="off")"), "CheckNative_Pause",
         "\"off\" counts as false"},
        {"PaddedTrue", doc(R"(CheckNative=" true")"), "CheckNative",
         "\" true\" counts as true only"},
        {"FbInRewardedList", doc(R"(AdmbInter_ID="a" )" + with_orders("Video_AdOrder", "admob,fb")),
         "Video_AdOrder", "\"fb\" at position 1 can never serve here"},
        {"StartAppInRewardedList", doc(with_orders("Video_AdOrder", "startapp,admob")),
         "Video_AdOrder", "\"startapp\" at position 0 can never serve here"},
        {"HouseAdInRewardedList", doc(with_orders("Video_AdOrder", "admob,myinster")),
         "Video_AdOrder", "\"myinster\" at position 1 can never serve here"},
        {"UnreplacedPlaceholder", doc(R"(PakgeA="@PUBLISHER_URL@/icons/com.promo.one.png")"),
         "PakgeA", "still holds the build's placeholder @PUBLISHER_URL@"},
        {"PacingNotANumber", doc(R"(Inter_MinGapSec="1 min")"), "Inter_MinGapSec",
         "\"1 min\" is not a number of seconds"},
        {"PacingNegative", doc(R"(Inter_AfterVideoSec="-5")"), "Inter_AfterVideoSec",
         "is not a number of seconds"},
        {"PacingCountWithDecimals", doc(R"(Inter_MaxPerSession="2.5")"), "Inter_MaxPerSession",
         "\"2.5\" is not a whole number"},
        {"OrdersInPart",
         doc(R"(Inster_StartAdOrder="fb" Inster_GPAdOrder="fb" Inster_ExitAdOrder="fb")"),
         "Video_AdOrder",
         "absent; when this document's orders apply, the list becomes the default "
         "\"unity,admob,adcolony,applovin\", where the mediation controller does not know "
         "\"unity\""},
        {"ElementNotRead", "<AdConfig><ADDID Video_AdOrder=\"cb\"/><ADDIDs/></AdConfig>", "ADDID",
         "element is not read"},
        {"NoElement", "<AdConfig/>", "AdConfig", "has no ADDIDs element"},
        {"NotWellFormed", "<AdConfig><ADDIDs></AdConfig>", "", "malformed XML"},
        {"NulReference", doc(R"(Video_AdOrder="admob,&#0;,fb")"), "",
         "character reference to NUL (&#0; in attribute Video_AdOrder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = plain(std::string(c.name) + ".xml", c.xml);
        // Plain documents need no pass phrase, so the variable is left unset to prove that lint
        // doesn't ask for it.
        const Outcome r = run({"lint", "--plain", file}, nullptr);
        EXPECT_EQ(r.status, 1) << r.err;
        // A finding about an attribute or element starts with the path, a colon and the line
        // number; one about the whole document has a space after the colon. Comparing rfind from
        // position 0 with 0 is a prefix test. It is an ASSERT, so a mismatch ends the test and the
        // remaining cases don't run.
        const std::string expected_start = file + (std::string(c.attribute).empty() ? ": " : ":");
        ASSERT_EQ(r.out.rfind(expected_start, 0), 0u) << r.out;
        // Each finding takes one line, so counting newlines counts findings. This is what catches
        // a rule that fires on a document meant for another rule.
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << "one finding:\n" << r.out;
        if (*c.attribute) {
            EXPECT_NE(r.out.find(std::string(": ") + c.attribute + ": "), std::string::npos)
                << r.out;
        }
        EXPECT_NE(r.out.find(c.part), std::string::npos) << r.out;
    }
}

TEST_F(InspectLint, LintFindingsNameTheLineOfTheAttribute) {
    const std::string file =
        plain("lines.xml",
              "<AdConfig>\n  <ADDIDs\n    Inster_StartAdOrder=\"admob\"\n"
              "    Video_AdOrder=\"unity\"\n    Flurry=\"x\"/>\n</AdConfig>\n");
    const Outcome r = run({"lint", "--plain", file}, nullptr);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find(file + ":4: Video_AdOrder: token \"unity\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(file + ":5: Flurry: not an attribute"), std::string::npos) << r.out;
}

TEST_F(InspectLint, LintOpensSealedDocuments) {
    // kIds supplies an identifier for both admob and unityad, so no rule about missing identifiers
    // applies and the output can be expected empty.
    const std::string clean =
        sealed("clean.txt", doc(kIds + with_orders("Video_AdOrder", "admob,unityad")));
    const std::string flawed = sealed("flawed.txt", doc(R"(Video_AdOrder="unity")"));
    const std::string foreign = sealed("foreign.txt", doc(""), kOtherPass);

    const Outcome ok = run({"lint", clean});
    EXPECT_EQ(ok.status, 0) << ok.out << ok.err;
    EXPECT_EQ(ok.out, "");

    // One run over three files: the first must not be mentioned, the second gives its finding with
    // a line number, and the third is reported as a finding of its own because it doesn't open.
    // Status 1 covers them all.
    const Outcome bad = run({"lint", clean, flawed, foreign});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.out.find(clean), std::string::npos) << bad.out;
    EXPECT_NE(bad.out.find(flawed + ":3: Video_AdOrder: token \"unity\""), std::string::npos)
        << bad.out;
    EXPECT_NE(bad.out.find(foreign + ": does not decrypt: "), std::string::npos) << bad.out;

    // With --plain the sealed text goes to the XML reader as it is. That counts as a finding,
    // status 1, and not as a usage error, status 2.
    EXPECT_EQ(run({"lint", "--plain", clean}, nullptr).status, 1) << "sealed text is not XML";
}

// The role rules: what a document sets that its place in the chain never applies. The same
// attributes are clean without a role, where lint cannot know the document's place.
TEST_F(InspectLint, LintRoleRulesNameWhatTheChainNeverApplies) {
    struct Case {
        const char* name;
        const char* role;
        std::string attributes;
        Strings parts;  // one finding each, in this order
    };
    const std::string orders = with_orders("", "");
    // In the game cases a CheckAdmb that isn't true costs one finding per order list, so "false"
    // gives four. "yes" gives five, because the value itself is reported first. For CheckAdIcon,
    // "no" is clean in a game document while "false" is reported as changing nothing, so the two
    // are not interchangeable.
    const Case cases[] = {
        {"AccountSetsSwitchesAndIdentifiers",
         "account",
         R"(CheckFull_Pause="true" AdmbInter_ID="a" GO_UR="http://pub.example/g.txt" )" + orders,
         {"CheckFull_Pause: an account document never applies",
          "AdmbInter_ID: an account document never applies",
          "GO_UR: an account document never applies"}},
        {"AccountSwitchesIconsOffInVain",
         "account",
         R"(CheckAdIcon="no" )" + orders,
         {"CheckAdIcon: \"no\" does nothing in an account document"}},
        {"PackagedTurnsAdMobOn",
         "packaged",
         R"(CheckAdmb="true" CheckAdIcon="true" AdmbInter_ID="a" )" + orders,
         {"CheckAdmb: \"true\" is read as false in the packaged document",
          "CheckAdIcon: \"true\" is read as false in the packaged document"}},
        {"GameListsWithAdMobOff",
         "game",
         R"(CheckAdmb="false" AdmbInter_ID="a" )" + orders,
         {"Inster_StartAdOrder: ignored: this game document's CheckAdmb is not true",
          "Inster_GPAdOrder: ignored", "Inster_ExitAdOrder: ignored", "Video_AdOrder: ignored"}},
        {"GameListsWithAdMobYes",
         "game",
         R"(CheckAdmb="yes" AdmbInter_ID="a" )" + orders,
         {"CheckAdmb: \"yes\" counts as false",
          "Inster_StartAdOrder: ignored: this game document's CheckAdmb is not true",
          "Inster_GPAdOrder: ignored", "Inster_ExitAdOrder: ignored", "Video_AdOrder: ignored"}},
        {"GameListsWithoutCheckAdmb",
         "game",
         R"(AdmbInter_ID="a" )" + orders,
         {"Inster_StartAdOrder: ignored: this game document's CheckAdmb is absent",
          "Inster_GPAdOrder: ignored", "Inster_ExitAdOrder: ignored", "Video_AdOrder: ignored"}},
        {"GameIconsFalseChangesNothing",
         "game",
         R"(CheckAdIcon="false")",
         {"CheckAdIcon: \"false\" changes nothing in a game document"}},
        {"GameListsApplyWithAdMobOn", "game", R"(CheckAdmb="true" AdmbInter_ID="a" )" + orders, {}},
        {"GameIconsNoIsClean", "game", R"(CheckAdIcon="no")", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = plain(std::string(c.name) + ".xml", doc(c.attributes));
        const Outcome r = run({"lint", "--plain", "--role", c.role, file}, nullptr);
        // An empty parts list means the document is clean for its role: status 0 and, by the count
        // below, no output.
        EXPECT_EQ(r.status, c.parts.empty() ? 0 : 1) << r.err;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'),
                  static_cast<std::ptrdiff_t>(c.parts.size()))
            << r.out;
        // Each search starts where the previous part was found, which checks the order as well as
        // the presence of the findings. When a part is missing, from stays where it was, so the
        // later parts are still looked for and reported.
        std::size_t from = 0;
        for (const std::string& part : c.parts) {
            const std::size_t at = r.out.find(part, from);
            EXPECT_NE(at, std::string::npos) << part << " in\n" << r.out;
            if (at != std::string::npos) from = at;
        }
        // This case is left out because "yes" is a finding about the value itself and appears with
        // or without a role.
        if (std::string_view(c.name) != "GameListsWithAdMobYes") {
            EXPECT_EQ(run({"lint", "--plain", file}, nullptr).out, "")
                << "without a role, no role rule applies";
        }
    }
    // The account file fills the first two places and has nothing to report in either, since it
    // holds just the order lists. The four lines expected below all come from the game file, one
    // for each ignored list.
    const std::string game = plain("game.xml", doc(R"(CheckAdmb="false" )" + orders));
    const std::string account = plain("account.xml", doc(orders));
    const Outcome chain = run({"lint", "--plain", "--chain", account, account, game}, nullptr);
    EXPECT_EQ(chain.status, 1);
    EXPECT_NE(chain.out.find(game + ":3: Inster_StartAdOrder: ignored"), std::string::npos)
        << "--chain takes the third document as the game one:\n"
        << chain.out;
    EXPECT_EQ(std::count(chain.out.begin(), chain.out.end(), '\n'), 4) << chain.out;
}

// encrypt is the last moment a person reads the plain text: it says what lint finds, and
// with --strict refuses to seal, leaving the output as it was.
TEST_F(InspectLint, EncryptPrintsLintFindingsAndStrictRefuses) {
    // Holds exactly two findings, a switch value that counts as false and a placeholder left in
    // place; the strict run's message states that number. The clean file has none as long as no
    // role is given.
    const std::string flawed =
        plain("flawed.xml", doc(R"(CheckFull_Pause="yes" PakgeA="@PUBLISHER_URL@/i/com.a.png")"));
    const std::string clean = plain("clean.xml", doc(R"(CheckFull_Pause="true")"));
    const std::string out = (dir_ / "sealed.txt").string();

    // Without --strict the findings go to the error stream and sealing still succeeds. Decrypting
    // the result then shows that the text was sealed as written, with "yes" left uncorrected.
    const Outcome lax = run({"encrypt", flawed, out});
    EXPECT_EQ(lax.status, 0) << lax.err;
    EXPECT_NE(lax.err.find(flawed + ":3: CheckFull_Pause: \"yes\" counts as false"),
              std::string::npos)
        << lax.err;
    EXPECT_NE(lax.err.find(flawed + ":3: PakgeA: "), std::string::npos) << lax.err;
    EXPECT_EQ(lax.out, "");
    const ads::CipherResult opened = ads::StringCipher::decrypt(read_file(out), kLintPass);
    ASSERT_TRUE(opened.ok) << opened.error;
    EXPECT_NE(opened.text.find("CheckFull_Pause=\"yes\""), std::string::npos);

    // A marker in place of the sealed file: if the refused run emptied or rewrote its output, the
    // comparison below would show it.
    std::ofstream(out, std::ios::binary) << "previous";
    const Outcome strict = run({"encrypt", "--strict", flawed, out});
    EXPECT_EQ(strict.status, 1);
    EXPECT_NE(strict.err.find("2 findings; --strict seals only"), std::string::npos) << strict.err;
    EXPECT_EQ(read_file(out), "previous");

    // The same file passes without a role in the last run below, so the role alone causes this
    // refusal.
    const Outcome role = run({"encrypt", "--strict", "--role", "account", clean, out});
    EXPECT_EQ(role.status, 1) << "an account document never applies switches";
    EXPECT_NE(role.err.find("CheckFull_Pause: an account document never applies"),
              std::string::npos)
        << role.err;

    // The output still holds "previous" at this point, so the decryption check passes only if this
    // run really replaced it.
    const Outcome ok = run({"encrypt", "--strict", clean, out});
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(ok.err, "");
    EXPECT_TRUE(ads::StringCipher::decrypt(read_file(out), kLintPass).ok);
}

TEST_F(InspectLint, ShippedSourcesLintClean) {
    // The pattern has no characters special to a regular expression, so it matches literally. The
    // replacement is needed because lint reports a placeholder that is still in a document.
    const std::regex placeholder("@PUBLISHER_URL@");
    Strings args{"lint", "--plain", "--chain"};
    // The order matters: --chain takes the role of each file from its position, so the list has to
    // stay packaged, account, game.
    for (const char* name : {"packaged.xml", "account.xml", "game.xml"}) {
        const std::string source = read_file(fs::path(ADGAME_CONTENT_DIR) / "config" / name);
        // Stops the test when a source reads as empty, so that a lint failure further down is
        // about the documents' content and not about a file that wasn't there.
        ASSERT_FALSE(source.empty()) << name;
        args.push_back(
            plain(name, std::regex_replace(source, placeholder, "http://127.0.0.1:18765")));
    }
    const Outcome r = run(args, nullptr);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "");
}

// ---- usage --------------------------------------------------------------------------------

TEST_F(InspectLint, UsageErrorsExitTwo) {
    // A valid sealed document, so each case that uses it fails on its arguments or the absent pass
    // phrase and not on the file.
    const std::string packaged = sealed("packaged.txt", kPackaged);
    struct Case {
        const char* name;
        Strings args;
        // A null pointer runs the tool without the variable set. The two cases that use it expect
        // status 2, while a wrong phrase is a failure of the document and gives 1.
        const char* pass;
        const char* err_part;
    };
    // The last case passes --strict, which encrypt accepts and lint does not, so the option must
    // be rejected by name.
    const Case cases[] = {
        {"InspectWithoutDocuments", {"inspect"}, kLintPass, "PACKAGED"},
        {"InspectWithFourDocuments",
         {"inspect", packaged, packaged, packaged, packaged},
         kLintPass,
         "unexpected"},
        {"InspectWithoutPassPhrase", {"inspect", packaged}, nullptr, "no pass phrase"},
        {"InspectWithoutInstalledList",
         {"inspect", packaged, "--installed"},
         kLintPass,
         "--installed"},
        {"LintWithoutDocuments", {"lint", "--plain"}, kLintPass, "DOCUMENT"},
        {"LintSealedWithoutPassPhrase", {"lint", packaged}, nullptr, "no pass phrase"},
        {"LintUnknownOption", {"lint", "--strict", packaged}, kLintPass, "--strict"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = run(c.args, c.pass);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(c.err_part), std::string::npos) << r.err;
        // The report is a JSON object, so a brace in the standard output would mean that inspect
        // began to print one before it noticed the error.
        EXPECT_EQ(r.out.find('{'), std::string::npos) << "no JSON on a usage error";
    }
    // Help has to work before any setup, so it runs without a pass phrase and must exit 0 while
    // naming the variable the user needs to set.
    for (const char* command : {"inspect", "lint"}) {
        const Outcome help = run({command, "--help"}, nullptr);
        EXPECT_EQ(help.status, 0);
        EXPECT_NE(help.out.find("Exit status"), std::string::npos) << help.out;
        EXPECT_NE(help.out.find("ADCONFIG_PASSPHRASE"), std::string::npos) << help.out;
    }
}

}  // namespace
