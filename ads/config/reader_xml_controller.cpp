/*
 * Loads up to three encrypted XML documents in turn, applies each to the run's configuration and
 * then starts what depends on it. Control runs in a ring: read or fetch, decrypt, parse, apply,
 * then parsing_done, which picks the next fetch from type_xml or ends the walk by creating the ads
 * caller. Two further walks store promotion pictures on disk, each finished step starting the
 * next. The values and walk indexes live on the controller, the order lists in the run state.
 */
#include "ads/config/reader_xml_controller.hpp"

#include "ads/config/string_cipher.hpp"
#include "platform/device/device.hpp"
#include "platform/device/log.hpp"
#include "platform/engine/world.hpp"
#include "platform/sdk/analytics.hpp"

#ifndef ADGAME_CONFIG_PASSPHRASE
#error "ADGAME_CONFIG_PASSPHRASE must come from the build configuration"
#endif

namespace ads {

AdOrderHandler& ReaderXMLController::adorderhandler() {
    return engine::World::require_current().service<RunState>().orders;
}

StartupHandler& ReaderXMLController::startup_interstitial() {
    return engine::World::require_current().service<RunState>().startup_interstitial;
}

ReaderXMLController::ReaderXMLController() : encryption_password(ADGAME_CONFIG_PASSPHRASE) {}

ReaderXMLController::~ReaderXMLController() {
    if (instance == this) instance = nullptr;
}

void ReaderXMLController::describe(engine::Describer<ReaderXMLController>& d) {
    d.field("AdsCaller", &ReaderXMLController::ads_caller_prefab);
    // invoke and start_coroutine find their targets by these strings, so a name changed here must
    // also change in parsing_done and in the two cache_next methods.
    d.method("show_startappadd", &ReaderXMLController::show_startappadd)
        .method("save_Adicon", &ReaderXMLController::cache_next_icon)
        .method("save_FullInterstAd", &ReaderXMLController::cache_next_house_ad)
        .method("moreapps_Link", &ReaderXMLController::open_more_apps_link)
        .method("rateus_Link", &ReaderXMLController::open_rate_us_link);
    d.routine("Load_Save_IconRoutine", &ReaderXMLController::icon_cache_routine)
        .routine("Load_Save_FullintersRoutine", &ReaderXMLController::house_ad_cache_routine);
}

void ReaderXMLController::awake() {
    instance = this;
    ads_removed_by_purchase = false;
    world().keep_alive(&game_object());
}

void ReaderXMLController::on_destroy() {
    instance.withdraw(this);
}

void ReaderXMLController::start() {
    icon_list_walked = icon_first_cached = house_ad_list_walked = house_ad_first_cached = false;
    ads_caller_made = false;
    // The two keys become file name suffixes and keep both pictures of one package apart:
    // com.example.game gives com.example.game#icon.png and com.example.game%fulladd.png. After a
    // change to either, pictures already stored would no longer be found.
    icon_cache_key = "#icon";
    house_ad_cache_key = "%fulladd";
    type_xml = XMLType::local;
    xmlpath = world().device().files().assets_dir().string() + "/Data.xml";
    // On a phone the packaged assets sit inside the application package and are read
    // through the web fetch; elsewhere they are plain files.
    if (world().device().platform() == device::RuntimePlatform::Android)
        start_coroutine(fetch_online_document(xmlpath));
    else
        read_local_document(xmlpath);
}

bool ReaderXMLController::net_connected() const {
    auto r = world().device().reachability();
    return r == device::Reachability::ViaCarrierDataNetwork ||
           r == device::Reachability::ViaLocalAreaNetwork;
}

void ReaderXMLController::read_local_document(const std::string& xml_path) {
    auto text = world().device().files().read_text(xml_path);
    if (!text) {
        device::log("configuration document not found: " + xml_path);
        // A non-empty chain_error makes chain_settled true, so components waiting for identifiers
        // learn that no further document will come.
        chain_error = "not found: " + xml_path;
        return;
    }
    load_document_text(*text);
}

// The path is taken by value because the coroutine outlives the call that made it, and the
// argument may be xmlpath itself, which the first line assigns.
engine::Routine ReaderXMLController::fetch_online_document(std::string xml_path) {
    xmlpath = xml_path;
    if (xmlpath.empty()) {
        device::log("xml path is null");
        chain_error = "no address";
        co_return;
    }
    auto request = world().device().fetch().get(xmlpath);
    co_await engine::wait_done(request);
    if (!request->ok()) {
        device::log("filenotfound");
        device::log("configuration fetch failed: " + xmlpath + ": " + request->error());
        chain_error = "fetch failed: " + xmlpath + ": " + request->error();
        co_return;
    }
    load_document_text(request->text());
}

bool ReaderXMLController::load_document_text(const std::string& text) {
    CipherResult plain = StringCipher::decrypt(text, encryption_password);
    if (!plain) {
        device::log("configuration document rejected (" + std::string(to_string(type_xml)) +
                    "): " + plain.error);
        chain_error = "rejected: " + plain.error;
        return false;
    }
    // read_document copies this text into its ParsedDocument record, so it has to be set before
    // the call; the outcome comes back through parse_failed_, as that method returns nothing.
    sealed_ = text;
    read_document(plain.text);
    sealed_.clear();
    return !parse_failed_;
}

void ReaderXMLController::read_document(const std::string& xmldata) {
    auto doc = std::make_shared<pugi::xml_document>();
    const auto parsed = parse_document(xmldata, *doc);
    parse_failed_ = !parsed;
    if (parse_failed_) {
        device::log("configuration document rejected (" + std::string(to_string(type_xml)) +
                    "): " + parsed.error());
        chain_error = "rejected: " + parsed.error();
        return;
    }
    // Record first, move second: after the move doc is empty and the record would hold a null
    // document. Both holders share the one parsed tree.
    parsed_documents.push_back({type_xml, doc, sealed_});
    last_document = std::move(doc);
    read_ad_values();
}

void ReaderXMLController::read_ad_values() {
    apply_document(last_document->document_element(), type_xml, *this,
                   world().service<RunState>().orders,
                   [this](const std::string& p) { return isapppresent(p); });
    parsing_done();
}

void ReaderXMLController::add_order_entry(int set_adorder, const std::string& set_adnetworkname) {
    // Replaces the list instead of extending it: "fb,admob" for list 0 drops what list 0 held,
    // then stores fb at position 0 and admob at position 1. The other lists keep their entries.
    rebuild_order_list(world().service<RunState>().orders, set_adorder, set_adnetworkname);
}

void ReaderXMLController::add_icon_to_catalogue() {
    build_catalogue_lists(*this, [this](const std::string& p) { return isapppresent(p); });
}

void ReaderXMLController::start_flurry() {
    try {
        sdk::flurry(world()).start_session(flurry_api_key, flurry_api_key);
    } catch (...) {
        // Analytics must never stop the ad layer.
    }
}

// Runs after each applied document, while type_xml still names that document. Online, the packaged
// one (local) leads to the account document and that one to the game document (Global), and only
// then is the ads caller made. Offline after the packaged document, the ads caller starts at once
// with the packaged values.
void ReaderXMLController::parsing_done() {
    bool android = world().device().platform() == device::RuntimePlatform::Android;
    if (net_connected() && type_xml == XMLType::local) {
        world().device().settings().set_string("StartAppID", startapp_app_id);
        if (android) invoke("show_startappadd", 1.5);
        // The mode advances before the fetch starts, so the answer is applied, recorded and logged
        // under its own mode.
        type_xml = XMLType::Acount;
        device::log("localcomplete");
        start_coroutine(fetch_online_document(account_document_url));
    } else if (net_connected() && type_xml == XMLType::Acount) {
        type_xml = XMLType::Global;
        device::log("Accountcomplete");
        start_coroutine(fetch_online_document(game_document_url));
    } else if (!net_connected() && type_xml == XMLType::local) {
        is_parsing_done = false;
        if (!ads_caller_made) {
            // start_adscallerobj does not check for an earlier object, so this flag is what keeps
            // the ads caller single.
            ads_caller_made = true;
            start_flurry();
            start_adscallerobj();
        }
    } else if (net_connected() && type_xml == XMLType::Global) {
        // Not a sign that the ads caller exists: the offline branch above creates one too and
        // leaves this false. Here it means the game document has been applied.
        is_parsing_done = true;
        if (!ads_caller_made) {
            ads_caller_made = true;
            start_adscallerobj();
            device::log("Flurry_Id-" + flurry_api_key);
            start_flurry();
        }
        invoke("save_Adicon", 1.0);
        invoke("save_FullInterstAd", 3.0);
        device::log("globalcomplete");
    } else {
        is_parsing_done = false;
    }
}

void ReaderXMLController::start_adscallerobj() {
    if (ads_caller_prefab.empty()) {
        device::log("ads-caller template is not set");
        return;
    }
    engine::GameObject* obj = world().instantiate(ads_caller_prefab);
    if (obj) world().keep_alive(obj);
}

void ReaderXMLController::show_startappadd() {
    if (auto& handler = world().service<RunState>().startup_interstitial) handler(*this);
}

// ---- catalogue and image cache --------------------------------------------------------------

bool ReaderXMLController::isapppresent(const std::string& app_packagename) const {
    if (world().device().platform() != device::RuntimePlatform::Android) return false;
    return world().device().is_package_installed(app_packagename);
}

std::string ReaderXMLController::cache_file(const std::string& package,
                                            const std::string& suffix) const {
    return world().device().files().data_dir().string() + "/" + package + suffix + ".png";
}

void ReaderXMLController::cache_next_icon() {
    if (!cross_promotion_enabled || icon_catalogue.empty()) return;
    // Each call handles one entry. With three entries, indexes 0, 1 and 2 each start a routine and
    // the call at index 3 sets icon_list_walked. A failed step neither advances the index nor
    // calls on, so the walk stops with the flag unset, and a later call tries the same entry
    // again.
    if (icon_next_index < static_cast<int>(icon_catalogue.size())) {
        icon_link_in_flight = icon_catalogue[static_cast<std::size_t>(icon_next_index)];
        start_coroutine("Load_Save_IconRoutine");
    } else {
        icon_list_walked = true;
    }
}

void ReaderXMLController::cache_next_house_ad() {
    if (!cross_promotion_enabled || house_ad_catalogue.empty()) return;
    if (house_ad_next_index < static_cast<int>(house_ad_catalogue.size())) {
        house_ad_link_in_flight = house_ad_catalogue[static_cast<std::size_t>(house_ad_next_index)];
        start_coroutine("Load_Save_FullintersRoutine");
    } else {
        house_ad_list_walked = true;
    }
}

namespace {
// One step of a cache filler: fetch the entry unless cached, then move to the next one.
engine::Routine cache_one(ReaderXMLController& c, std::string link, std::string suffix, int& index,
                          bool& firstload, void (ReaderXMLController::*next)()) {
    // link and suffix are copies in the coroutine's frame, while c, index and firstload refer to
    // the controller, which has to stay alive across every co_await below.
    auto package = ReaderXMLController::text_between(link, ".");
    if (!package) {
        device::log(
            "Icon not find.");  // the lists never hold such entries; stop as on a failed fetch
        co_return;
    }
    std::string file = c.cache_file(*package, suffix);
    auto& files = c.world().device().files();
    if (!files.exists(file)) {
        auto request = c.world().device().fetch().get(link);
        co_await engine::wait_done(request);
        if (!request->ok()) {
            device::log("Icon not find.");
            c.catalogue_failures.push_back(link + ": " + request->error());
            co_return;
        }
        // An answer that is no picture (an error page served with 200) would be kept for good:
        // cache files are never refreshed. It counts as a failed fetch.
        auto decode = c.world().device().pictures().decode(file, request->bytes());
        // Only the verdict matters to this routine: the cache file gets the fetched bytes as they
        // came, whatever their picture format, under a .png name.
        co_await engine::wait_done(decode);
        if (!decode->ok()) {
            device::log("Icon not find.");
            device::log("promotion picture not decoded: " + link + ": " + decode->error());
            c.catalogue_failures.push_back(link + ": not a picture (" + decode->error() + ")");
            co_return;
        }
        // The player's progress needs the last free bytes more than a promotion picture does.
        if (!files.room_for_cache(request->bytes().size())) {
            device::log("Icon not find.");
            device::log("promotion picture not cached: " + file + ": the disk is nearly full");
            c.catalogue_failures.push_back(link + ": not cached (the disk is nearly full)");
            co_return;
        }
        // The write and its disk syncs happen off the frame loop; the filler goes on when the
        // result is handed back on the loop.
        auto write = files.write_bytes_async(file, request->bytes());
        co_await engine::wait_done(write);
        if (!write->ok()) {
            device::log("Icon not find.");
            c.catalogue_failures.push_back(link + ": cannot write the cache file");
            co_return;
        }
    }
    // Reached after a write and also when the file was already there, so firstload means entry 0
    // is on disk. Both this test and the call to next depend on where the increment stands: after
    // the one, before the other.
    if (index == 0) firstload = true;
    ++index;
    (c.*next)();
}
}  // namespace

engine::Routine ReaderXMLController::icon_cache_routine() {
    // The call copies the link into the new routine, so reassigning the member later does not
    // affect a step under way.
    return cache_one(*this, icon_link_in_flight, icon_cache_key, icon_next_index, icon_first_cached,
                     &ReaderXMLController::cache_next_icon);
}

engine::Routine ReaderXMLController::house_ad_cache_routine() {
    return cache_one(*this, house_ad_link_in_flight, house_ad_cache_key, house_ad_next_index,
                     house_ad_first_cached, &ReaderXMLController::cache_next_house_ad);
}

void ReaderXMLController::open_more_apps_link() {
    world().device().opener().open_url("market://search?q=pub:" + store_account_name);
}

void ReaderXMLController::open_rate_us_link() {
    // Uses the running game's own package id, so this link needs no configured value, unlike the
    // one above.
    world().device().opener().open_url("market://details?id=" + world().device().package_id());
}

}  // namespace ads
