#pragma once
// The simplest code doing the frame loop's work: a plain vector of objects with a virtual call.
// The loop lives in its own translation unit, apart from the concrete class, just as the
// engine's frame loop is compiled apart from the components it calls; otherwise the compiler
// turns the "virtual" call into an inlined direct one and the baseline stops being a virtual
// call at all.

#include <memory>
#include <vector>

namespace plain {

struct Base {
    virtual ~Base() = default;
    virtual void update() = 0;
};

std::vector<std::unique_ptr<Base>> make_movers(int n);
void update_all(std::vector<std::unique_ptr<Base>>& objects);

}  // namespace plain
