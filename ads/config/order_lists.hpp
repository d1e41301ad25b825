#pragma once
// The four network orders of the ad layer: list 0 level selection / first pause step, 1 level
// success and failure / second pause step, 2 exit / third pause step, 3 rewarded video. All
// entries of all lists sit in one store, told apart by their list number.

#include <string>
#include <string_view>
#include <vector>

namespace ads {

class AdOrderData {
  public:
    AdOrderData(int list_index, std::string token, int position_index)
        : order_list(list_index), network_token(std::move(token)), order_position(position_index) {}

    int order_list;             // list number, 0..3
    std::string network_token;  // network token exactly as it stood in the text
    int order_position;         // position within its list, from 0
};

class AdOrderList {
  public:
    std::vector<AdOrderData> ad_list;
    void add_entry(int list_index, std::string token, int position_index) {
        ad_list.emplace_back(list_index, std::move(token), position_index);
    }
};

class AdOrderHandler {
  public:
    AdOrderList instance;
    void add_data(int list_index, std::string token, int position_index) {
        instance.add_entry(list_index, std::move(token), position_index);
    }
};

// Default text of each list, used when a document that applies orders lacks the attribute.
extern const char* const kDefaultOrders[4];

// Replaces list `set_adorder` by the comma-separated tokens of the text. Pieces are kept
// verbatim: no trimming, and empty pieces stay (",," gives an empty token, "" gives one).
void rebuild_order_list(AdOrderHandler& handler, int set_adorder,
                        std::string_view set_adnetworkname);

// Token at a position of a list, or "null" when no entry matches (what the mediation walk
// stops on).
std::string order_token(const AdOrderHandler& handler, int list, int position);
// The same without a copy: null where order_token gives "null" for a missing position. Valid
// until the lists change.
const std::string* find_order_token(const AdOrderHandler& handler, int list, int position);

// Tokens of one list by position.
std::vector<std::string> order_tokens(const AdOrderHandler& handler, int list);

}  // namespace ads
