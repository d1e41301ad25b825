// lint: what the reading pass and the mediation controller accept without complaint but a
// person almost certainly did not mean. The reading pass never rejects a value, so a typo in a
// document shows up only as an ad that never serves; these checks find it before release.
//
// Each document is checked on its own, whatever mode it will be read in, and each ADDIDs
// element on its own, since every element is applied in turn and the last one wins.

#include <algorithm>
#include <cctype>
#include <iostream>
#include <map>
#include <memory>
#include <pugixml.hpp>
#include <set>
#include <unordered_map>
#include <vector>

#include "ads/config/config_values.hpp"
#include "ads/config/order_lists.hpp"
#include "ads/config/string_cipher.hpp"
#include "apps/adconfig/commands.hpp"

namespace adconfig {
namespace {

constexpr const char* kLint = "lint";

struct LintArgs {
    std::vector<std::string> documents;
    bool plain = false;
    std::string role;
    bool chain = false;
    PassPhraseSource pass;
};

// The networks a rewarded walk always skips: they have no rewarded video, and the house ad
// shows pictures only.
bool never_rewarded(std::string_view token) {
    return token == "fb" || token == "startapp" || token == "myinster";
}

constexpr std::string_view kPlaceholder = "@PUBLISHER_URL@";

// The tokens the mediation controller dispatches on, compared exactly; anything else makes it
// skip that step of the order.
constexpr const char* kNetworks[] = {"admob",    "fb",       "unityad", "adcolony", "applovin",
                                     "startapp", "myinster", "irns",    "cb"};

// The identifiers a network cannot serve without; myinster is the game's own and needs none.
const std::map<std::string, std::vector<const char*>>& network_identifiers() {
    static const std::map<std::string, std::vector<const char*>> m = {
        {"admob", {"AdmbInter_ID", "AdmbVideo_ID", "AdmbRec_ID"}},
        {"fb", {"FbInter_ID", "FbInterN_ID", "FbInterN2_ID"}},
        {"unityad", {"Unity_ID"}},
        {"adcolony", {"AdcolonyApp_ID"}},
        {"applovin", {"ApplovinKey_ID"}},
        {"irns", {"IrnS_ID"}},
        {"cb", {"CBApp_ID"}},
        {"startapp", {"StartApp_ID"}},
    };
    return m;
}

// Spellings of a switch that say what the controller will read. Anything else is read by
// whether it contains a "t", which "yes", "on", "1" and "enabled" do not.
bool deliberately_true(std::string_view v) {
    return v == "true" || v == "True" || v == "TRUE";
}
bool deliberately_false(std::string_view v) {
    return v == "false" || v == "False" || v == "FALSE";
}
// In the game document only a false value with an "n" switches the catalogue off.
bool deliberately_off(std::string_view v) {
    return v == "no" || v == "No" || v == "NO";
}

bool is_recognised_network(std::string_view token) {
    return std::find(std::begin(kNetworks), std::end(kNetworks), token) != std::end(kNetworks);
}

// A value as it appears in a finding: quoted, with anything that would break the one-finding-
// per-line output escaped.
std::string shown(std::string_view value) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (char c : value) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (u < 0x20 || u == 0x7f) {
            out += "\\x";
            out += kHex[u >> 4];
            out += kHex[u & 0xf];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& s : items) out += (out.empty() ? "" : ", ") + s;
    return out;
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Every attribute name the reading pass knows, for suggesting the intended one.
std::vector<std::string> known_attributes() {
    std::vector<std::string> out = {"CheckAdmb", "CheckAdIcon"};
    for (const ads::SwitchAttribute& s : ads::native_and_full_switches())
        out.push_back(s.attribute);
    for (const auto* table : {&ads::identifier_attributes(), &ads::address_attributes(),
                              &ads::fullscreen_attributes(), &ads::icon_attributes()}) {
        for (const ads::TextAttribute& a : *table) out.push_back(a.attribute);
    }
    for (const ads::OrderAttribute& o : ads::order_attributes()) out.push_back(o.attribute);
    return out;
}

// Finds lines in the text the parser saw. pugixml converts escapes and line ends inside each
// value's own span, so node offsets stay offsets into this text. Line starts are indexed once:
// a document with hundreds of thousands of findings must not be scanned again for each one.
class Lines {
  public:
    explicit Lines(std::string_view text) : text_(text) {
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n') starts_.push_back(i + 1);
    }

