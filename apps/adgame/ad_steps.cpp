// Scenario steps that drive the simulated ad networks: force the next load of a network,
// end the ad on screen, and expect an entry in the SDK journal.

#include "apps/adgame/ad_steps.hpp"

#include "ads/promo/house_ad_controller.hpp"
#include "apps/adgame/session.hpp"
#include "platform/engine/world.hpp"
#include "platform/sdk/ad_slot.hpp"
#include "platform/sdk/journal.hpp"

namespace adgame {

namespace {

// Formats the last n entries, oldest first, one to a line, for a failure message.
std::string journal_tail(engine::World& w, std::size_t n) {
    const auto& entries = w.service<sdk::Journal>().entries();
    std::string out;
    // The comparison guards an unsigned subtraction: with 3 entries and n = 8 it starts at 0
    // instead of wrapping round, and with 20 entries it starts at 12.
    std::size_t from = entries.size() > n ? entries.size() - n : 0;
    for (std::size_t i = from; i < entries.size(); ++i) {
        out += "\n    " + entries[i].network + " " + entries[i].operation;
        for (auto& a : entries[i].args) out += " " + a;
    }
    return out.empty() ? " (journal empty)" : out;
}

// Builds the parser shared by finish_ad and skip_ad, which differ only in the result they capture.
// Checking the value happens at parse time; the action it returns looks up the hub only when the
// step runs.
StepParser end_ad_step(sdk::ShowResult result) {
    return [result](const Json& value) -> base::Result<StepAction> {
        if (!value.is_string())
            return base::error("expects a network name, or \"\" for whatever is on screen");
        // The name is copied into the action, which therefore does not depend on the JSON value
        // outliving the parse.
        return StepAction([network = value.get<std::string>(), result](Session& s) {
            auto& hub = s.world().service<sdk::AdNetworks>();
            bool ended = result == sdk::ShowResult::Finished ? hub.finish_on_screen(network)
                                                             : hub.skip_on_screen(network);
            // Having no matching ad to end fails the step, so a scenario cannot pass by ending
            // nothing.
            if (!ended)
                return StepOutcome::fail("no " +
                                         (network.empty() ? std::string("ad") : network + " ad") +
                                         " is on screen");
            return StepOutcome::pass();
        });
    };
}

}  // namespace

void register_ad_steps(StepRegistry& r) {
    r.add("force_load", [](const Json& value) -> base::Result<StepAction> {
        // The shape comes first, because the lookups below count on both members being present.
        if (auto shape = check_members(value, {"network", "fill"}, {}); !shape)
            return base::error(shape.error());
        auto network = read_text(value["network"], "\"network\"");
        if (!network) return base::error(network.error());
        if (!value["fill"].is_boolean()) return base::error("\"fill\" expects true or false");
        bool fill = value["fill"].get<bool>();
        return StepAction([network = *network, fill](Session& s) {
            s.world().service<sdk::AdNetworks>().force_next_load(network, fill);
            return StepOutcome::pass();
        });
    });
    // What a player does before touching the game again: closes whatever full-screen ad is up
    // (an interstitial by its close button, a rewarded video by skipping it), then lets the
    // closes arrive. Passes when none is up.
    r.add("close_ads", [](const Json& value) -> base::Result<StepAction> {
        // False is refused as well as other types, since the step has no meaning for it.
        if (!value.is_boolean() || !value.get<bool>()) return base::error("expects true");
        return StepAction([](Session& s) {
            auto& hub = s.world().service<sdk::AdNetworks>();
            // A copy of the list, so the loop below does not walk the hub's own record while the
            // closes change it.
            const auto up = hub.on_screen();
            // The house ad has no SDK: it is closed the way a player does, by its close button.
            auto* house = s.world().find_object_of_type<ads::HouseAdController>();
            // Returning here also spares the scenario the two frames of waiting when nothing is
            // up.
            if (up.empty() && !house) return StepOutcome::pass();
            if (house) house->on_close_button();
            // Rewarded videos go through skip and the rest through close. Unlike skip_ad, this
            // ignores what the hub answers, so an ad that is already gone does not fail the step.
            for (sdk::AdSlot* ad : up)
                if (ad->kind() == sdk::AdSlot::Kind::Rewarded)
                    hub.skip_on_screen(ad->network());
                else
                    hub.close_on_screen(ad->network());
            return s.advance_frames(2);
        });
    });
    r.add("finish_ad", end_ad_step(sdk::ShowResult::Finished));
    r.add("skip_ad", end_ad_step(sdk::ShowResult::Skipped));
    r.add("expect_journal", [](const Json& value) -> base::Result<StepAction> {
        if (auto shape = check_members(value, {"network", "operation"}, {"count"}); !shape)
            return base::error(shape.error());
        auto network = read_text(value["network"], "\"network\"");
        if (!network) return base::error(network.error());
        auto operation = read_text(value["operation"], "\"operation\"");
        if (!operation) return base::error(operation.error());
        // Stays negative when no count is given, which the action reads as "at least one".
        std::int32_t count = -1;
        if (value.contains("count")) {
            auto given = read_int32(value["count"], "\"count\"");
            if (!given) return base::error(given.error());
            count = *given;
        }
        return StepAction([network = *network, operation = *operation, count](Session& s) {
            std::size_t n = s.world().service<sdk::Journal>().count(network, operation);
            // A count has to match exactly, so 2 fails on three entries and 0 asserts that there
            // is no such entry. The cast is reached only when count is not negative.
            bool ok = count < 0 ? n > 0 : n == static_cast<std::size_t>(count);
            if (ok) return StepOutcome::pass();
            // The last 8 entries go into the message, so a misspelt operation or a call to another
            // network can be spotted from the failure itself.
            return StepOutcome::fail(
                "expected " + (count < 0 ? std::string("a") : std::to_string(count)) +
                " journal entry " + network + " " + operation + ", found " + std::to_string(n) +
                "; latest entries:" + journal_tail(s.world(), 8));
        });
    });
}

}  // namespace adgame
