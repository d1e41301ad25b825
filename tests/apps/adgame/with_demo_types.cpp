// Registers the demo types before the runner's main: the runner's tests drive the runner on
// a few spinners and a button instead of the whole game.

#include "game/demo/demo.hpp"

namespace {

const bool kRegistered = (demo::register_demo_types(), true);

}  // namespace