    std::string_view text() const { return text_; }

    std::size_t at(std::ptrdiff_t offset) const {
        if (offset < 0) return 0;
        const auto end = std::min(static_cast<std::size_t>(offset), text_.size());
        return static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), end) -
                                        starts_.begin());
    }

  private:
    std::string_view text_;
    std::vector<std::size_t> starts_{0};
};

// Where each attribute of one start tag begins, read once from the tag itself. The parser has
// accepted the document, so the tag is well formed: a name, then name="value" pairs.
class StartTag {
  public:
    StartTag(std::string_view text, std::ptrdiff_t element) {
        if (element < 0) return;
        std::size_t i = static_cast<std::size_t>(element);
        auto space = [&](std::size_t k) {
            return k < text.size() && std::isspace(static_cast<unsigned char>(text[k]));
        };
        while (i < text.size() && !space(i) && text[i] != '>' && text[i] != '/') ++i;
        while (true) {
            while (space(i)) ++i;
            if (i >= text.size() || text[i] == '>' || text[i] == '/') return;
            const std::size_t begin = i;
            while (i < text.size() && !space(i) && text[i] != '=') ++i;
            positions_[std::string(text.substr(begin, i - begin))].push_back(begin);
            while (i < text.size() && text[i] != '"' && text[i] != '\'') ++i;
            if (i >= text.size()) return;
            const std::size_t close = text.find(text[i], i + 1);
            if (close == std::string_view::npos) return;
            i = close + 1;
        }
    }

    // Offset of the given occurrence of `name=`, or -1.
    std::ptrdiff_t find(const std::string& name, int occurrence) const {
        const auto it = positions_.find(name);
        if (it == positions_.end() || occurrence < 0 ||
            static_cast<std::size_t>(occurrence) >= it->second.size())
            return -1;
        return static_cast<std::ptrdiff_t>(it->second[static_cast<std::size_t>(occurrence)]);
    }

  private:
    std::unordered_map<std::string, std::vector<std::size_t>> positions_;
};

class ElementLint {
  public:
    ElementLint(const pugi::xml_node& element, const Lines& lines, Role role,
                std::vector<Finding>& out)
        : n_(element), lines_(lines), role_(role), out_(out) {}

    void run() {
        attribute_names();
        switches();
        orders();
        identifiers();
        catalogue();
        placeholders();
        role_rules();
        pacing();
    }

  private:
    // Line of `name=` within this element's start tag; the element's own line when it is not
    // there.
    std::size_t line_of(const std::string& attribute, int occurrence = 0) {
        if (!tag_) tag_ = std::make_unique<StartTag>(lines_.text(), n_.offset_debug());
        const std::ptrdiff_t at = tag_->find(attribute, occurrence);
        return lines_.at(at < 0 ? n_.offset_debug() : at);
    }

    void add(const std::string& attribute, std::string what, int occurrence = 0) {
        out_.push_back({line_of(attribute, occurrence), attribute, std::move(what)});
    }

    void attribute_names() {
        static const std::vector<std::string> known = known_attributes();
        std::map<std::string, int> seen;
        for (const pugi::xml_attribute& a : n_.attributes()) {
            const std::string name = a.name();
            const int before = seen[name]++;
            if (before == 1) {
                add(name, "given more than once; the reading pass uses only the first", 1);
            }
            if (before > 0 || ads::is_known_attribute(name)) continue;
            std::string what = "not an attribute the reading pass knows; it is ignored";
            for (const std::string& k : known) {
                if (same_ignoring_case(k, name)) what += " (did you mean " + k + "?)";
            }
            add(name, std::move(what));
        }
    }

    // The pacing limits are read from the game document only, and only as plain numbers.
    void pacing() {
        for (const ads::PacingAttribute& p : ads::pacing_attributes()) {
            const pugi::xml_attribute a = n_.attribute(p.attribute);
            if (!a) continue;
            if (!ads::read_pacing_value(a.value(), p.whole_number))
                add(p.attribute, shown(a.value()) + " is not " +
                                     (p.whole_number ? "a whole number" : "a number of seconds") +
                                     " (" + p.meaning + "); the limit stays off");
        }
    }

