/*
 * Watches a world while it plays and turns what it saw into a report file. The recorder looks once
 * when constructed and then at the end of each frame, compares the world with what it saw last,
 * and notes only the changes as events. Building a report hands those events, the SDK journal and
 * the configuration held at that moment to the analysis. The configuration part reads the live
 * controller and the documents it parsed, to tell which applied and where each order list came
 * from. The world has to outlive the recorder, which keeps a reference to it and a hook in it.
 */
#include "apps/adgame/report/run_recorder.hpp"

#include <openssl/sha.h>

#include <fstream>

#include "ads/config/config_values.hpp"
#include "ads/config/order_lists.hpp"
#include "ads/config/reader_xml_controller.hpp"
#include "ads/config/run_state.hpp"
#include "apps/adgame/report/run_data.hpp"
#include "platform/device/device.hpp"
#include "platform/engine/world.hpp"
#include "platform/sdk/journal.hpp"

namespace adgame::report {

namespace {

constexpr const char* kHouseAdScene = "FullScrenInstertitial";

// Gives the words true and false, not yes and no; live_config stores the switch values in this
// form.
std::string yes_no(bool v) {
    return v ? "true" : "false";
}

// These names have to agree with the literals in documents(), since the document rows, the odd
// switches and the digests all identify a document by them.
const char* document_name(ads::XMLType m) {
    switch (m) {
        case ads::XMLType::local:
            return "packaged";
        case ads::XMLType::Acount:
            return "account";
        case ads::XMLType::Global:
            return "game";
    }
    return "";
}

// The chain's state tells how far it got: the mode of the document read last, whether the
// game document completed it, and whether the packaged document set its addresses at all.
// The controller keeps the reason it stopped, as it logged it.
std::vector<ConfigView::Document> documents(const ads::ReaderXMLController& rc, bool reachable) {
    using Doc = ConfigView::Document;
    // Tested before the switch because its branches all describe a chain that stopped: the Global
    // one would report the game document as not applied.
    if (rc.is_parsing_done)
        return {Doc{"packaged", "applied", "Data.xml"},
                Doc{"account", "applied", rc.account_document_url},
                Doc{"game", "applied", rc.game_document_url}};
    const std::string why = rc.chain_error;
    switch (rc.type_xml) {
        case ads::XMLType::local: {
            // One address of the two is enough to count the packaged document as applied. With an
            // account address set, no game address and no network, packaged is "applied" and the
            // other two are "not fetched" with the unreachable note.
            const bool packaged = !rc.account_document_url.empty() || !rc.game_document_url.empty();
            const std::string stopped = !packaged ? "the packaged document did not apply"
                                        : reachable
                                            ? "the chain had not gone on when the run ended"
                                            : "network unreachable: the packaged values apply";
            return {
                Doc{"packaged", packaged ? "applied" : "not applied",
                    packaged ? "Data.xml" : "Data.xml: " + (why.empty() ? "did not load" : why)},
                Doc{"account", "not fetched", stopped}, Doc{"game", "not fetched", stopped}};
        }
        case ads::XMLType::Acount:
            // A missing address is reported ahead of any logged error. With an address but no
            // error, the request was still open when the run ended.
            return {
                Doc{"packaged", "applied", "Data.xml"},
                Doc{"account", "not applied",
                    rc.account_document_url.empty() ? "no address (AO_UR is empty)"
                    : why.empty() ? "not answered when the run ended: " + rc.account_document_url
                                  : why},
                Doc{"game", "not fetched", "the chain stopped at the account document"}};
        case ads::XMLType::Global:
            return {Doc{"packaged", "applied", "Data.xml"},
                    Doc{"account", "applied", rc.account_document_url},
                    Doc{"game", "not applied",
                        rc.game_document_url.empty() ? "no address (GO_UR is empty)"
                        : why.empty() ? "not answered when the run ended: " + rc.game_document_url
                                      : why}};
    }
    return {};
}

std::string sha256_hex(std::string_view bytes) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : digest) {
        // High half first, so byte 0xa7 becomes "a7" and the 32 bytes give 64 characters.
        out += kHex[b >> 4];
        out += kHex[b & 0xf];
    }
    return out;
}

// Matches six exact spellings. Anything else, such as "1", "tRUE" or a value with a space in it,
// is listed as odd together with how truth_test reads it.
bool plainly_true_or_false(std::string_view v) {
    return v == "true" || v == "True" || v == "TRUE" || v == "false" || v == "False" ||
           v == "FALSE";
}

