#pragma once
// One phone and one world on the virtual clock, with every network of this folder filling
// each load after half a second and keeping a full-screen ad up for three seconds.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "phone.hpp"
#include "platform/device/device.hpp"
#include "platform/engine/world.hpp"
#include "platform/sdk/ad_slot.hpp"
#include "platform/sdk/journal.hpp"
#include "scratch.hpp"

namespace triotest {

struct Rig : testsupport::Phone {
    sdk::AdNetworks& hub = world.service<sdk::AdNetworks>();
    std::vector<std::string> events;

    Rig() {
        for (const char* n : {"adcolony", "applovin", "cb"})
            hub.set_profile(n, {1.0, 0.5, 3.0, 1.0});
    }
    sdk::Journal& journal() { return world.service<sdk::Journal>(); }
    // The arguments of the last journaled call of that operation, or {"<none>"}.
    std::vector<std::string> last_args(const std::string& network, const std::string& op) {
        std::vector<std::string> out{"<none>"};
        for (auto& e : journal().entries())
            if (e.network == network && e.operation == op) out = e.args;
        return out;
    }
    void note(std::string e) { events.push_back(std::move(e)); }
    std::vector<std::string> take() { return std::exchange(events, {}); }
};

using Events = std::vector<std::string>;

}  // namespace triotest
