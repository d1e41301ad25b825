#include "platform/engine/weak.hpp"

namespace engine {

std::uint32_t Lifetimes::acquire() {
    if (!generations_) {
        generations_ = new std::vector<std::uint32_t>(1, 1);  // slot 0 never matches a ref
        free_ = new std::vector<std::uint32_t>;
    }
    if (!free_->empty()) {
        const std::uint32_t slot = free_->back();
        free_->pop_back();
        return slot;
    }
    generations_->push_back(0);
    return static_cast<std::uint32_t>(generations_->size() - 1);
}

void Lifetimes::expire(std::uint32_t slot) noexcept {
    if (slot == 0) return;
    ++(*generations_)[slot];
    free_->push_back(slot);  // the table only grows while more targets are watched at once
}

}  // namespace engine