// What the documents as written say beyond the values they left: switch values that read
// other than they look, game-document lists that CheckAdmb kept out, and where each order
// list the run used came from.
void health(const ads::ReaderXMLController& rc, ConfigView& v) {
    // Gives every list a text even if the loop below never reaches it. Later documents overwrite
    // earlier ones, so the last one whose lists apply is named.
    v.order_sources.fill("none: no document applied its lists");
    std::vector<std::string> switch_names = {"CheckAdmb", "CheckAdIcon"};
    for (const ads::SwitchAttribute& s : ads::native_and_full_switches())
        switch_names.push_back(s.attribute);
    for (const auto& parsed : rc.parsed_documents) {
        const ads::XMLType mode = parsed.mode;
        const auto& doc = parsed.document;
        const std::string name = document_name(mode);
        // A document without a root element yields a null node here, and the loop simply does not
        // run.
        for (pugi::xml_node n = doc->document_element().child("ADDIDs"); n;
             n = n.next_sibling("ADDIDs")) {
            for (const std::string& sw : switch_names) {
                const pugi::xml_attribute a = n.attribute(sw.c_str());
                if (!a || plainly_true_or_false(a.value())) continue;
                if (sw == "CheckAdIcon" && std::string_view(a.value()) == "no") continue;
                v.odd_switches.push_back({name, sw, a.value(), ads::truth_test(a.value())});
            }
            // Only the game document depends on this switch. When it is off, a list that document
            // gives is noted as ignored and the source named by an earlier document stays.
            const bool applies = mode != ads::XMLType::Global || rc.game_orders_enabled;
            for (const ads::OrderAttribute& o : ads::order_attributes()) {
                const bool given = !!n.attribute(o.attribute);
                if (!applies) {
                    if (given) v.ignored_lists.push_back(o.attribute);
                    continue;
                }
                // A document that applies claims the list even when it leaves the attribute out:
                // the source becomes the built-in default, not the earlier document's list. The
                // list number indexes a four-element array unchecked, so it must be 0 to 3.
                v.order_sources[static_cast<std::size_t>(o.list)] =
                    given ? "the " + name + " document (" + o.attribute + ")"
                          : "the built-in default (the " + name + " document leaves " +
                                o.attribute + " out)";
            }
        }
    }
    v.catalogue_failures = rc.catalogue_failures;
    for (const auto& parsed : rc.parsed_documents)
        v.digests.emplace_back(document_name(parsed.mode), sha256_hex(parsed.sealed));
}

}  // namespace

ConfigView live_config(engine::World& world) {
    ConfigView v;
    const ads::ReaderXMLController* rc = ads::ReaderXMLController::instance.in(world);
    // Without a controller the view holds this single document row; properties, orders and sources
    // stay empty.
    if (!rc) {
        v.documents = {{"packaged", "not applied", "no configuration controller in this run"}};
        return v;
    }
    v.properties.emplace_back("checkAdmob", yes_no(rc->game_orders_enabled));
    for (const ads::SwitchAttribute& s : ads::native_and_full_switches())
        v.properties.emplace_back(s.property, yes_no(rc->*s.member));
    v.properties.emplace_back("checkAdIcon", yes_no(rc->cross_promotion_enabled));
    // Each table entry pairs a property name with a pointer to the controller's member, so an
    // entry added to one of these tables shows up here without further change.
    for (const auto* table : {&ads::identifier_attributes(), &ads::address_attributes(),
                              &ads::fullscreen_attributes(), &ads::icon_attributes()})
        for (const ads::TextAttribute& a : *table)
            v.properties.emplace_back(a.property, rc->*a.member);
    for (int list = 0; list < 4; ++list)
        v.orders[static_cast<std::size_t>(list)] =
            ads::order_tokens(world.service<ads::RunState>().orders, list);
    v.icons = rc->icon_catalogue;
    v.fullscreen = rc->house_ad_catalogue;
    // A world without a device counts as unreachable, which also keeps device() from being called
    // there.
    const bool reachable =
        world.has_device() && world.device().reachability() != device::Reachability::NotReachable;
    v.documents = documents(*rc, reachable);
    health(*rc, v);
    return v;
}

// The first look records the starting scene before any frame has ended. The hook captures this,
// which is why the class cannot be copied.
RunRecorder::RunRecorder(engine::World& world) : world_(world) {
    observe();
    hook_ = world_.add_frame_hook(engine::FramePhase::End, [this](engine::World&) { observe(); });
}

RunRecorder::~RunRecorder() {
    // The hook would otherwise go on calling observe() on a destroyed recorder.
    world_.remove_frame_hook(hook_);
}

void RunRecorder::observe() {
    const std::uint64_t frame = world_.time().frame_count;
    const std::string& scene = world_.active_scene_name();
    // Only a change of name counts: loading the same scene again, or passing through one between
    // two looks, leaves no event.
    if (scene != scene_) {
        scene_ = scene;
        events_.push_back({frame, "scene", "scene " + scene});
        if (scene == "Gameplay" && world_.has_device())
            events_.push_back(
                {frame, "mission",
                 "mission " + std::to_string(world_.device().settings().get_int("LevelIndex")) +
                     " starts"});
    }
    // Only the step from closed to open is noted, so an ad that stays up for 100 frames gives one
    // event.
    const bool house_ad = world_.is_scene_loaded(kHouseAdScene);
    if (house_ad && !house_ad_) events_.push_back({frame, "house ad", "house ad opened"});
    house_ad_ = house_ad;
    if (world_.has_device()) {
        const int played = world_.device().settings().get_int("MaxPlayed");
        // -1 means not read yet, so the value stored before the run is just the baseline. Starting
        // at 5 gives no event, and 6 later gives "level 6 unlocked"; a jump from 5 to 8 gives one
        // event, for 8.
        if (max_played_ >= 0 && played > max_played_)
            events_.push_back({frame, "mission", "level " + std::to_string(played) + " unlocked"});
        max_played_ = played;
    }
}

RunReport RunRecorder::build() const {
    RunReport r = analyse(world_.service<sdk::Journal>().entries(), live_config(world_), events_,
                          world_.time().frame_count);
    // The analysis takes neither metadata nor prices, so both are added afterwards; the earnings
    // estimate needs the impressions it counted.
    r.metadata = metadata_;
    estimate_earnings(r, ecpm_);
    return r;
}

base::Result<void> RunRecorder::write(const std::filesystem::path& file) const {
    // The extension is compared exactly, so a name ending in .JSON gets the HTML page.
    const std::string page =
        file.extension() == ".json"
            ? to_json(build(), world_.service<sdk::Journal>().entries()).dump(1) + "\n"
            : render_html(build());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << page;
    // Closing flushes what is still buffered, so the test after it catches a failed open, write or
    // flush alike.
    out.close();
    if (!out) return base::error("cannot write " + file.string());
    return {};
}

}  // namespace adgame::report
