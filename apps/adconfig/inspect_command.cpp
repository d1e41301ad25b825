// inspect: replays the loading chain over files with the game's own reading pass, so what it
// prints is what a connected device ends up with, not a second reading of the documents.

#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <set>

#include "ads/config/config_values.hpp"
#include "ads/config/order_lists.hpp"
#include "ads/config/string_cipher.hpp"
#include "apps/adconfig/commands.hpp"

namespace adconfig {

namespace {

using Json = nlohmann::ordered_json;

// Decrypts, parses and applies up to three sealed documents, in loading order, to one shared set
// of values and orders, then prints the result as a single JSON object. setup_inspect binds the
// command line to an argument block; run resolves the pass phrase and walks the documents, handing
// each to apply_one. The first failure ends the applying, but what earlier documents set is still
// printed and the exit status reports the failure.
constexpr const char* kCommand = "inspect";

// Slot i of documents and given belongs with slot i of kChain, so the three arrays must keep the
// same order.
struct InspectArgs {
    std::string documents[3];  // packaged, account, game
    // Null until setup_inspect fills them; run calls count() on them without a check. They record
    // whether a document was given, which the path string alone would not tell.
    CLI::Option* given[3] = {};
    std::string installed;
    PassPhraseSource pass;
};

constexpr ads::XMLType kChain[3] = {ads::XMLType::local, ads::XMLType::Acount,
                                    ads::XMLType::Global};

// Blank pieces are dropped and duplicates merge: "a, b,,a" gives {a, b}, and an empty list gives
// an empty set.
std::set<std::string> split_packages(const std::string& list) {
    std::set<std::string> out;
    std::size_t from = 0;
    while (from <= list.size()) {
        std::size_t comma = list.find(',', from);
        // The last piece has no comma after it. Left as npos, the comma + 1 below would wrap to 0
        // and the loop would start over without end.
        if (comma == std::string::npos) comma = list.size();
        std::string name = list.substr(from, comma - from);
        const std::size_t first = name.find_first_not_of(" \t");
        if (first != std::string::npos) {
            // For " a b " first is 1 and the last non-blank is 3, so 3 characters remain: "a b".
            // Inner blanks stay.
            name = name.substr(first, name.find_last_not_of(" \t") - first + 1);
            out.insert(name);
        }
        from = comma + 1;
    }
    return out;
}

// One document through the controller's steps; fails with the reason when it cannot be read,
// which is where the controller's chain stops too.
base::Result<void> apply_one(const std::string& path, ads::XMLType mode, const std::string& pass,
                             ads::AdConfigValues& values, ads::AdOrderHandler& orders,
                             const ads::InstalledCheck& installed) {
    auto text = read_whole_file(path);
    if (!text) return base::error(text.error());
    const ads::CipherResult plain = ads::StringCipher::decrypt(*text, pass);
    if (!plain) return base::error(plain.error);
    pugi::xml_document doc;
    if (auto parsed = ads::parse_document(plain.text, doc); !parsed)
        return base::error(parsed.error());
    // Values and orders are first touched here, after every step that can fail, so a failing
    // document leaves them as its predecessors did.
    ads::apply_document(doc.document_element(), mode, values, orders, installed);
    return {};
}

Json properties(const ads::AdConfigValues& v) {
    Json p = Json::object();
    p["checkAdmob"] = v.game_orders_enabled;
    for (const ads::SwitchAttribute& s : ads::native_and_full_switches())
        p[s.property] = v.*s.member;
    p["checkAdIcon"] = v.cross_promotion_enabled;
    for (const auto* table : {&ads::identifier_attributes(), &ads::address_attributes(),
                              &ads::fullscreen_attributes(), &ads::icon_attributes()}) {
        for (const ads::TextAttribute& a : *table) p[a.property] = v.*a.member;
    }
    // Pacing: null where the documents leave that limit off.
    for (const ads::PacingAttribute& a : ads::pacing_attributes())
        p[a.attribute] = (v.*a.member) ? Json(*(v.*a.member)) : Json(nullptr);
    return p;
}

int run(const InspectArgs& args) {
    const std::optional<std::string> pass = resolve_pass_phrase(kCommand, args.pass);
    if (!pass) return kUsage;

    const std::set<std::string> installed_packages = split_packages(args.installed);
    // Holds the set by reference, so the set has to outlive every use of this check; both are
    // locals of run. Names must match exactly, including case.
    const ads::InstalledCheck installed = [&installed_packages](const std::string& package) {
        return installed_packages.count(package) > 0;
    };

    ads::AdConfigValues values;
    ads::AdOrderHandler orders;
    Json documents = Json::array();
    bool chain_intact = true;
    for (int i = 0; i < 3 && args.given[i]->count() > 0; ++i) {
        const std::string& path = args.documents[i];
        Json d = Json::object();
        d["mode"] = ads::to_string(kChain[i]);
        d["file"] = display_name(path, true);
        // Stays in place for documents after the break, which are listed without being opened. If
        // the second of three fails, the entries read applied, its own error, and "not reached".
        std::string error = "not reached";
        bool applied = false;
        if (chain_intact) {
            const auto outcome = apply_one(path, kChain[i], *pass, values, orders, installed);
            applied = outcome.ok();
            if (!applied) error = outcome.error();
        }
        d["applied"] = applied;
        if (!applied) {
            d["error"] = error;
            // Must come before the flag is cleared below: it is what limits the report to the
            // document that broke the chain.
            if (chain_intact) report(kCommand, display_name(path, true) + ": " + error);
            chain_intact = false;
        }
        documents.push_back(std::move(d));
    }

    Json out = Json::object();
    out["properties"] = properties(values);
    Json lists = Json::array();
    for (int list = 0; list < 4; ++list) lists.push_back(ads::order_tokens(orders, list));
    out["orders"] = std::move(lists);
    out["Iconlist"] = values.icon_catalogue;
    out["FullInst_list"] = values.house_ad_catalogue;
    out["documents"] = std::move(documents);

    // Decrypted text is checked to be UTF-8, so replacing is only a guard, never a silent edit.
    std::cout << out.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
    // Output may sit in the buffer until now; flushing first lets the test below see a failed
    // write, such as a full disk.
    std::cout.flush();
    if (!std::cout) {
        report(kCommand, "cannot write standard output");
        return kFailure;
    }
    return chain_intact ? kSuccess : kFailure;
}

}  // namespace

Runner setup_inspect(CLI::App& sub) {
    // CLI11 writes into these fields when it parses, after this function has returned. The shared
    // pointer captured by the returned runner keeps them alive until then and through run.
    auto args = std::make_shared<InspectArgs>();
    sub.footer(
        "Prints one JSON object: \"properties\" (every value the documents set, by property "
        "name), \"orders\" (the four network orders, list 0 first), \"Iconlist\" and "
        "\"FullInst_list\" (the cross-promotion catalogue), and \"documents\" (mode, file, "
        "applied and, when not applied, error). As on a device, a document that cannot be "
        "read, decrypted or parsed stops the chain: it and every later document are listed "
        "with applied false, the later ones with the error \"not reached\", and the values "
        "are those of the documents before it.\n"
        "Exit status: 0 when every given document applied, 1 when one did not, 2 for usage "
        "errors.");
    args->given[0] = sub.add_option("PACKAGED", args->documents[0],
                                    "Sealed packaged document (read in mode local); - for "
                                    "standard input")
                         ->type_name("FILE")
                         ->required();
    args->given[1] = sub.add_option("ACCOUNT", args->documents[1],
                                    "Sealed account document (mode Acount), read next")
                         ->type_name("FILE");
    args->given[2] =
        sub.add_option("GAME", args->documents[2], "Sealed game document (mode Global), read last")
            ->type_name("FILE");
    sub.add_option("--installed", args->installed,
                   "Comma-separated package names the device has installed; their entries are "
                   "left out of the catalogue lists. Default: none installed")
        ->type_name("LIST");
    add_pass_phrase_option(sub, args->pass);
    return [args] { return run(*args); };
}

}  // namespace adconfig