    void switches() {
        std::vector<std::string> names = {"CheckAdmb", "CheckAdIcon"};
        for (const ads::SwitchAttribute& s : ads::native_and_full_switches())
            names.push_back(s.attribute);
        for (const std::string& name : names) {
            const pugi::xml_attribute a = n_.attribute(name.c_str());
            if (!a) continue;
            const std::string_view v = a.value();
            if (deliberately_true(v) || deliberately_false(v)) continue;
            if (name == "CheckAdIcon" && deliberately_off(v)) continue;
            if (ads::truth_test(v)) {
                add(name, shown(v) +
                              " counts as true only because it contains a \"t\"; write "
                              "\"true\", or \"false\" if that was meant");
            } else {
                add(name, shown(v) +
                              " counts as false: a switch is true only when its value contains "
                              "a \"t\"; write \"false\", or \"true\" if that was meant");
            }
        }
    }

    // Only the build replaces the publisher placeholder; a document sealed by hand keeps it,
    // and every address built from it fails to download.
    void placeholders() {
        for (const pugi::xml_attribute& a : n_.attributes()) {
            if (std::string_view(a.value()).find(kPlaceholder) == std::string_view::npos) continue;
            add(a.name(), shown(a.value()) +
                              " still holds the build's placeholder @PUBLISHER_URL@; nothing "
                              "can be fetched from it: put the publisher's address there");
        }
    }

    // What this document sets that its place in the loading chain never applies.
    void role_rules() {
        if (role_ == Role::account) {
            std::vector<std::string> ignored;
            for (const char* name : {"CheckAdmb"})
                if (n_.attribute(name)) ignored.push_back(name);
            for (const ads::SwitchAttribute& sw : ads::native_and_full_switches())
                if (n_.attribute(sw.attribute)) ignored.push_back(sw.attribute);
            for (const auto* table : {&ads::identifier_attributes(), &ads::address_attributes()})
                for (const ads::TextAttribute& t : *table)
                    if (n_.attribute(t.attribute)) ignored.push_back(t.attribute);
            for (const std::string& name : ignored)
                add(name,
                    "an account document never applies switches, identifiers or addresses; "
                    "set it in the packaged or the game document");
            const pugi::xml_attribute icon = n_.attribute("CheckAdIcon");
            if (icon && !ads::truth_test(icon.value()))
                add("CheckAdIcon", shown(icon.value()) +
                                       " does nothing in an account document: only a true value "
                                       "is applied there (it switches the catalogue on)");
        } else if (role_ == Role::packaged) {
            for (const char* name : {"CheckAdmb", "CheckAdIcon"}) {
                const pugi::xml_attribute a = n_.attribute(name);
                if (a && ads::truth_test(a.value()))
                    add(name, shown(a.value()) +
                                  " is read as false in the packaged document whatever it says");
            }
        } else if (role_ == Role::game) {
            const bool admob = ads::truth_test(n_.attribute("CheckAdmb").value());
            if (!admob) {
                for (const ads::OrderAttribute& o : ads::order_attributes())
                    if (n_.attribute(o.attribute))
                        add(o.attribute,
                            "ignored: this game document's CheckAdmb is " +
                                std::string(n_.attribute("CheckAdmb") ? "not true" : "absent") +
                                ", so its order lists never apply (the account document's "
                                "stand)");
            }
            const pugi::xml_attribute icon = n_.attribute("CheckAdIcon");
            if (icon && deliberately_false(icon.value()))
                add("CheckAdIcon", shown(icon.value()) +
                                       " changes nothing in a game document: only a false value "
                                       "containing an \"n\" (\"no\") switches the catalogue off");
        }
    }

