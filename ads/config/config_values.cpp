/*
 * Applies configuration documents to AdConfigValues through tables that pair an attribute name
 * with the member it sets. A document goes through parse_document first, and apply_document then
 * visits the ADDIDs elements directly under the root, with the reading mode choosing which tables
 * take part. Values carry over between calls, because some absent attributes leave their member
 * alone while others empty it, so the order in which documents are applied affects the outcome.
 * The catalogue lists are derived from the image entries and are rebuilt only when CheckAdIcon
 * turns cross-promotion on.
 */
#include "ads/config/config_values.hpp"

#include <algorithm>
#include <unordered_set>

namespace ads {

// A value outside the enum, such as one made by a cast, also reads as "local".
const char* to_string(XMLType m) {
    switch (m) {
        case XMLType::local:
            return "local";
        case XMLType::Acount:
            return "Acount";
        case XMLType::Global:
            return "Global";
    }
    return "local";
}

using V = AdConfigValues;

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference. CheckAdmb and CheckAdIcon are not listed because their effect depends on the reading
// mode, which a plain name-to-member row cannot express.
const std::vector<SwitchAttribute>& native_and_full_switches() {
    static const std::vector<SwitchAttribute> t = {
        {"CheckNative", "checkNative", &V::native_enabled},
        {"CheckNative_Load", "checkNative_Loading", &V::native_loading_enabled},
        {"CheckNative_Comp", "checkNative_Success", &V::native_success_enabled},
        {"CheckNative_fail", "checkNative_Fail", &V::native_fail_enabled},
        {"CheckNative_Pause", "checkNative_Pause", &V::native_pause_enabled},
        {"CheckNative_Exit", "checkNative_Exit", &V::native_exit_enabled},
        {"CheckFull_Exit", "checkFull_Exit", &V::interstitial_exit_enabled},
        {"CheckFull_Pause", "checkFull_Pause", &V::interstitial_pause_enabled},
        {"CheckFull_LevelMain", "checkFull_LevelMain", &V::interstitial_level_menu_enabled},
        {"CheckFull_SFail", "checkFull_SuccessFail", &V::interstitial_level_end_enabled},
    };
    return t;
}

// Names must match the document's spelling exactly. A misspelt row would raise no error:
// apply_text would find no attribute and empty the member on each element it reads.
const std::vector<TextAttribute>& identifier_attributes() {
    static const std::vector<TextAttribute> t = {
        {"AdmbBan_ID", "Admobbanner", &V::admob_banner_id},
        {"AdmbRec_ID", "AdmobRec", &V::admob_rectangle_id},
        {"AdmbInter_ID", "AdmobInter", &V::admob_interstitial_id},
        {"AdmbVideo_ID", "AdmobVideo", &V::admob_video_id},
        {"Unity_ID", "UnityId", &V::unity_game_id},
        {"AdcolonyApp_ID", "Adcolony_AppId", &V::adcolony_app_id},
        {"Adcolony_ID", "AdcolonyId", &V::adcolony_zone_id},
        {"Adcolony_VideoID", "AdcolonyIdVideo", &V::adcolony_video_zone_id},
        {"IrnS_ID", "IronSKey", &V::ironsource_app_key},
        {"ApplovinKey_ID", "ApplovinKey", &V::applovin_sdk_key},
        {"FbBaner_ID", "FB_BannerId", &V::audience_banner_id},
        {"FbInter_ID", "FB_InterId", &V::audience_interstitial_id},
        {"FbInterN_ID", "FB_2InterId", &V::audience_interstitial_id_2},
        {"FbInterN2_ID", "FB_3InterId", &V::audience_interstitial_id_3},
        {"FbNative_ID", "FB_NativeId", &V::audience_native_id},
        {"FbNativeN_ID", "FB_2NativeId", &V::audience_native_id_2},
        {"FbNativeN2_ID", "FB_3NativeId", &V::audience_native_id_3},
        {"FbNative_ID_Loading", "FB_NativeId_Loading", &V::audience_native_loading_id},
        {"FbNativeN_ID_Loading", "FB_2NativeId_Loading", &V::audience_native_loading_id_2},
        {"FbNativeN2_ID_Loading", "FB_3NativeId_Loading", &V::audience_native_loading_id_3},
        {"FbNative_ID_Comp", "FB_NativeId_Success", &V::audience_native_success_id},
        {"FbNativeN_ID_Comp", "FB_2NativeId_Success", &V::audience_native_success_id_2},
        {"FbNativeN2_ID_Comp", "FB_3NativeId_Success", &V::audience_native_success_id_3},
        {"FbNative_ID_Fail", "FB_NativeId_Fail", &V::audience_native_fail_id},
        {"FbNativeN_ID_Fail", "FB_2NativeId_Fail", &V::audience_native_fail_id_2},
        {"FbNativeN2_ID_Fail", "FB_3NativeId_Fail", &V::audience_native_fail_id_3},
        {"FbNative_ID_Pause", "FB_NativeId_Pause", &V::audience_native_pause_id},
        {"FbNativeN_ID_Pause", "FB_2NativeId_Pause", &V::audience_native_pause_id_2},
        {"FbNativeN2_ID_Pause", "FB_3NativeId_Pause", &V::audience_native_pause_id_3},
        {"FbNative_ID_Exit", "FB_NativeId_Exit", &V::audience_native_exit_id},
        {"FbNativeN_ID_Exit", "FB_2NativeId_Exit", &V::audience_native_exit_id_2},
        {"FbNativeN2_ID_Exit", "FB_3NativeId_Exit", &V::audience_native_exit_id_3},
        {"Fb_Banr_Native_ID", "FB_BannerNativeId", &V::audience_native_banner_id},
        {"Fb_Banr_NativeN_ID", "FB_2BannerNativeId", &V::audience_native_banner_id_2},
        {"Fb_Banr_NativeN2_ID", "FB_3BannerNativeId", &V::audience_native_banner_id_3},
        {"StartApp_ID", "StartAppId", &V::startapp_app_id},
        {"CBApp_ID", "CBAppId", &V::chartboost_app_id},
        {"CBSign_ID", "CBSignId", &V::chartboost_app_signature},
        {"Flurry_ID", "Flurry_Id", &V::flurry_api_key},
    };
    return t;
}

// Read in local and Global mode only, so an account document leaves these three values as they
// were.
const std::vector<TextAttribute>& address_attributes() {
    static const std::vector<TextAttribute> t = {
        {"GO_UR", "Game_UR", &V::game_document_url},
        {"AO_UR", "Account_UR", &V::account_document_url},
        {"AO_N", "Account_Name", &V::store_account_name},
    };
    return t;
}

// The number serves both as the list passed to rebuild_order_list and as the index into
// kDefaultOrders, so a new row needs a default at the same position.
const std::vector<OrderAttribute>& order_attributes() {
    static const std::vector<OrderAttribute> t = {
        {"Inster_StartAdOrder", 0},
        {"Inster_GPAdOrder", 1},
        {"Inster_ExitAdOrder", 2},
        {"Video_AdOrder", 3},
    };
    return t;
}

// Used in all three modes, so each ADDIDs element replaces the whole set of entries, emptying
// those it does not name.
const std::vector<TextAttribute>& fullscreen_attributes() {
    static const std::vector<TextAttribute> t = {
        {"FULAdA", "Fullscreen_AdA", &V::house_ad_image_url_a},
        {"FULAdB", "Fullscreen_AdB", &V::house_ad_image_url_b},
        {"FULAdC", "Fullscreen_AdC", &V::house_ad_image_url_c},
        {"FULAdD", "Fullscreen_AdD", &V::house_ad_image_url_d},
        {"FULAdE", "Fullscreen_AdE", &V::house_ad_image_url_e},
        {"FULAdF", "Fullscreen_AdF", &V::house_ad_image_url_f},
    };
    return t;
}

// Row order is also the order of icon_catalogue, because build_catalogue_lists walks this table
// from top to bottom.
const std::vector<TextAttribute>& icon_attributes() {
    static const std::vector<TextAttribute> t = {
        {"PakgeA", "ICON_AdA", &V::icon_image_url_a}, {"PakgeB", "ICON_AdB", &V::icon_image_url_b},
        {"PakgeC", "ICON_AdC", &V::icon_image_url_c}, {"PakgeD", "ICON_AdD", &V::icon_image_url_d},
        {"PakgeE", "ICON_AdE", &V::icon_image_url_e}, {"PakgeF", "ICON_AdF", &V::icon_image_url_f},
        {"PakgeG", "ICON_AdG", &V::icon_image_url_g}, {"PakgeH", "ICON_AdH", &V::icon_image_url_h},
        {"PakgeI", "ICON_AdI", &V::icon_image_url_i}, {"PakgeJ", "ICON_AdJ", &V::icon_image_url_j},
    };
    return t;
}

// Only the session limit is a count; the other three accept fractions of a second.
const std::vector<PacingAttribute>& pacing_attributes() {
    static const std::vector<PacingAttribute> t = {
        {"Inter_MinGapSec", "least seconds between two interstitials", false,
         &V::interstitial_min_gap_seconds},
        {"Inter_MaxPerSession", "most interstitials in one session", true,
         &V::interstitial_max_per_session},
        {"Inter_StartDelaySec", "no interstitial in a session's first seconds", false,
         &V::interstitial_start_delay_seconds},
        {"Inter_AfterVideoSec", "no interstitial this many seconds after a rewarded video", false,
         &V::interstitial_after_video_seconds},
    };
    return t;
}

// Builds the number digit by digit, with scale at 0 until a dot is seen. For "2.5" the value
// becomes 2, the dot sets scale to 0.1, and 5 adds 0.5. Signs, blanks and exponents are refused,
// while ".5" and "5." are accepted when fractions are allowed.
std::optional<double> read_pacing_value(std::string_view text, bool whole_number) {
    // Twelve characters keep the result below 10^12, far within what a double holds exactly for
    // whole numbers.
    if (text.empty() || text.size() > 12) return std::nullopt;
    double value = 0, scale = 0;
    bool digits = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digits = true;
            if (scale == 0) {
                value = value * 10 + (c - '0');
            } else {
                value += (c - '0') * scale;
                scale /= 10;
            }
        } else if (c == '.' && scale == 0 && !whole_number) {
            // A non-zero scale also records that the dot was seen, so the second dot in "1.2.3"
            // falls through to the refusal below.
            scale = 0.1;
        } else {
            return std::nullopt;
        }
    }
    // Catches a lone ".", which passes the loop without contributing a digit.
    if (!digits) return std::nullopt;
    return value;
}

