/*
 * Runs one mission from scene start to outcome. The start step signals two kit services, then uses
 * the stored LevelIndex to activate a level root and move the player to the marker of the same
 * number. Success goes from newscene through the delayed levelcomp routine to levelcomplete, while
 * the kit's failures arrive at levelfail through the link that awake registers with. The outcome,
 * pause and objective paths share the world's time scale: they halt the game by setting it to 0,
 * and menugame or close_objective puts it back to 1.
 */
#include "game/mission/game_manager.hpp"

#include "ads/mediation/adscaller.hpp"
#include "game/mission/level_content.hpp"
#include "platform/device/device.hpp"
#include "platform/device/log.hpp"
#include "platform/device/settings_store.hpp"
#include "platform/engine/weak.hpp"
#include "platform/engine/world.hpp"
#include "platform/input/controls.hpp"
#include "platform/shooter/kit_world.hpp"

namespace game {

namespace {

void show(engine::GameObject* o, bool on) {
    if (o) o->set_active(on);
}

// The entry for a level number, or null when the array has none (0 is not a level).
engine::GameObject* entry(const std::vector<engine::GameObject*>& list, int level) {
    // The lower bound is tested before the cast, since a negative number cast to size_t would
    // become a huge index. With 21 entries, levels 1 to 20 can be reached and 21 gives null. A
    // slot in range may itself hold null, and callers handle both cases alike.
    if (level < 1 || static_cast<std::size_t>(level) >= list.size()) return nullptr;
    return list[static_cast<std::size_t>(level)];
}

}  // namespace

// The strings are the registered names, and several differ from the members they stand for.
// Renaming a member leaves them valid, but changing a string breaks whatever refers to it by name.
void GameManager::describe(engine::Describer<GameManager>& d) {
    d.field("Levels", &GameManager::level_roots)
        .field("currentpositions", &GameManager::start_markers)
        .field("Player", &GameManager::player_object)
        .field("touchrig", &GameManager::touchrig)
        .field("minimap", &GameManager::minimap)
        .field("ammo", &GameManager::ammo)
        .field("health", &GameManager::health)
        .field("levevcompletee", &GameManager::level_complete_panel)
        .field("levelfaile", &GameManager::level_failed_panel)
        .field("pausepanel", &GameManager::pausepanel)
        .field("ObjMenu", &GameManager::objective_panel)
        .field("objtext", &GameManager::objtext)
        .field("failreason", &GameManager::failreason)
        .field("CompleteFlag", &GameManager::level_completed);
    d.method("levelcomplete", &GameManager::levelcomplete)
        .method("levelfail", &GameManager::levelfail)
        .method("newscene", &GameManager::newscene)
        .method("menugame", &GameManager::menugame)
        .method("Okkobj", &GameManager::close_objective);
    d.routine("levelcomp", &GameManager::levelcomp)
        .routine("setobjective", &GameManager::type_objective);
}

void GameManager::awake() {
    if (instance.in(world())) return;
    instance = this;
    // Only the registered manager hears the kit's failures, so they reach the same one that
    // the completion reporters reach.
    world().service<shooter::MissionLink>().set_receiver(this);
}

void GameManager::on_destroy() {
    // The null check covers a world that no longer has the link. Both calls pass this, because a
    // manager that awake turned away also ends up here.
    if (auto* link = world().find_service<shooter::MissionLink>()) link->clear_receiver(this);
    instance.withdraw(this);
}

device::SettingsStore* GameManager::settings() {
    if (!world().has_device()) return nullptr;
    return &world().device().settings();
}

void GameManager::show_touch_controls(bool on) {
    show(touchrig, on && world().service<input::Controls>().touch_screen());
}

void GameManager::start() {
    // Passing the rig's own state keeps a rig that the scene left off switched off; one left on
    // stays on only with a touch screen.
    show_touch_controls(touchrig && touchrig->active_self());
    world().service<shooter::KitWorld>().start_mission();
    world().service<shooter::MissionLink>().start_mission();
    // Comes last, so both services have started the mission before activation builds the level's
    // content.
    place_level();
}

void GameManager::place_level() {
    auto* store = settings();
    if (!store) {
        device::log("GameManager: no device settings; no level switched on");
        return;
    }
    // A reference into the per-world value, so the assignment below also publishes the number that
    // the outcome methods log later.
    int& level_index = level_number.in(world());
    level_index = store->get_int("LevelIndex");
    if (auto* level = entry(level_roots, level_index)) {
        level->set_active(true);
        // Its content is built as it is switched on; a level left empty would play forever.
        auto* content = level->get_component<LevelContent>();
        // A root without a LevelContent component is accepted as it is. Content that was not built
        // ends the mission here, before the player is moved.
        if (content && !content->built()) {
            level_not_loaded();
            return;
        }
    } else {
        device::log("GameManager: no level content for LevelIndex " + std::to_string(level_index) +
                    "; nothing switched on");
    }
    const int start_level = store->get_int("LevelIndex");
    auto* marker = entry(start_markers, start_level);
    if (!marker) {
        device::log("GameManager: no start marker for LevelIndex " + std::to_string(start_level) +
                    "; the player stays where the scene put it");
        return;
    }
    if (!player_object) {
        device::log("GameManager: no Player rig to place");
        return;
    }
    player_object->transform().set_position(marker->transform().position());
    player_object->transform().set_rotation(marker->transform().rotation());
}

void GameManager::levelcomplete() {
    // Tested before the panel is shown, because afterwards active_self would already be true and
    // the sound would be skipped. A second call with the panel still open is therefore silent.
    if (!level_complete_panel || !level_complete_panel->active_self())
        if (world().has_device()) world().device().audio().play_over_pause("level_complete");
    show(level_complete_panel, true);
    show_touch_controls(false);
    show(minimap, false);
    show(ammo, false);
    show(health, false);
    world().set_time_scale(0);

    auto* store = settings();
    // Without settings the panel and the halt still take effect, but nothing is paid or unlocked.
    if (!store) return;
    // The flag keeps a repeated call from paying again: a balance of 1200 becomes 1700 on the
    // first call and stays there on the second.
    if (!level_completed) {
        store->set_int("Total_Cash", store->get_int("Total_Cash") + kLevelReward);
        level_completed = true;
        device::log("level " + std::to_string(level_number.in(world())) + " complete");
    }
    const int level = store->get_int("LevelIndex");
    const int max_played = store->get_int("MaxPlayed");
    // Only finishing the furthest level moves the mark. With MaxPlayed at 4, completing level 4
    // stores 5; a repeated call then compares 4 with 5 and changes nothing, as does replaying
    // level 2.
    if (level == max_played && level < kLastLevel) store->set_int("MaxPlayed", max_played + 1);
}

void GameManager::levelfail() {
    if (failreason) {
        const std::string& why = world().service<shooter::MissionLink>().failure_reason();
        failreason->text = why.empty() ? "The mission was lost" : why;
    }
    show(level_failed_panel, true);
    show_touch_controls(false);
    world().set_time_scale(0);
    if (world().has_device()) {
        world().device().audio().set_paused(true);  // the fight goes quiet; the sting is heard
        world().device().audio().play_over_pause("level_failed");
    }
    device::log("level " + std::to_string(level_number.in(world())) + " failed");
    if (auto* ads = ads::Adscaller::instance.in(world())) ads->on_level_end();
}

void GameManager::level_not_loaded() {
    const int level = level_number.in(world());
    // The failed panel carries the way back to the menu; its heading says what happened
    // instead of blaming the player.
    show(level_failed_panel, true);
    show(touchrig, false);
    show(minimap, false);
    show(ammo, false);
    show(health, false);
    world().set_time_scale(0);
    if (world().has_device()) world().device().audio().set_paused(true);
    // Stays null if the panel, its Heading or the text component is missing; the log line then
    // records that the screen could not explain itself.
    ui::Text* heading = nullptr;
    if (level_failed_panel)
        if (auto* o = level_failed_panel->find_descendant("Heading"))
            heading = o->get_component<ui::Text>();
    if (heading) heading->text = kLevelNotLoadedText;
    device::log("level " + std::to_string(level) + " could not be loaded; the mission ends here" +
                (heading ? "" : " (the failed panel has no Heading to say so)"));
}

engine::Routine GameManager::levelcomp() {
    // The delay runs in scaled time, so pausing one second in leaves two seconds to wait after
    // Resume.
    co_await engine::wait_seconds(kCompletionDelay);
    levelcomplete();
}

void GameManager::newscene() {
    // Started by name, so the string must match the routine registered in describe.
    start_coroutine("levelcomp");
}

// The branch is picked by exact text, and an unknown text does nothing. Branches that leave the
// scene also reset the time scale and audio, because the panels may have been opened with the game
// halted.
void GameManager::menugame(const std::string& btn) {
    auto audio_paused = [this](bool paused) {
        if (world().has_device()) world().device().audio().set_paused(paused);
    };
    if (btn == "Menu") {
        world().load_scene(0);
        world().set_time_scale(1);
        audio_paused(false);
        if (auto* ads = ads::Adscaller::instance.in(world())) ads->on_level_end();
    } else if (btn == "Next") {
        world().set_time_scale(1);
        audio_paused(false);
        // Kept per world rather than in this component, so the level menu can still read it once
        // this scene is gone.
        next.in(world()) = true;
        world().load_scene(1);
        if (auto* ads = ads::Adscaller::instance.in(world())) ads->on_level_end();
    } else if (btn == "Pause") {
        world().set_time_scale(0);
        show(pausepanel, true);
        show_touch_controls(false);
        show(minimap, false);
        audio_paused(true);
        show(ammo, false);
        show(health, false);
        if (auto* ads = ads::Adscaller::instance.in(world())) ads->on_pause();
    } else if (btn == "Restart") {
        // LevelIndex is not touched here, so the reloaded scene's start picks the same level
        // again.
        world().load_scene(world().active_scene_name());
        world().set_time_scale(1);
        audio_paused(false);
        show_touch_controls(true);
        show(ammo, true);
        show(health, true);
    } else if (btn == "Resume") {
        world().set_time_scale(1);
        show(pausepanel, false);
        show_touch_controls(true);
        audio_paused(false);
        show(ammo, true);
        show(health, true);
        show(minimap, true);
    } else if (btn == "Ok") {
        device::log("press");
        show(objective_panel, false);
    }
}

void GameManager::close_objective() {
    // Undoes the halt made by type_objective. That routine sets the scale once, before its loop,
    // so closing the panel during typing is not overridden by later characters.
    world().set_time_scale(1);
    show(objective_panel, false);
}

// The text is taken by value because the routine outlives the call and needs its own copy across
// the waits.
engine::Routine GameManager::type_objective(std::string str) {
    // The label may go away while the text is still being typed; the sequence then only
    // keeps the game halted.
    engine::Weak<ui::Text> label = objtext;
    if (!label) device::log("GameManager: setobjective has no objtext to type into");
    // Room for the whole line up front: the frames it is typed over allocate nothing.
    if (auto* t = label.get()) {
        t->text.clear();
        t->text.reserve(str.size());
    }
    world().set_time_scale(0);
    for (char ch : str) {
        if (auto* t = label.get()) t->text.push_back(ch);
        // Real time is needed: at scale 0 a scaled wait would not end. A 20-character objective
        // takes about 2 seconds, and the game stays halted afterwards until the scale is restored
        // elsewhere.
        co_await engine::wait_real_seconds(kTypingInterval);
    }
}

}  // namespace game