    // A document that applies orders replaces all four lists, and an absent one becomes the
    // built-in default. Whether it applies them depends on the mode it is read in, so this is
    // said only of elements that evidently carry orders: some list is given, or CheckAdmb is
    // true (which makes a game document apply them).
    void orders() {
        bool carries_orders = ads::truth_test(n_.attribute("CheckAdmb").value());
        for (const ads::OrderAttribute& o : ads::order_attributes())
            carries_orders |= !!n_.attribute(o.attribute);
        for (const ads::OrderAttribute& o : ads::order_attributes()) {
            const pugi::xml_attribute a = n_.attribute(o.attribute);
            if (!a) {
                if (carries_orders) missing_order(o);
                continue;
            }
            const std::vector<std::string> tokens = tokens_of(o.list, a.value());
            for (std::size_t i = 0; i < tokens.size(); ++i) {
                const std::string& t = tokens[i];
                const std::string at = " at position " + std::to_string(i);
                if (t.empty()) {
                    add(o.attribute, "empty token" + at + "; no network has an empty name");
                } else if (std::any_of(t.begin(), t.end(), [](char c) {
                               return std::isspace(static_cast<unsigned char>(c));
                           })) {
                    add(o.attribute, "token " + shown(t) + at +
                                         " contains white space; tokens are matched exactly, "
                                         "without trimming");
                } else if (!is_recognised_network(t)) {
                    add(o.attribute, "token " + shown(t) + at +
                                         " is not a network the mediation controller knows "
                                         "(admob, fb, unityad, adcolony, applovin, startapp, "
                                         "myinster, irns, cb)");
                } else if (o.list == 3 && never_rewarded(t)) {
                    add(o.attribute, "token " + shown(t) + at +
                                         " can never serve here: it has no rewarded video, and "
                                         "the rewarded walk skips it");
                } else {
                    lists_of_[t].push_back(o.attribute);
                }
            }
        }
    }

    // Split exactly as the controller will, so the findings name its tokens.
    static std::vector<std::string> tokens_of(int list, std::string_view text) {
        ads::AdOrderHandler scratch;
        ads::rebuild_order_list(scratch, list, text);
        return ads::order_tokens(scratch, list);
    }

    void missing_order(const ads::OrderAttribute& o) {
        std::vector<std::string> unknown;
        for (const std::string& t : tokens_of(o.list, ads::kDefaultOrders[o.list]))
            if (!is_recognised_network(t)) unknown.push_back(shown(t));
        std::string what =
            std::string(
                "absent; when this document's orders apply, the list becomes the default ") +
            shown(ads::kDefaultOrders[o.list]);
        if (!unknown.empty())
            what += ", where the mediation controller does not know " + joined(unknown);
        add(o.attribute, std::move(what));
    }

    // A network in an order whose identifiers are all empty can never serve. Only for
    // documents that carry identifiers: account documents legitimately carry none and take
    // them from the documents around them.
    void identifiers() {
        bool carries = false;
        for (const ads::TextAttribute& a : ads::identifier_attributes())
            carries |= !!n_.attribute(a.attribute);
        if (!carries) return;
        for (const auto& [network, ids] : network_identifiers()) {
            const auto listed = lists_of_.find(network);
            if (listed == lists_of_.end()) continue;
            const bool all_empty = std::all_of(ids.begin(), ids.end(), [this](const char* id) {
                return *n_.attribute(id).value() == '\0';
            });
            if (!all_empty) continue;
            std::vector<std::string> lists = listed->second;
            lists.erase(std::unique(lists.begin(), lists.end()), lists.end());
            std::vector<std::string> names(ids.begin(), ids.end());
            out_.push_back({line_of(lists.front()), joined(names),
                            std::string(names.size() == 1 ? "empty" : "all empty") + ", but " +
                                network + " is in " + joined(lists)});
        }
    }

    void catalogue() {
        for (const auto* table : {&ads::fullscreen_attributes(), &ads::icon_attributes()}) {
            for (const ads::TextAttribute& t : *table) {
                const std::string_view v = n_.attribute(t.attribute).value();
                if (!v.empty() && !ads::text_between(v, ".")) {
                    add(t.attribute, shown(v) +
                                         " has no package name (the last path segment up to its "
                                         "last \".\"); the catalogue leaves it out");
                }
            }
        }
    }

    const pugi::xml_node& n_;
    const Lines& lines_;
    Role role_;
    std::vector<Finding>& out_;
    std::map<std::string, std::vector<std::string>> lists_of_;  // network -> order attributes
    std::unique_ptr<StartTag> tag_;                             // read when first needed
};

}  // namespace

