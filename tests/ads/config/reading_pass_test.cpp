/*
 * Checks how configuration documents are parsed and turned into values, with literal XML and no
 * server, device or scene. Most reading tests feed one or more documents through a small helper
 * that keeps values and order lists between calls, so the order of the documents and the type
 * given to each decide the result. The remaining tests call the helper functions directly: the
 * switch tests, the splitting of order lists, package names, the refusal of bad XML and the pacing
 * numbers.
 */
#include <gtest/gtest.h>

#include "ads/config/config_values.hpp"

using namespace ads;

namespace {

// State builds up over successive apply() calls, as it does when the chain reads its documents one
// after another; a test that needs a clean start makes a new Pass.
struct Pass {
    AdConfigValues v;
    AdOrderHandler orders;
    std::set<std::string> installed;

    // The parsed document dies when this returns, so later checks see just what was stored in v
    // and orders. A document that doesn't parse fails the test and changes neither. Fill the
    // installed set before calling, as it is consulted during the reading.
    void apply(const std::string& xml, XMLType mode) {
        pugi::xml_document doc;
        auto parsed = parse_document(xml, doc);
        ASSERT_TRUE(parsed.ok()) << parsed.error();
        apply_document(doc.document_element(), mode, v, orders,
                       [this](const std::string& p) { return installed.count(p) > 0; });
    }
    std::vector<std::string> list(int n) const { return order_tokens(orders, n); }
};

std::string doc(const std::string& attrs) {
    return "<R><ADDIDs " + attrs + "/></R>";
}

TEST(TruthTest, ContainsTOrCapitalT) {
    struct Case {
        const char* value;
        bool truth, off;
    };
    // The two tests together give three outcomes: on, off, or neither. "not" counts as on because
    // of its t, although it begins like "no"; "false", "yes", "1" and the empty text are neither,
    // so they can't be used to switch anything off.
    for (auto c : {Case{"true", true, false}, Case{"True", true, false}, Case{"T", true, false},
                   Case{"it", true, false}, Case{"not", true, false}, Case{"false", false, false},
                   Case{"yes", false, false}, Case{"1", false, false}, Case{"", false, false},
                   Case{"no", false, true}, Case{"None", false, true}}) {
        EXPECT_EQ(truth_test(c.value), c.truth) << c.value;
        EXPECT_EQ(off_test(c.value), c.off) << c.value;
    }
}

TEST(ReadingPass, PackagedDocumentNeverSwitchesAdmobOrTheCatalogueOn) {
    Pass p;
    // Set beforehand, so the check below shows that the packaged document clears the flag and
    // doesn't merely leave it alone.
    p.v.game_orders_enabled = true;
    p.apply(doc(R"(CheckAdmb="true" CheckAdIcon="true" PakgeA="http://h/i/com.a.png")"),
            XMLType::local);
    EXPECT_FALSE(p.v.game_orders_enabled);
    EXPECT_FALSE(p.v.cross_promotion_enabled);
    EXPECT_TRUE(p.v.icon_catalogue.empty()) << "no catalogue lists from the packaged document";
    EXPECT_EQ(p.v.icon_image_url_a, "http://h/i/com.a.png");
}

TEST(ReadingPass, AbsentSwitchKeepsItsValueAbsentTextEmpties) {
    Pass p;
    p.apply(doc(R"(CheckFull_Pause="true" AdmbInter_ID="ca-1" Flurry_ID="K")"), XMLType::local);
    EXPECT_TRUE(p.v.interstitial_pause_enabled);
    EXPECT_EQ(p.v.admob_interstitial_id, "ca-1");
    // Both attributes of the first document are missing here, and they fare differently: the
    // switch stays on while the identifier becomes empty.
    p.apply(doc(R"(Flurry_ID="K2")"), XMLType::Global);
    EXPECT_TRUE(p.v.interstitial_pause_enabled) << "switch absent: unchanged";
    EXPECT_EQ(p.v.admob_interstitial_id, "") << "identifier absent in the game document: emptied";
    EXPECT_EQ(p.v.flurry_api_key, "K2");
}

TEST(ReadingPass, GameDocumentAppliesOrdersOnlyWhenItsCheckAdmbIsTrue) {
    Pass p;
    p.apply(doc(R"(Inster_StartAdOrder="cb")"), XMLType::Acount);
    p.apply(doc(R"(Inster_StartAdOrder="admob")"), XMLType::Global);  // CheckAdmb absent
    EXPECT_EQ(p.list(0), std::vector<std::string>{"cb"});
    // "false" contains no t, so it doesn't release the orders, and "cb" from the account document
    // stays in force just as when the attribute was absent.
    p.apply(doc(R"(CheckAdmb="false" Inster_StartAdOrder="admob")"), XMLType::Global);
    EXPECT_EQ(p.list(0), std::vector<std::string>{"cb"});
    p.apply(doc(R"(CheckAdmb="True" Inster_StartAdOrder="admob")"), XMLType::Global);
    EXPECT_EQ(p.list(0), std::vector<std::string>{"admob"});
    EXPECT_EQ(p.list(3), (std::vector<std::string>{"unity", "admob", "adcolony", "applovin"}))
        << "absent: default";
}

TEST(ReadingPass, AccountDocumentWithoutOrdersResetsAllFourToDefaults) {
    Pass p;
    // Values that differ from the defaults in all four lists, so a list that was left as it was
    // would be noticed.
    p.apply(
        doc(R"(Inster_StartAdOrder="x" Inster_GPAdOrder="y" Inster_ExitAdOrder="z" Video_AdOrder="w")"),
        XMLType::local);
    p.apply(doc(""), XMLType::Acount);
    for (int i = 0; i < 4; ++i) {
        std::vector<std::string> expected;
        std::string d = kDefaultOrders[i];
        // Splits by hand, so the expected list doesn't come from order_tokens, which is being
        // checked. For "a,b" the first comma is at 1, giving "a"; the next search starts at 2 and
        // finds none, so the rest, "b", is added and the loop ends.
        for (std::size_t s = 0, c;; s = c + 1) {
            c = d.find(',', s);
            expected.push_back(d.substr(s, c == std::string::npos ? c : c - s));
            if (c == std::string::npos) break;
        }
        EXPECT_EQ(p.list(i), expected) << "list " << i;
    }
}

TEST(ReadingPass, GameCheckAdIconTrueRebuildsOffEmptiesIconsOtherwiseNothing) {
    Pass p;
    const std::string entries = R"(PakgeA="http://h/com.a.png" FULAdA="http://h/com.f.png" )";
    p.apply(doc(entries + R"(CheckAdIcon="true")"), XMLType::Acount);
    ASSERT_EQ(p.v.icon_catalogue.size(), 1u);
    p.apply(doc(entries + R"(CheckAdIcon="false")"), XMLType::Global);
    EXPECT_TRUE(p.v.cross_promotion_enabled) << "\"false\": neither t nor n, nothing changes";
    EXPECT_EQ(p.v.icon_catalogue.size(), 1u);
    // "None" has an n and no t, so it counts as off: the icon list is emptied while the
    // full-screen list keeps its entry.
    p.apply(doc(entries + R"(CheckAdIcon="None")"), XMLType::Global);
    EXPECT_FALSE(p.v.cross_promotion_enabled);
    EXPECT_TRUE(p.v.icon_catalogue.empty());
    EXPECT_EQ(p.v.house_ad_catalogue.size(), 1u) << "the full-screen list stays";
    // The t in "not" makes it an on value, so the icon list is rebuilt from this document's own
    // entries.
    p.apply(doc(entries + R"(CheckAdIcon="not")"), XMLType::Global);
    EXPECT_TRUE(p.v.cross_promotion_enabled);
    EXPECT_EQ(p.v.icon_catalogue.size(), 1u);
}

TEST(ReadingPass, LaterElementOverwritesEarlierAndOrdersKeepSpaces) {
    Pass p;
    // Elements are applied one after another as if each were a document. The second one lacks
    // AdmbRec_ID and the order, so it empties the first and sets the second to its default, while
    // the absent CheckNative keeps its value. The element Other is skipped.
    p.apply(R"(<R><ADDIDs CheckNative="true" AdmbRec_ID="r1" Inster_StartAdOrder="admob, fb"/>
               <Other AdmbRec_ID="ignored"/><ADDIDs AdmbInter_ID="i2"/></R>)",
            XMLType::local);
    EXPECT_TRUE(p.v.native_enabled);
    EXPECT_EQ(p.v.admob_rectangle_id, "") << "second element lacks it: emptied";
    EXPECT_EQ(p.v.admob_interstitial_id, "i2");
    EXPECT_EQ(p.list(0), (std::vector<std::string>{"admob", "unity", "fb", "adcolony"}))
        << "second element's default";
    // The space after the comma stays in the token, so " fb" is a different name from "fb".
    p.apply(doc(R"(Inster_StartAdOrder="admob, fb")"), XMLType::local);
    EXPECT_EQ(p.list(0), (std::vector<std::string>{"admob", " fb"}));
}

TEST(ReadingPass, CatalogueLeavesOutInstalledAndNamelessEntries) {
    Pass p;
    p.installed = {"com.b"};
    // B is installed, C has no slash, D has no dot after its last slash, and E's name is a lone
    // dot: these four are left out. F repeats A's address and is kept, as duplicates are not
    // merged.
    p.apply(doc(R"(PakgeA="http://h/com.a.png" PakgeB="http://h/com.b.png" PakgeC="nopath.png"
                   PakgeD="http://h/x.y/noext" PakgeE="http://h/..png" PakgeF="http://h/com.a.png" CheckAdIcon="t")"),
            XMLType::Acount);
    EXPECT_EQ(p.v.icon_catalogue,
              (std::vector<std::string>{"http://h/com.a.png", "http://h/com.a.png"}));
}

TEST(OrderLists, SplitVerbatimAndRebuildOneListOnly) {
    AdOrderHandler h;
    rebuild_order_list(h, 0, "admob,fb");
    rebuild_order_list(h, 1, "");
    // Empty pieces count, including the one after the last comma, so this gives four tokens; the
    // empty text above gives one empty token, not an empty list.
    rebuild_order_list(h, 2, "a,,b,");
    EXPECT_EQ(order_tokens(h, 1), std::vector<std::string>{""});
    EXPECT_EQ(order_tokens(h, 2), (std::vector<std::string>{"a", "", "b", ""}));
    rebuild_order_list(h, 1, "cb,irns");
    EXPECT_EQ(order_tokens(h, 0), (std::vector<std::string>{"admob", "fb"}));
    EXPECT_EQ(order_tokens(h, 2), (std::vector<std::string>{"a", "", "b", ""}));
    // Entries of the lists share one sequence and carry their list number, so a list must be found
    // by that number and not by its position.
    EXPECT_EQ(h.instance.ad_list.back().order_list, 1) << "the rebuilt list goes to the end";
    EXPECT_EQ(order_token(h, 1, 1), "irns");
    // A position past the end, or a list that was never built, gives the text "null" and not an
    // empty string.
    EXPECT_EQ(order_token(h, 1, 2), "null");
    EXPECT_EQ(order_token(h, 3, 0), "null");
}

TEST(GetPackage, NameOfTheLastSegmentAndUnsafeNamesRefused) {
    struct Case {
        const char* address;
        std::optional<std::string> expected;
    };
    // The name is what stands between the last slash and the last dot. ".png" leaves nothing,
    // "..png" a dot and "...png" two dots; these are refused, as are names with a backslash or a
    // control character. The name becomes part of a cache file name, so it must be usable as one.
    for (auto c :
         {Case{"http://h/a/com.x.y.png", "com.x.y"}, Case{"http://h/com.x.jpg", "com.x"},
          Case{"", std::nullopt}, Case{"com.x.png", std::nullopt},
          Case{"http://h.example/noext", std::nullopt}, Case{"http://h/.png", std::nullopt},
          Case{"http://h/...png", std::nullopt}, Case{"http://h/..png", std::nullopt},
          Case{"http://h/a\\b.png", std::nullopt}, Case{"http://h/a\tb.png", std::nullopt}}) {
        EXPECT_EQ(text_between(c.address, "."), c.expected) << c.address;
    }
}

TEST(ParseDocument, RejectsMalformedAndRootlessAndIgnoresDoctype) {
    pugi::xml_document d;
    EXPECT_FALSE(parse_document("<R><ADDIDs></R>", d).ok());
    EXPECT_FALSE(parse_document("", d).ok());
    EXPECT_FALSE(parse_document("just text", d).ok());
    const auto doctype = parse_document(
        R"(<!DOCTYPE R [<!ENTITY x SYSTEM "file:///etc/passwd">]><R><ADDIDs AO_N="&x;"/></R>)", d);
    // Either outcome is accepted, a parsed document or a refusal that gives a reason; what counts
    // is the value read afterwards.
    ASSERT_TRUE(doctype.ok() || !doctype.error().empty());
    AdConfigValues v;
    AdOrderHandler o;
    // After a refusal there may be no root element, and the name then stays empty. The
    // installed-apps function may be null here because the packaged type builds no catalogue.
    if (d.document_element()) apply_document(d.document_element(), XMLType::local, v, o, nullptr);
    EXPECT_EQ(v.store_account_name.find("root"), std::string::npos)
        << "no external entity is ever read";
}

// A value cannot hold a NUL: a reference to one would end it there and silently drop the rest
// ("admob,&#0;,fb" read as "admob,"). The document is refused, naming the reference and where
// it stands; the same text where it is no reference (a comment, CDATA, "&#10;") is fine.
TEST(ParseDocument, RefusesACharacterReferenceToNul) {
    struct Case {
        const char* xml;
        const char* error;  // empty: the document parses
    };
    const Case cases[] = {
        {R"(<R><ADDIDs Video_AdOrder="admob,&#0;,fb"/></R>)",
         "&#0; in attribute Video_AdOrder of <ADDIDs>"},
        {R"(<R><ADDIDs AO_N="a&#x0;b"/></R>)", "&#x0; in attribute AO_N"},
        {R"(<R><ADDIDs AO_N="a&#X000;b"/></R>)", "&#X000; in attribute AO_N"},
        {R"(<R AO_N="&#00;"><ADDIDs/></R>)", "&#00; in attribute AO_N of <R>"},
        {R"(<R><ADDIDs/>x&#0;y</R>)", "&#0; in the text of <R>"},
        {R"(<R><ADDIDs AO_N="a&#10;b&#x20;c&#;"/></R>)", ""},
        {R"(<R><!-- &#0; --><ADDIDs AO_N="a"/><![CDATA[&#0;]]></R>)", ""},
    };
    // Each expected text is a fragment of the message. The cases cover decimal and hexadecimal
    // forms, a capital X, repeated zeros, an attribute of the root and plain text; "&#;" has no
    // digits and so refers to nothing.
    for (const Case& c : cases) {
        pugi::xml_document d;
        const auto parsed = parse_document(c.xml, d);
        const std::string err = parsed.ok() ? "" : parsed.error();
        if (!*c.error) {
            // For the harmless documents a refusal on other grounds would pass; the check is that
            // NUL is not the reason given.
            EXPECT_TRUE(parsed.ok() || err.find("NUL") == std::string::npos)
                << c.xml << ": " << err;
            continue;
        }
        EXPECT_FALSE(parsed.ok()) << c.xml;
        EXPECT_NE(err.find("reference to NUL"), std::string::npos) << err;
        EXPECT_NE(err.find(c.error), std::string::npos) << c.xml << ": " << err;
    }
}

}  // namespace

// Pacing comes from the game document alone; a value that is not a plain number leaves the
// limit as it was (off, unless an earlier game document set it).
TEST(ReadingPass, PacingIsReadFromTheGameDocumentOnlyAndOnlyAsPlainNumbers) {
    struct Case {
        const char* value;
        bool whole;
        std::optional<double> read;
    } cases[] = {
        {"45", false, 45},
        {"2.5", false, 2.5},
        {"0", true, 0},
        {"10", true, 10},
        {"2.5", true, {}},
        {"-5", false, {}},
        {"1 min", false, {}},
        {"", false, {}},
        {".", false, {}},
        {"1e3", false, {}},
        {"9999999999999", false, {}},
    };
    // Zero is a value of its own and differs from "nothing read". "2.5" passes as a time but not
    // where a whole number is asked for, and signs, units, exponents and very large numbers give
    // nothing.
    for (const Case& c : cases) EXPECT_EQ(read_pacing_value(c.value, c.whole), c.read) << c.value;

    const std::string paced = doc(R"(Inter_MinGapSec="60" Inter_MaxPerSession="10")");
    Pass account;
    account.apply(paced, XMLType::Acount);
    account.apply(paced, XMLType::local);
    EXPECT_FALSE(account.v.interstitial_min_gap_seconds) << "only the game document paces";
    Pass game;
    game.apply(paced, XMLType::Global);
    EXPECT_EQ(game.v.interstitial_min_gap_seconds, 60.0);
    EXPECT_EQ(game.v.interstitial_max_per_session, 10.0);
    EXPECT_FALSE(game.v.interstitial_start_delay_seconds) << "absent: that limit stays off";
    // Unlike an identifier, which a later document empties by leaving it out, a limit that can't
    // be read keeps its last good value.
    game.apply(doc(R"(Inter_MinGapSec="soon")"), XMLType::Global);
    EXPECT_EQ(game.v.interstitial_min_gap_seconds, 60.0) << "a bad value loses nothing";
}
