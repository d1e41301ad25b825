#pragma once
// Every value the configuration documents set, and the reading pass that applies one parsed
// document to them in a given reading mode. The configuration controller holds one
// AdConfigValues for the run; the adconfig tool runs the same pass over files.

#include <functional>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "ads/config/order_lists.hpp"
#include "platform/base/result.hpp"

namespace ads {

// Reading mode of a document: packaged, account, game.
enum class XMLType { local = 0, Acount = 1, Global = 2 };
const char* to_string(XMLType m);

struct AdConfigValues {
    // Switches (truth test; an absent attribute leaves them unchanged).
    bool game_orders_enabled = false;
    bool native_enabled = false, native_loading_enabled = false, native_success_enabled = false,
         native_fail_enabled = false, native_pause_enabled = false, native_exit_enabled = false;
    bool interstitial_exit_enabled = false, interstitial_pause_enabled = false,
         interstitial_level_menu_enabled = false, interstitial_level_end_enabled = false;
    bool cross_promotion_enabled = false;

    // Network identifiers (text; an absent attribute empties them).
    std::string admob_banner_id, admob_rectangle_id, admob_interstitial_id, admob_video_id;
    std::string unity_game_id;
    std::string adcolony_app_id, adcolony_zone_id, adcolony_video_zone_id;
    std::string ironsource_app_key, applovin_sdk_key;
    std::string audience_banner_id, audience_interstitial_id, audience_interstitial_id_2,
        audience_interstitial_id_3;
    std::string audience_native_id, audience_native_id_2, audience_native_id_3;
    std::string audience_native_loading_id, audience_native_loading_id_2,
        audience_native_loading_id_3;
    std::string audience_native_success_id, audience_native_success_id_2,
        audience_native_success_id_3;
    std::string audience_native_fail_id, audience_native_fail_id_2, audience_native_fail_id_3;
    std::string audience_native_pause_id, audience_native_pause_id_2, audience_native_pause_id_3;
    std::string audience_native_exit_id, audience_native_exit_id_2, audience_native_exit_id_3;
    std::string audience_native_banner_id, audience_native_banner_id_2, audience_native_banner_id_3;
    std::string startapp_app_id, chartboost_app_id, chartboost_app_signature, flurry_api_key;

    // Addresses and names.
    std::string account_document_url, game_document_url, store_account_name;

    // Cross-promotion catalogue entries: image addresses whose file name is a package name.
    std::string house_ad_image_url_a, house_ad_image_url_b, house_ad_image_url_c,
        house_ad_image_url_d, house_ad_image_url_e, house_ad_image_url_f;
    std::string icon_image_url_a, icon_image_url_b, icon_image_url_c, icon_image_url_d,
        icon_image_url_e, icon_image_url_f, icon_image_url_g, icon_image_url_h, icon_image_url_i,
        icon_image_url_j;

    // Catalogue lists built from the entries, leaving out installed apps.
    std::vector<std::string> icon_catalogue, house_ad_catalogue;

    // Interstitial pacing, from the game document only; unset leaves that limit off.
    std::optional<double> interstitial_min_gap_seconds;      // least time between two
    std::optional<double> interstitial_max_per_session;      // most in one run (whole number)
    std::optional<double> interstitial_start_delay_seconds;  // none this early in a run
    std::optional<double> interstitial_after_video_seconds;  // none this soon after a video
};

// One attribute of the documents and the property it sets.
struct SwitchAttribute {
    const char* attribute;
    const char* property;
    bool AdConfigValues::*member;
};
struct TextAttribute {
    const char* attribute;
    const char* property;
    std::string AdConfigValues::*member;
};
struct PacingAttribute {
    const char* attribute;
    const char* meaning;  // for the tools' listings
    bool whole_number;    // a count rather than seconds
    std::optional<double> AdConfigValues::*member;
};

struct OrderAttribute {
    const char* attribute;
    int list;
};

// In the order the reading pass applies them.
const std::vector<SwitchAttribute>& native_and_full_switches();  // CheckNative .. CheckFull_SFail
const std::vector<TextAttribute>& identifier_attributes();       // AdmbBan_ID .. Flurry_ID
const std::vector<TextAttribute>& address_attributes();          // GO_UR, AO_UR, AO_N
const std::vector<OrderAttribute>& order_attributes();           // lists 0..3
const std::vector<TextAttribute>& fullscreen_attributes();       // FULAdA .. FULAdF
const std::vector<TextAttribute>& icon_attributes();             // PakgeA .. PakgeJ
const std::vector<PacingAttribute>& pacing_attributes();         // Inter_* (game document)
// A pacing value: a plain non-negative decimal number ("45", "2.5"), a whole number where the
// attribute counts; none for anything else (the reading pass then leaves the limit as it was).
std::optional<double> read_pacing_value(std::string_view text, bool whole_number);
// Every attribute name the reading pass knows (CheckAdmb and CheckAdIcon included).
bool is_known_attribute(std::string_view name);

// A value is true when it contains "t" or "T" anywhere.
bool truth_test(std::string_view value);
// For CheckAdIcon in the game document: not true, and contains "n" or "N".
bool off_test(std::string_view value);

// Package name in an image address: the last path segment up to its last `endkey`.
// None when there is no "/", no `endkey`, or the name could not be a plain cache file name
// ("", ".", "..", a separator, NUL or a control character).
std::optional<std::string> text_between(std::string_view getstring, std::string_view endkey);

// Answers "is this package installed" for the catalogue builder.
using InstalledCheck = std::function<bool(const std::string& package)>;

// Rebuilds icon_catalogue and house_ad_catalogue from the entries, leaving out entries without a
// package name and installed packages.
void build_catalogue_lists(AdConfigValues& v, const InstalledCheck& installed);

// Parses a decrypted document into doc; fails when it is not well-formed XML or has no root
// element. DTDs are never processed and no external entity is ever loaded.
base::Result<void> parse_document(std::string_view xmldata, pugi::xml_document& doc);

// The reading pass over every ADDIDs element under root, in document order.
void apply_document(const pugi::xml_node& root, XMLType mode, AdConfigValues& v,
                    AdOrderHandler& orders, const InstalledCheck& installed);

}  // namespace ads
