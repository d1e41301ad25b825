// Mediation reaches networks only through the rows their registrations add: a network that
// adds its rows is walked, shown and asked to load like the built-in ones.

#include "ads/mediation/network_table.hpp"

#include <gtest/gtest.h>

#include "ads/register_ads.hpp"
#include "mediated_world.hpp"

namespace {

struct Probe {
    bool ready = false;
    int readies = 0, shows = 0, loads = 0;
};
Probe probe;

void add_probe_network() {
    ads::NetworkTable::global().add(
        "probe", ads::AdKind::Interstitial,
        {[](engine::World&) {
             ++probe.readies;
             return probe.ready;
         },
         [](engine::World&) { ++probe.shows; }, [](engine::World&) { ++probe.loads; }});
}

TEST(NetworkTable, ARegisteredNetworkIsWalkedInItsOrderPosition) {
    ads::register_ads_types();
    add_probe_network();
    struct Case {
        const char* order;
        bool ready;
        int readies, shows, loads;
    } cases[] = {
        {"probe", true, 1, 1, 0},        {"probe", false, 1, 0, 1},
        {"unity,probe", true, 1, 1, 0},  // an unknown token is skipped, the walk goes on
        {"probe,probe", false, 2, 0, 2}, {"Probe", true, 0, 0, 0},  // tokens are exact
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        testsupport::MediatedWorld w;
        w.set_order(0, c.order);
        probe = Probe{};
        probe.ready = c.ready;
        w.mediation->show_interstitial(0);
        EXPECT_EQ(probe.readies, c.readies);
        EXPECT_EQ(probe.shows, c.shows);
        EXPECT_EQ(probe.loads, c.loads);
    }
}

TEST(NetworkTable, ANetworkIsAskedOnlyForTheKindsItRegistered) {
    ads::register_ads_types();
    add_probe_network();
    testsupport::MediatedWorld w;
    w.set_order(3, "probe");
    probe = Probe{};
    probe.ready = true;
    w.mediation->show_rewarded_video();
    EXPECT_FALSE(w.mediation->show_video_on("probe"));
    EXPECT_EQ(probe.readies + probe.shows + probe.loads, 0);
    EXPECT_TRUE(w.mediation->show_interstitial_on("probe"));
    EXPECT_EQ(probe.shows, 1);
}

}  // namespace
