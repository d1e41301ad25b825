/*
 * Runs one baseline frame, updating objects in vector order; none may be null.
 */
#include "bench/engine/plain_loop.hpp"

namespace plain {

void update_all(std::vector<std::unique_ptr<Base>>& objects) {
    for (auto& o : objects) o->update();
}

}  // namespace plain
