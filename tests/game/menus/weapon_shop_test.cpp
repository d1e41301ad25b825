#include <vector>

#include "menus_world.hpp"

namespace menustest {
namespace {

TEST(PlainNumber, ShowsFiguresTheWayAPlayerReadsThem) {
    struct Case {
        float value;
        const char* text;
    };
    for (auto c : {Case{30, "30"}, Case{2.5f, "2.5"}, Case{1.25f, "1.25"}, Case{0.1f, "0.1"},
                   Case{0, "0"}, Case{-0.0f, "0"}, Case{1e7f, "10000000"},
                   Case{123.456f, "123.456"}, Case{-4.5f, "-4.5"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(game::plain_number(c.value), c.text);
    }
}

struct WeaponShop : MenusWorld {
    void open_shop() {
        open("Gun_Selection");
        world.tick();
    }
    game::WeaponShop* shop() { return comp<game::WeaponShop>("shop"); }
    std::vector<int> guns_shown() {
        std::vector<int> out;
        for (int k = 0; k < 3; ++k)
            if (on("gun" + std::to_string(k))) out.push_back(k);
        return out;
    }
    std::string text(const std::string& id) { return comp<ui::Text>(id)->text; }
    bool next_usable() { return comp<ui::Button>("nextBtn")->interactable; }
    void step_to(int index) {
        while (shop()->gun_index != index) ASSERT_TRUE(click("right"));
    }
};

TEST_F(WeaponShop, OpensOnWeaponZeroWhichCountsAsOwnedWithoutBeingStored) {
    store().set_int("Total_Cash", 750);
    open_shop();
    EXPECT_EQ(shop()->gun_index, 0);
    EXPECT_EQ(guns_shown(), std::vector<int>{0});
    EXPECT_EQ(text("bullet"), "30");
    EXPECT_EQ(text("reload"), "2.5 Sec");
    EXPECT_EQ(text("damage"), "1.25");
    EXPECT_EQ(text("price"), "Un Locked");
    EXPECT_EQ(text("cash"), "750");
    EXPECT_TRUE(next_usable());
    EXPECT_FALSE(store().has_key("gun0"));
}

TEST_F(WeaponShop, CashLabelFollowsTheStoreEachFrame) {
    open_shop();
    EXPECT_EQ(text("cash"), "0");
    store().set_int("Total_Cash", 1500);
    world.tick();
    EXPECT_EQ(text("cash"), "1500");
}

TEST_F(WeaponShop, StepsWrapAroundBothEnds) {
    open_shop();
    struct Step {
        const char* button;
        int index;
    };
    for (auto s : {Step{"left", 2}, Step{"left", 1}, Step{"left", 0}, Step{"right", 1},
                   Step{"right", 2}, Step{"right", 0}}) {
        SCOPED_TRACE(std::string(s.button) + " to " + std::to_string(s.index));
        ASSERT_TRUE(click(s.button));
        EXPECT_EQ(shop()->gun_index, s.index);
        EXPECT_EQ(guns_shown(), std::vector<int>{s.index});
        EXPECT_EQ(text("bullet"), game::plain_number(kGuns[s.index].bullets));
    }
}

// Against the best in the shop: magazine 100, damage 40, reload 1.5 s (the shortest).
TEST_F(WeaponShop, StatBarsFollowTheWeaponShownAgainstTheBestInTheShop) {
    open_shop();
    struct Fills {
        float bullets, reload, damage;
    };
    const Fills expected[] = {{0.3f, 0.6f, 0.03125f}, {0.12f, 1, 1}, {1, 0.5f, 0.5125f}};
    for (int k : {0, 1, 2, 0}) {
        SCOPED_TRACE(k);
        step_to(k);
        EXPECT_FLOAT_EQ(comp<ui::Image>("bulletbar")->fill_amount(), expected[k].bullets);
        EXPECT_FLOAT_EQ(comp<ui::Image>("reloadbar")->fill_amount(), expected[k].reload);
        EXPECT_FLOAT_EQ(comp<ui::Image>("damagebar")->fill_amount(), expected[k].damage);
    }
}

TEST_F(WeaponShop, LockedWeaponShowsItsPriceAndBlocksGoingOn) {
    open_shop();
    step_to(2);
    EXPECT_EQ(text("price"), "2500");
    EXPECT_EQ(text("reload"), "3 Sec");
    EXPECT_EQ(text("damage"), "20.5");
    EXPECT_FALSE(next_usable());
    EXPECT_FALSE(click("nextBtn"));
}

struct PurchaseCase {
    const char* label;
    int cash;
    bool bought;
};

void PrintTo(const PurchaseCase& c, std::ostream* os) {
    *os << c.label;
}

class Purchase : public WeaponShop, public ::testing::WithParamInterface<PurchaseCase> {};

TEST_P(Purchase, NeedsCashAtLeastThePrice) {
    const auto& c = GetParam();
    store().set_int("Total_Cash", c.cash);
    open_shop();
    step_to(1);  // price 1000
    ASSERT_FALSE(next_usable());
    ASSERT_TRUE(click("buy"));
    if (c.bought) {
        EXPECT_EQ(store().get_int("Total_Cash"), c.cash - 1000);
        EXPECT_EQ(store().get_int("gun1"), 1);
        EXPECT_EQ(text("price"), "Un Locked");
        EXPECT_TRUE(next_usable()) << "buying makes the go-on button usable at once";
        EXPECT_FALSE(on("nocash"));
        EXPECT_EQ(log->count("bought weapon 1 for 1000"), 1u);
    } else {
        EXPECT_EQ(store().get_int("Total_Cash"), c.cash);
        EXPECT_FALSE(store().has_key("gun1"));
        EXPECT_EQ(text("price"), "1000");
        EXPECT_FALSE(next_usable());
        EXPECT_TRUE(on("nocash"));
        ASSERT_TRUE(click("nocash_close"));
        EXPECT_FALSE(on("nocash"));
    }
}

INSTANTIATE_TEST_SUITE_P(Cash, Purchase,
                         ::testing::Values(PurchaseCase{"exactly_the_price", 1000, true},
                                           PurchaseCase{"one_short", 999, false},
                                           PurchaseCase{"plenty", 5000, true},
                                           PurchaseCase{"none", 0, false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(WeaponShop, BuyingAnOwnedWeaponAgainDoesNothing) {
    store().set_int("Total_Cash", 5000);
    store().set_int("gun1", 1);
    open_shop();
    step_to(1);
    EXPECT_TRUE(next_usable());
    ASSERT_TRUE(click("buy"));
    EXPECT_EQ(store().get_int("Total_Cash"), 5000);
    EXPECT_FALSE(log->contains("bought weapon"));
}

TEST_F(WeaponShop, DamagedStoreValuesReadAsNothing) {
    store().set_string("Total_Cash", "a fortune");
    store().set_string("gun2", "yes");
    open_shop();
    EXPECT_EQ(text("cash"), "0");
    step_to(2);
    EXPECT_EQ(text("price"), "2500");
    EXPECT_FALSE(next_usable());
    ASSERT_TRUE(click("buy"));
    EXPECT_TRUE(on("nocash"));
    EXPECT_EQ(store().get_string("gun2"), "yes");
}

TEST_F(WeaponShop, NextOpensTheMissionAndBackTheLevelMenu) {
    open_shop();
    ASSERT_TRUE(click("nextBtn"));
    world.tick();
    EXPECT_EQ(world.active_scene_name(), "Gameplay");

    open_shop();
    ASSERT_TRUE(click("back"));
    world.tick();
    EXPECT_EQ(world.active_scene_name(), "Level Menu");
    EXPECT_EQ(world.active_scene_index(), 1);
}

TEST_F(WeaponShop, UnknownButtonNamesDoNothing) {
    open_shop();
    for (std::string name : {"Left", "RIGHT", "", "next ", "Back"}) shop()->on_button_click(name);
    world.tick();
    EXPECT_EQ(shop()->gun_index, 0);
    EXPECT_EQ(guns_shown(), std::vector<int>{0});
    EXPECT_EQ(world.active_scene_name(), "Gun_Selection");
}

TEST_F(WeaponShop, ShopWithoutWeaponsOnlyLogs) {
    open("Gun_Selection");
    shop()->guns.clear();
    world.tick();
    shop()->on_button_click("left");
    shop()->on_button_click("right");
    shop()->buy_weapon();
    EXPECT_TRUE(log->contains("weapon shop: no weapons"));
}

// The mission hands over what the shop sold: weapon 2 bought, then the mission starts.
TEST_F(WeaponShop, BoughtWeaponIsOwnedAtMissionStart) {
    store().set_int("Total_Cash", 3000);
    store().set_string("gun1", "damaged");
    open_shop();
    step_to(2);
    ASSERT_TRUE(click("buy"));
    ASSERT_TRUE(click("nextBtn"));
    world.tick();
    ASSERT_EQ(world.active_scene_name(), "Gameplay");
    auto owned = [&](int k) { return comp<shooter::Weapon>("weapon" + std::to_string(k))->owned; };
    EXPECT_TRUE(owned(0)) << "the scene's own setting stays";
    EXPECT_FALSE(owned(1));
    EXPECT_FALSE(owned(2)) << "handed over when the mission first runs, not at load";
    world.tick();
    EXPECT_TRUE(owned(0));
    EXPECT_FALSE(owned(1));
    EXPECT_TRUE(owned(2));
}

TEST_F(WeaponShop, MissingWeaponEntriesAreSkipped) {
    store().set_int("gun1", 1);
    open("Gameplay");
    auto* unlock = comp<game::WeaponUnlocker>("unlock");
    unlock->weapons[0] = nullptr;
    world.tick();
    EXPECT_TRUE(comp<shooter::Weapon>("weapon1")->owned);
}

}  // namespace
}  // namespace menustest
