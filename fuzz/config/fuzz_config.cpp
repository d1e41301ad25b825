// Configuration documents from the network are attacker-controlled until they decrypt, and
// their plain text is whatever the publisher wrote: both must leave the reading pass in a
// state the rest of the ad layer can rely on.
//
// Input: a first byte 'S' means the rest is a sealed document, opened with the pass phrase the
// seed corpus was sealed with. Anything else is plain XML, the whole input, straight into the
// reading pass: random bytes almost never decrypt, so this is where most of the coverage is.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ads/config/config_values.hpp"
#include "ads/config/order_lists.hpp"
#include "ads/config/string_cipher.hpp"

namespace {

constexpr std::string_view kPassPhrase = "FuzzPhrase2026x";

void check(bool ok) {
    if (!ok) std::abort();
}

// Some packages installed and some not, decided by the name, so both catalogue branches run.
bool installed(const std::string& package) {
    return package.size() % 3 == 0;
}

void check_catalogue(const std::vector<std::string>& list) {
    for (const std::string& entry : list) {
        const auto package = ads::text_between(entry, ".");
        check(package.has_value());  // the image cache names its file after it
        check(!package->empty() && package->find('/') == std::string::npos);
        check(!installed(*package));
    }
}

void check_orders(const ads::AdOrderHandler& orders) {
    for (int list = 0; list < 4; ++list) {
        const std::vector<std::string> tokens = ads::order_tokens(orders, list);
        for (std::size_t i = 0; i < tokens.size(); ++i)
            check(ads::order_token(orders, list, static_cast<int>(i)) == tokens[i]);
        check(ads::order_token(orders, list, static_cast<int>(tokens.size())) == "null");
    }
    for (const ads::AdOrderData& d : orders.instance.ad_list)
        check(d.order_list >= 0 && d.order_list < 4);
}

// The loading chain over one document read in each mode in turn, as if the same text came back
// as packaged, account and game document; then each mode on a fresh run.
void reading_pass(std::string_view xml) {
    pugi::xml_document doc;
    if (auto parsed = ads::parse_document(xml, doc); !parsed) {
        check(!parsed.error().empty());
        return;
    }
    const pugi::xml_node root = doc.document_element();
    check(static_cast<bool>(root));

    ads::AdConfigValues chained;
    ads::AdOrderHandler chained_orders;
    for (ads::XMLType mode : {ads::XMLType::local, ads::XMLType::Acount, ads::XMLType::Global}) {
        ads::apply_document(root, mode, chained, chained_orders, installed);
        check_orders(chained_orders);
        check_catalogue(chained.icon_catalogue);
        check_catalogue(chained.house_ad_catalogue);
    }
    for (ads::XMLType mode : {ads::XMLType::local, ads::XMLType::Acount, ads::XMLType::Global}) {
        ads::AdConfigValues fresh;
        ads::AdOrderHandler orders;
        ads::apply_document(root, mode, fresh, orders, installed);
        check_orders(orders);
        if (mode == ads::XMLType::local)
            check(!fresh.game_orders_enabled && !fresh.cross_promotion_enabled &&
                  fresh.icon_catalogue.empty());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (!input.empty() && input.front() == 'S') {
        const ads::CipherResult opened = ads::StringCipher::decrypt(input.substr(1), kPassPhrase);
        if (!opened) {
            check(!opened.error.empty() && opened.text.empty());
            check(opened.error.find(kPassPhrase) == std::string::npos);
            return 0;
        }
        reading_pass(opened.text);
        return 0;
    }
    reading_pass(input);
    return 0;
}
