#pragma once
// The mission's controls on a desktop keyboard and mouse and on a game controller, by the
// button and axis names InputControl reads.

#include "platform/input/bindings.hpp"

namespace game {

const input::Bindings& player_bindings();

}  // namespace game