// The set is gathered once from the same tables the reading pass uses, so a row added to one of
// them is known here without further work. Its views point at string literals, which outlive it.
// Matching is case-sensitive.
bool is_known_attribute(std::string_view name) {
    static const std::unordered_set<std::string_view> names = [] {
        // These two are handled by name in apply_document and appear in no table, so they have to
        // be added by hand.
        std::unordered_set<std::string_view> s = {"CheckAdmb", "CheckAdIcon"};
        for (auto& a : native_and_full_switches()) s.insert(a.attribute);
        for (auto* t : {&identifier_attributes(), &address_attributes(), &fullscreen_attributes(),
                        &icon_attributes()})
            for (auto& a : *t) s.insert(a.attribute);
        for (auto& a : order_attributes()) s.insert(a.attribute);
        for (auto& a : pacing_attributes()) s.insert(a.attribute);
        return s;
    }();
    return names.count(name) > 0;
}

// Only the letter counts, not the word: "true", "T" and "not" all pass, while "false", "1" and an
// empty value do not.
bool truth_test(std::string_view value) {
    return value.find_first_of("tT") != std::string_view::npos;
}

// Not the opposite of truth_test: "no" is off, but "false" and an empty value are neither on nor
// off. The "t" wins when both letters occur, so "not" is not off.
bool off_test(std::string_view value) {
    return !truth_test(value) && value.find_first_of("nN") != std::string_view::npos;
}

