/*
 * Makes the baseline's objects, owned through their base type; a count of zero or less gives an
 * empty vector.
 */
#include "bench/engine/plain_loop.hpp"

namespace plain {

namespace {
struct Mover : Base {
    float speed = 1;
    float acc = 0;
    void update() override { acc += speed; }
};
}  // namespace

std::vector<std::unique_ptr<Base>> make_movers(int n) {
    std::vector<std::unique_ptr<Base>> v;
    for (int i = 0; i < n; ++i) v.push_back(std::make_unique<Mover>());
    return v;
}

}  // namespace plain
