/*
 * Notes run events at the end of each frame and, on request, combines them with the SDK journal
 * and a snapshot of the ad configuration into one report. observe() compares the world with what
 * it saw last and appends to events_ only on a change, so the list stays in frame order. build()
 * reads the journal and configuration when it is called, which means the document statuses
 * describe that moment. write() renders the result of build() to a file.
 */
#include "apps/adgame/report/run_recorder.hpp"

#include <fstream>

#include "ads/config/config_values.hpp"
#include "ads/config/order_lists.hpp"
#include "ads/config/reader_xml_controller.hpp"
#include "ads/config/run_state.hpp"
#include "platform/device/device.hpp"
#include "platform/engine/world.hpp"
#include "platform/sdk/journal.hpp"

namespace adgame::report {

namespace {

// Passed as it stands to is_scene_loaded(), so it has to match the loaded scene's name letter for
// letter.
constexpr const char* kHouseAdScene = "FullScrenInstertitial";

std::string yes_no(bool v) {
    return v ? "true" : "false";
}

// The chain's state tells how far it got: the mode of the document read last, whether the
// game document completed it, and whether the packaged document set its addresses at all.
std::vector<ConfigView::Document> documents(const ads::ReaderXMLController& rc, bool reachable) {
    using Doc = ConfigView::Document;
    // Tested before type_xml, because the mode tells which document was read last but not that the
    // game document completed the chain.
    if (rc.is_ParsingDone)
        return {Doc{"packaged", "applied", "Data.xml"}, Doc{"account", "applied", rc.Account_UR},
                Doc{"game", "applied", rc.Game_UR}};
    switch (rc.type_xml) {
        case ads::XMLType::local: {
            const bool packaged = !rc.Account_UR.empty() || !rc.Game_UR.empty();
            // The first cause that holds wins: if the packaged document set no address, that is
            // the reason given even when the network is unreachable too.
            const char* why = !packaged   ? "Data.xml did not load, decrypt or parse"
                              : reachable ? "the chain had not gone on when the run ended"
                                          : "network unreachable: the packaged values apply";
            return {Doc{"packaged", packaged ? "applied" : "not applied", "Data.xml"},
                    Doc{"account", "not fetched", why}, Doc{"game", "not fetched", why}};
        }
        case ads::XMLType::Acount:
            return {Doc{"packaged", "applied", "Data.xml"},
                    Doc{"account", "not applied",
                        rc.Account_UR.empty() ? "no address (AO_UR is empty)"
                                              : "fetch, decryption or parsing failed, or the "
                                                "network went away: " +
                                                    rc.Account_UR},
                    Doc{"game", "not fetched", "the chain stopped at the account document"}};
        case ads::XMLType::Global:
            return {Doc{"packaged", "applied", "Data.xml"},
                    Doc{"account", "applied", rc.Account_UR},
                    Doc{"game", "not applied",
                        rc.Game_UR.empty() ? "no address (GO_UR is empty)"
                                           : "fetch, decryption or parsing failed, or the "
                                             "network went away: " +
                                                 rc.Game_UR}};
    }
    // Reached when type_xml matches none of the cases; the view then lists no documents.
    return {};
}

}  // namespace

ConfigView live_config(engine::World& world) {
    ConfigView v;
    const ads::ReaderXMLController* rc = ads::ReaderXMLController::instance.in(world);
    if (!rc) {
        v.documents = {{"packaged", "not applied", "no configuration controller in this run"}};
        return v;
    }
    v.properties.emplace_back("checkAdmob", yes_no(rc->checkAdmob));
    // The tables hold member pointers, so a row added to one appears here without further change,
    // in table order.
    for (const ads::SwitchAttribute& s : ads::native_and_full_switches())
        v.properties.emplace_back(s.property, yes_no(rc->*s.member));
    v.properties.emplace_back("checkAdIcon", yes_no(rc->checkAdIcon));
    for (const auto* table : {&ads::identifier_attributes(), &ads::address_attributes(),
                              &ads::fullscreen_attributes(), &ads::icon_attributes()})
        for (const ads::TextAttribute& a : *table)
            v.properties.emplace_back(a.property, rc->*a.member);
    // The bound has to equal the size of ConfigView::orders, which is indexed without a check.
    for (int list = 0; list < 4; ++list)
        v.orders[static_cast<std::size_t>(list)] =
            ads::order_tokens(world.service<ads::RunState>().orders, list);
    v.icons = rc->Iconlist;
    v.fullscreen = rc->FullInst_list;
    // A world without a device counts as unreachable; has_device() goes first so that device() is
    // not asked for one that is absent.
    const bool reachable =
        world.has_device() && world.device().reachability() != device::Reachability::NotReachable;
    v.documents = documents(*rc, reachable);
    return v;
}

RunRecorder::RunRecorder(engine::World& world) : world_(world) {
    // Records the scene already active and the starting MaxPlayed, ahead of the first frame end.
    observe();
    hook_ = world_.add_frame_hook(engine::FramePhase::End, [this](engine::World&) { observe(); });
}

RunRecorder::~RunRecorder() {
    // The hook captures this, so it must not outlive the recorder; the world must still exist
    // here.
    world_.remove_frame_hook(hook_);
}

void RunRecorder::observe() {
    const std::uint64_t frame = world_.time().frame_count;
    const std::string& scene = world_.active_scene_name();
    // A scene that stays active for 300 frames gives one event, on the frame where its name first
    // differs.
    if (scene != scene_) {
        scene_ = scene;
        events_.push_back({frame, "scene", "scene " + scene});
        if (scene == "Gameplay" && world_.has_device())
            events_.push_back(
                {frame, "mission",
                 "mission " + std::to_string(world_.device().settings().get_int("LevelIndex")) +
                     " starts"});
    }
    // Asks whether the scene is loaded rather than active, so the ad is noticed beside another
    // active scene. Once it unloads the flag drops, and a later opening is noted again.
    const bool house_ad = world_.is_scene_loaded(kHouseAdScene);
    if (house_ad && !house_ad_) events_.push_back({frame, "house ad", "house ad opened"});
    house_ad_ = house_ad;
    if (world_.has_device()) {
        const int played = world_.device().settings().get_int("MaxPlayed");
        // The initial -1 means no reading yet: a first value of 3 only sets the baseline, and a
        // later 4 adds "level 4 unlocked".
        if (max_played_ >= 0 && played > max_played_)
            events_.push_back({frame, "mission", "level " + std::to_string(played) + " unlocked"});
        max_played_ = played;
    }
}

RunReport RunRecorder::build() const {
    return analyse(world_.service<sdk::Journal>().entries(), live_config(world_), events_,
                   world_.time().frame_count);
}

bool RunRecorder::write(const std::filesystem::path& file, std::string& error) const {
    // Rendered before the file is opened, since opening truncates it: an exception while rendering
    // leaves an earlier report intact.
    const std::string page = render_html(build());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << page;
    // Closing flushes the buffer, so a write that fails only at that point still shows in the
    // check below, as does a failed open.
    out.close();
    if (!out) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

}  // namespace adgame::report