// With "." as the key, "img/com.example.game.png" gives "com.example.game": the last dot ends the
// name, so the dots inside a package name survive.
std::optional<std::string> text_between(std::string_view getstring, std::string_view endkey) {
    if (getstring.find('/') == std::string_view::npos || endkey.empty() ||
        getstring.find(endkey) == std::string_view::npos)
        return std::nullopt;
    std::string_view last = getstring.substr(getstring.rfind('/') + 1);
    std::size_t end = last.rfind(endkey);
    if (end == std::string_view::npos) return std::nullopt;  // the key stood before the last "/"
    std::string_view name = last.substr(0, end);
    // The name becomes a file name in the data folder: it must stay one plain file there.
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    // Bytes from 0x80 up pass, so names in UTF-8 are accepted; the unsigned copy keeps them from
    // comparing as negative and being taken for control characters.
    for (char c : name) {
        auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7f) return std::nullopt;
    }
    return std::string(name);
}

// Both lists are emptied first, so calling this again does not pile up entries. Identical entries
// are not merged. An empty `installed` function is allowed and turns the installed-app filter off.
void build_catalogue_lists(AdConfigValues& v, const InstalledCheck& installed) {
    v.icon_catalogue.clear();
    v.house_ad_catalogue.clear();
    auto add = [&](const std::vector<TextAttribute>& table, std::vector<std::string>& out) {
        for (auto& a : table) {
            const std::string& entry = v.*a.member;
            auto pkg = text_between(entry, ".");
            // The list keeps the full image address, not the package name, which serves only for
            // the installed check.
            if (pkg && !(installed && installed(*pkg))) out.push_back(entry);
        }
    };
    add(icon_attributes(), v.icon_catalogue);
    add(fullscreen_attributes(), v.house_ad_catalogue);
}

