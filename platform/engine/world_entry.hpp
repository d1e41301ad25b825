#pragma once
// Which world is running on this thread: a frame, a build or a component call enters its world
// for its duration, so class-wide accessors of run state find the right one even while several
// worlds are alive (tests run two at once).

namespace engine {

class World;

namespace detail {

World*& entered_world();

struct Entered {
    World* previous;
    explicit Entered(World* w) : previous(entered_world()) { entered_world() = w; }
    ~Entered() { entered_world() = previous; }
    Entered(const Entered&) = delete;
    Entered& operator=(const Entered&) = delete;
};

}  // namespace detail
}  // namespace engine