std::vector<Finding> lint_text(const std::string& text, Role role) {
    std::vector<Finding> out;
    pugi::xml_document doc;
    if (auto parsed = ads::parse_document(text, doc); !parsed) {
        out.push_back({0, "", parsed.error()});
        return out;
    }
    const Lines lines(text);
    const pugi::xml_node root = doc.document_element();
    bool any_element = false;
    for (const pugi::xml_node& child : root.children()) {
        if (child.type() != pugi::node_element) continue;
        if (std::string_view(child.name()) != "ADDIDs") {
            out.push_back({lines.at(child.offset_debug()), child.name(),
                           "element is not read; only ADDIDs elements directly under the root "
                           "element are"});
            continue;
        }
        any_element = true;
        ElementLint(child, lines, role, out).run();
    }
    if (!any_element) {
        out.push_back({lines.at(root.offset_debug()), root.name(),
                       "has no ADDIDs element; the document sets nothing"});
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    return out;
}

std::string format_finding(const std::string& document, const Finding& f) {
    std::string out = document;
    if (f.line > 0) out += ':' + std::to_string(f.line);
    out += ": ";
    if (!f.where.empty()) out += f.where + ": ";
    return out + f.what;
}

std::optional<Role> role_named(std::string_view name) {
    if (name.empty()) return Role::any;
    if (name == "packaged") return Role::packaged;
    if (name == "account") return Role::account;
    if (name == "game") return Role::game;
    return std::nullopt;
}

namespace {

std::vector<Finding> lint_document(const std::string& path, bool plain, const std::string& pass,
                                   Role role) {
    auto read = read_whole_file(path);
    if (!read) return {{0, "", read.error()}};
    const std::string& text = *read;
    if (plain) return lint_text(text, role);
    const ads::CipherResult opened = ads::StringCipher::decrypt(text, pass);
    if (!opened) return {{0, "", "does not decrypt: " + opened.error}};
    return lint_text(opened.text, role);
}

int run(const LintArgs& args) {
    if (args.chain && args.documents.size() > 3) {
        report(kLint, "--chain takes at most three documents: packaged, account, game");
        return kUsage;
    }
    std::string pass;
    if (!args.plain) {
        const std::optional<std::string> resolved = resolve_pass_phrase(kLint, args.pass);
        if (!resolved) return kUsage;
        pass = *resolved;
    }
    const Role role = *role_named(args.role);
    static constexpr Role kChain[] = {Role::packaged, Role::account, Role::game};
    std::size_t findings = 0;
    for (std::size_t i = 0; i < args.documents.size(); ++i) {
        const std::string& path = args.documents[i];
        const std::string name = display_name(path, true);
        for (const Finding& f :
             lint_document(path, args.plain, pass, args.chain ? kChain[i] : role)) {
            std::cout << format_finding(name, f) << '\n';
            ++findings;
        }
    }
    std::cout.flush();
    if (!std::cout) {
        report(kLint, "cannot write standard output");
        return kFailure;
    }
    return findings == 0 ? kSuccess : kFailure;
}

}  // namespace

Runner setup_lint(CLI::App& sub) {
    auto args = std::make_shared<LintArgs>();
    sub.footer(
        "Prints one finding per line as DOCUMENT[:LINE]: ATTRIBUTE: what is wrong (lines count in "
        "the decrypted text): order tokens the mediation controller does not know, tokens with "
        "white space, empty tokens, order lists absent where the document carries orders, networks "
        "in an order whose "
        "identifiers are all empty (in documents that carry identifiers), catalogue entries "
        "without a package name, attributes and elements the reading pass ignores or reads only "
        "once, switch values other than true or false (true or false only by accident), tokens "
        "that can never serve in the rewarded list (fb, startapp, myinster), the unreplaced "
        "@PUBLISHER_URL@ placeholder, and documents that do not decrypt or parse.\n"
        "With --role (or --chain, for documents given as inspect takes them), also what the "
        "document sets that its place in the loading chain never applies: switches, identifiers "
        "and addresses in an account document, a true CheckAdmb or CheckAdIcon in the packaged "
        "one, order lists in a game document whose CheckAdmb is not true.\n"
        "Exit status: 0 when clean, 1 with findings, 2 for usage errors.");
    sub.add_option("DOCUMENT", args->documents,
                   "Sealed documents (plain XML with --plain); - for standard input")
        ->type_name("FILE")
        ->required();
    sub.add_flag("--plain", args->plain,
                 "The documents are plain XML sources, not sealed; no pass phrase is needed");
    sub.add_option("--role", args->role,
                   "Where the documents sit in the loading chain: packaged, account or game")
        ->check(CLI::IsMember({"packaged", "account", "game"}));
    sub.add_flag("--chain", args->chain,
                 "The documents are PACKAGED [ACCOUNT [GAME]], in that order, as inspect takes "
                 "them")
        ->excludes("--role");
    add_pass_phrase_option(sub, args->pass);
    return [args] { return run(*args); };
}

}  // namespace adconfig