namespace {

// Whether `text` (escapes left unresolved) holds a character reference to code point 0, such
// as "&#0;" or "&#x00;"; the reference itself when it does.
std::optional<std::string> nul_reference_in(std::string_view text) {
    // Tries each "&#" in turn, so a harmless reference does not hide a later one. "&#0;" and
    // "&#x00;" match, but "&#048;" does not, because a 4 follows the leading zero where ";" is
    // required.
    for (std::size_t at = text.find("&#"); at != std::string_view::npos;
         at = text.find("&#", at + 2)) {
        std::size_t i = at + 2;
        const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
        if (hex) ++i;
        const std::size_t digits = i;
        while (i < text.size() && text[i] == '0') ++i;
        // At least one zero must have been read, so "&#;" is not taken for a reference.
        if (i > digits && i < text.size() && text[i] == ';')
            return std::string(text.substr(at, i + 1 - at));
    }
    return std::nullopt;
}

// A NUL cannot be held in the parsed values (they end at the first one), so a reference to it
// would silently cut an attribute: "admob,&#0;,fb" would read as "admob,". The document is read
// again without resolving references, and only values are searched: the same text inside a
// comment or a CDATA section is no reference.
std::optional<std::string> nul_reference(std::string_view xmldata) {
    // parse_document calls this only after the same text has parsed, so the empty result on
    // failure is not a way for malformed XML to get through.
    pugi::xml_document raw;
    if (!raw.load_buffer(xmldata.data(), xmldata.size(), pugi::parse_default & ~pugi::parse_escapes,
                         pugi::encoding_utf8))
        return std::nullopt;
    std::optional<std::string> found;
    struct Walker : pugi::xml_tree_walker {
        std::optional<std::string>* found;
        bool for_each(pugi::xml_node& n) override {
            for (pugi::xml_attribute a : n.attributes())
                if ((*found = nul_reference_in(a.value()))) {
                    **found += std::string(" in attribute ") + a.name() + " of <" + n.name() + ">";
                    // Returning false stops the traversal, so the first match in document order is
                    // the one reported.
                    return false;
                }
            if (n.type() == pugi::node_pcdata && (*found = nul_reference_in(n.value()))) {
                **found += std::string(" in the text of <") + n.parent().name() + ">";
                return false;
            }
            return true;
        }
    } walker;
    // The walker writes through this pointer, so it must be set before traverse() starts and
    // `found` must outlive the walk.
    walker.found = &found;
    raw.traverse(walker);
    return found;
}

}  // namespace

// load_buffer works on its own copy, so xmldata may go away afterwards. Nodes and attribute values
// belong to doc and stay valid only while it lives and is not loaded again.
base::Result<void> parse_document(std::string_view xmldata, pugi::xml_document& doc) {
    // parse_default leaves document type declarations unparsed and never resolves entities
    // beyond the five predefined ones, so a document cannot pull anything in from outside.
    pugi::xml_parse_result r =
        doc.load_buffer(xmldata.data(), xmldata.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!r) {
        // The offset is clamped to the text before it is used as an iterator distance, so counting
        // newlines cannot run outside the buffer.
        const std::size_t end = std::min(
            static_cast<std::size_t>(std::max<std::ptrdiff_t>(r.offset, 0)), xmldata.size());
        const auto line = 1 + std::count(xmldata.begin(),
                                         xmldata.begin() + static_cast<std::ptrdiff_t>(end), '\n');
        return base::error(std::string("malformed XML: ") + r.description() + " at offset " +
                           std::to_string(r.offset) + " (line " + std::to_string(line) + ")");
    }
    if (!doc.document_element()) return base::error("malformed XML: no root element");
    // This cheap search spares documents without numeric references the second parse.
    if (xmldata.find("&#") != std::string_view::npos) {
        if (auto where = nul_reference(xmldata))
            return base::error("malformed XML: a character reference to NUL (" + *where +
                               ") would cut the value short");
    }
    return {};
}

