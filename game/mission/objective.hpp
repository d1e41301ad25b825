#pragma once
// The objective of a level, shown when the level starts: it opens the mission manager's
// objective panel and has the manager type the text into it (the game stays halted until the
// player presses OK). It waits for its first update, so the level's other components have
// all started: the movers and the actor set the game running when they start.

#include <string>

#include "platform/engine/component.hpp"
#include "platform/engine/type_registry.hpp"

namespace game {

class LevelObjective : public engine::Component {
  public:
    std::string text;
    std::string short_text;  // kept on the HUD once the panel is closed

    static void describe(engine::Describer<LevelObjective>& d);
    void update() override;
    // The objective panel has been opened with it.
    bool shown() const { return shown_; }

  private:
    bool shown_ = false;
};

}  // namespace game
