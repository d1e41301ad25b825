#pragma once
// The press rule of buttons: a pointer that goes down on a button and comes up on the same
// button clicks it; coming up anywhere else, or the button leaving the screen meanwhile, clicks
// nothing. One pointer holds a press at a time, so a second finger cannot steal it.

#include "platform/ui/layout.hpp"

namespace engine {
class GameObject;
}

namespace ui {

class Button;

class PressTracker {
  public:
    // A pointer went down at (x, y); true when it landed on a button (which now shows pressed).
    bool down(const Layout& layout, long long pointer, float x, float y);
    // A pointer came up at (x, y): clicks the pressed button when it is still under the point.
    // True when the pointer was the one holding the press.
    bool up(const Layout& layout, long long pointer, float x, float y);
    // Drops a press whose button the latest layout no longer holds (a scene change frees it).
    void forget_missing(const Layout& layout);
    // Drops the press in progress, if any: its pointer's coming up clicks nothing (something
    // came over the button, a full-screen ad for one).
    void cancel() {
        pointer_ = -1;
        object_ = nullptr;
    }

    // The button shown pressed, or null.
    const Button* pressed() const;

  private:
    long long pointer_ = -1;
    engine::GameObject* object_ = nullptr;
};

}  // namespace ui
