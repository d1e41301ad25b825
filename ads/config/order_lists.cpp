#include "ads/config/order_lists.hpp"

#include <algorithm>

namespace ads {

// "unity" is not a mediation token (the engine-vendor network's token is "unityad"), so the walk
// skips it like any unknown token. That is how these defaults have always behaved; leave the
// spelling alone, or a default order would start asking a network it never asked.
const char* const kDefaultOrders[4] = {
    "admob,unity,fb,adcolony",
    "fb,unity,admob,adcolony",
    "unity,fb,adcolony",
    "unity,admob,adcolony,applovin",
};

void rebuild_order_list(AdOrderHandler& handler, int set_adorder,
                        std::string_view set_adnetworkname) {
    auto& list = handler.instance.ad_list;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const AdOrderData& d) { return d.order_list == set_adorder; }),
               list.end());
    int i = 0;
    std::size_t from = 0;
    while (true) {
        std::size_t comma = set_adnetworkname.find(',', from);
        std::string_view piece = set_adnetworkname.substr(
            from, comma == std::string_view::npos ? std::string_view::npos : comma - from);
        handler.add_data(set_adorder, std::string(piece), i++);
        if (comma == std::string_view::npos) break;
        from = comma + 1;
    }
}

std::string order_token(const AdOrderHandler& handler, int list, int position) {
    const std::string* token = find_order_token(handler, list, position);
    return token ? *token : std::string("null");
}

const std::string* find_order_token(const AdOrderHandler& handler, int list, int position) {
    for (const auto& d : handler.instance.ad_list)
        if (d.order_list == list && d.order_position == position) return &d.network_token;
    return nullptr;
}

std::vector<std::string> order_tokens(const AdOrderHandler& handler, int list) {
    std::vector<std::string> out;
    for (const auto& d : handler.instance.ad_list)
        if (d.order_list == list) {
            if (out.size() <= static_cast<std::size_t>(d.order_position))
                out.resize(static_cast<std::size_t>(d.order_position) + 1);
            out[static_cast<std::size_t>(d.order_position)] = d.network_token;
        }
    return out;
}

}  // namespace ads