namespace {
// An absent attribute and an empty one end up the same, so nothing from an earlier document or
// element survives in these members.
void apply_text(const pugi::xml_node& n, const std::vector<TextAttribute>& table,
                AdConfigValues& v) {
    for (auto& a : table) {
        pugi::xml_attribute attr = n.attribute(a.attribute);
        v.*a.member = attr ? attr.value() : "";
    }
}

// A missing attribute restores the default order instead of keeping the current list, so one call
// rebuilds all four lists.
void apply_orders(const pugi::xml_node& n, AdOrderHandler& orders) {
    for (auto& o : order_attributes()) {
        pugi::xml_attribute attr = n.attribute(o.attribute);
        rebuild_order_list(orders, o.list, attr ? attr.value() : kDefaultOrders[o.list]);
    }
}
}  // namespace

// Local and Global read switches, identifiers and addresses; Acount reads only the order lists,
// the image entries and CheckAdIcon; pacing is for Global alone. With several ADDIDs elements,
// later ones apply on top of earlier ones, so a text attribute missing from the last is empty at
// the end. Without an ADDIDs child nothing changes.
void apply_document(const pugi::xml_node& root, XMLType m, AdConfigValues& v,
                    AdOrderHandler& orders, const InstalledCheck& installed) {
    for (pugi::xml_node n = root.child("ADDIDs"); n; n = n.next_sibling("ADDIDs")) {
        if (m == XMLType::local || m == XMLType::Global) {
            // In local mode the mere presence of CheckAdmb clears the flag, whatever its value, so
            // only a game document can set it. When the attribute is absent the earlier setting
            // stands.
            if (pugi::xml_attribute a = n.attribute("CheckAdmb"))
                v.game_orders_enabled = (m == XMLType::Global) && truth_test(a.value());
            for (auto& s : native_and_full_switches())
                if (pugi::xml_attribute a = n.attribute(s.attribute))
                    v.*s.member = truth_test(a.value());
            apply_text(n, identifier_attributes(), v);
            // Must come after CheckAdmb has been read, since that same element may have just
            // switched the flag. While it is off, a game document leaves the order lists as
            // earlier documents set them.
            if (m == XMLType::Global && v.game_orders_enabled) apply_orders(n, orders);
            apply_text(n, address_attributes(), v);
        }
        // An absent or unreadable value keeps the previous limit: with 45 in place, "45s" is
        // refused and 45 stays. "0" is readable and is stored as a set limit, which is different
        // from unset.
        if (m == XMLType::Global)
            for (auto& p : pacing_attributes())
                if (pugi::xml_attribute a = n.attribute(p.attribute))
                    if (auto value = read_pacing_value(a.value(), p.whole_number))
                        v.*p.member = value;
        // These two modes take the order lists without a flag, so an account document read after
        // the packaged one replaces all four, using defaults for those it omits.
        if (m == XMLType::local || m == XMLType::Acount) apply_orders(n, orders);
        // Entries are stored before CheckAdIcon is looked at, because build_catalogue_lists reads
        // them from v and would otherwise work from the previous element's entries.
        apply_text(n, fullscreen_attributes(), v);
        apply_text(n, icon_attributes(), v);
        // Without this attribute the new entries are stored, but the switch and the lists built
        // earlier stay as they are.
        if (pugi::xml_attribute a = n.attribute("CheckAdIcon")) {
            if (m == XMLType::local) {
                // The packaged document can only turn cross-promotion off; even "true" has that
                // effect here, so an account or game document has to enable it.
                v.cross_promotion_enabled = false;
            } else if (truth_test(a.value())) {
                v.cross_promotion_enabled = true;
                build_catalogue_lists(v, installed);
            } else if (m == XMLType::Global && off_test(a.value())) {
                // Only a game document gets here. An account value that is not true, such as "no",
                // changes nothing, and neither does "false" in a game document, as off_test finds
                // no "n" in it.
                v.icon_catalogue.clear();
                v.cross_promotion_enabled = false;
            }
        }
    }
}

}  // namespace ads
