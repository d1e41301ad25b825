#pragma once
// The configuration controller: the one holder of the ad layer's configuration for the run.
// Created once by the start-up object, it survives scene changes and works through the
// loading chain packaged document -> account document -> game document, then creates the
// ads-caller object exactly once, starts the analytics session and fills the cross-promotion
// image cache. Other components read its values through `instance` and never write them.

#include <functional>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <utility>
#include <vector>

#include "ads/config/config_values.hpp"
#include "ads/config/order_lists.hpp"
#include "ads/config/run_state.hpp"
#include "platform/engine/per_world.hpp"
#include "platform/engine/routine.hpp"
#include "platform/engine/type_registry.hpp"

namespace ads {

class ReaderXMLController : public engine::Component, public AdConfigValues {
  public:
    inline static engine::LiveInstance<ReaderXMLController> instance;
    // The shared order lists of the run.
    static AdOrderHandler& adorderhandler();

    ReaderXMLController();
    ~ReaderXMLController() override;

    // Scene data.
    engine::PrefabRef ads_caller_prefab;  // template of the ads-caller object

    // Loading state.
    std::string xmlpath;
    std::string encryption_password;  // the build's pass phrase; never logged
    int icon_next_index = 0;
    int house_ad_next_index = 0;
    XMLType type_xml = XMLType::local;
    std::shared_ptr<pugi::xml_document> last_document;  // root of the last parsed document
    std::string icon_cache_key, house_ad_cache_key;
    bool is_parsing_done = false;
    std::string icon_link_in_flight, house_ad_link_in_flight;
    bool icon_list_walked = false, icon_first_cached = false, house_ad_list_walked = false,
         house_ad_first_cached = false;
    bool ads_caller_made = false;
    bool first_ids_checked = false, second_ids_checked = false;
    bool ads_removed_by_purchase = false;

    // What the run report tells the operator about the chain; nothing in the ad layer reads
    // these. Every document that parsed, in chain order, and the logged reason the chain
    // stopped (empty while it has not).
    struct ParsedDocument {
        XMLType mode = XMLType::local;
        std::shared_ptr<const pugi::xml_document> document;
        std::string sealed;  // the text as fetched, before decryption
    };
    std::vector<ParsedDocument> parsed_documents;
    std::string chain_error;
    // Each catalogue download that failed, as "address: why".
    std::vector<std::string> catalogue_failures;

    static void describe(engine::Describer<ReaderXMLController>& d);

    void awake() override;
    void start() override;
    void on_destroy() override;

    // Used by other components.
    void start_adscallerobj();
    bool net_connected() const;
    // The document chain has applied its last document or stopped for good; until then an
    // identifier may still be empty only because its document has not been read yet.
    bool chain_settled() const { return ads_caller_made || !chain_error.empty(); }
    bool isapppresent(const std::string& app_packagename) const;
    void open_more_apps_link();
    void open_rate_us_link();
    static std::optional<std::string> text_between(std::string_view getstring,
                                                   std::string_view endkey) {
        return ads::text_between(getstring, endkey);
    }

    // The loading chain.
    void read_local_document(const std::string& xml_path);
    engine::Routine fetch_online_document(std::string xml_path);
    // Decrypts and applies one document; false (with a log line) when it cannot be read.
    bool load_document_text(const std::string& text);
    void read_document(const std::string& xmldata);
    void read_ad_values();
    void parsing_done();
    void add_order_entry(int set_adorder, const std::string& set_adnetworkname);
    void add_icon_to_catalogue();

    // Start-up interstitial, scheduled 1.5 s after the packaged document on Android. Served by
    // the mediation layer's start-up handler when one is registered.
    void show_startappadd();
    using StartupHandler = ads::StartupHandler;
    static StartupHandler& startup_interstitial();

    // Cross-promotion cache fillers.
    void cache_next_icon();
    void cache_next_house_ad();
    engine::Routine icon_cache_routine();
    engine::Routine house_ad_cache_routine();

    // Cache file of a package for a suffix: <data folder>/<package><suffix>.png
    std::string cache_file(const std::string& package, const std::string& suffix) const;

  private:
    void start_flurry();
    bool parse_failed_ = false;
    std::string sealed_;  // the document being parsed, as fetched
};

// Registers the configuration layer's component types.
void register_config_types();

}  // namespace ads
