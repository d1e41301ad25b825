#include "platform/engine/component.hpp"

#include <mutex>
#include <new>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/engine/game_object.hpp"
#include "platform/engine/type_registry.hpp"
#include "platform/engine/world.hpp"

namespace engine {

// Under AddressSanitizer the pool steps aside, so a stale component pointer is reported as a
// use after free instead of silently reading whichever component reused the block.
#if defined(__SANITIZE_ADDRESS__)
#define ADGAME_COMPONENT_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ADGAME_COMPONENT_POOL 0
#endif
#endif
#ifndef ADGAME_COMPONENT_POOL
#define ADGAME_COMPONENT_POOL 1
#endif

#if ADGAME_COMPONENT_POOL
namespace {

// Segregated free lists in 16-byte size classes, carved from 64 KiB chunks. Freed blocks are
// reused by the next component of the same class; memory stays with the pool.
class ComponentPool {
  public:
    static constexpr std::size_t kGranule = 16;
    static constexpr std::size_t kMaxPooled = 1024;
    static constexpr std::size_t kChunk = 64 * 1024;

    void* allocate(std::size_t size) {
        if (size > kMaxPooled) return ::operator new(size);
        std::size_t cls = (size + kGranule - 1) / kGranule;
        std::lock_guard lock(mutex_);
        Class& c = classes_[cls];
        if (c.free) {
            Free* f = c.free;
            c.free = f->next;
            return f;
        }
        std::size_t bytes = cls * kGranule;
        if (c.remaining < bytes) {
            chunks_.push_back(static_cast<char*>(::operator new(kChunk)));
            c.cursor = chunks_.back();
            c.remaining = kChunk;
        }
        void* p = c.cursor;
        c.cursor += bytes;
        c.remaining -= bytes;
        return p;
    }

    void release(void* p, std::size_t size) noexcept {
        if (!p) return;
        if (size > kMaxPooled) {
            ::operator delete(p);
            return;
        }
        std::size_t cls = (size + kGranule - 1) / kGranule;
        std::lock_guard lock(mutex_);
        Free* f = static_cast<Free*>(p);
        f->next = classes_[cls].free;
        classes_[cls].free = f;
    }

  private:
    struct Free {
        Free* next;
    };
    struct Class {
        Free* free = nullptr;
        char* cursor = nullptr;
        std::size_t remaining = 0;
    };
    std::mutex mutex_;
    Class classes_[kMaxPooled / kGranule + 1];
    std::vector<char*> chunks_;
};

ComponentPool& pool() {
    static ComponentPool* p = new ComponentPool;  // never destroyed: components may outlive statics
    return *p;
}

}  // namespace

void* Component::operator new(std::size_t size) {
    return pool().allocate(size);
}
void Component::operator delete(void* p, std::size_t size) noexcept {
    pool().release(p, size);
}
#else
void* Component::operator new(std::size_t size) {
    return ::operator new(size);
}
void Component::operator delete(void* p, std::size_t) noexcept {
    ::operator delete(p);
}
#endif

namespace {
std::unordered_map<const Component*, std::shared_ptr<int>>& lifetime_tokens() {
    static auto* tokens = new std::unordered_map<const Component*, std::shared_ptr<int>>;
    return *tokens;
}
}  // namespace

Component::~Component() {
    release_lifetime_token();
}

std::weak_ptr<int> Component::lifetime_token() const {
    if (destroying_) return {};
    auto& token = lifetime_tokens()[this];
    if (!token) token = std::make_shared<int>(0);
    watched_ = true;
    return token;
}

void Component::release_lifetime_token() {
    if (!watched_) return;
    lifetime_tokens().erase(this);
    watched_ = false;
}

Transform& Component::transform() const {
    return object_->transform();
}
World& Component::world() const {
    return object_->world();
}

std::string_view Component::type_name() const {
    if (type_) return type_->name;
    return typeid(*this).name();
}

void Component::set_enabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (!object_ || !object_->lifecycle_started_ || destroying_) return;
    if (on && object_->active_in_hierarchy()) object_->world().activate_component(this);
    if (!on) object_->world().deactivate_component(this, false);
}

RoutineHandle Component::start_coroutine(Routine routine) {
    return world().scheduler().start(std::move(routine), this);
}

RoutineHandle Component::start_coroutine(std::string_view name) {
    if (!type_) return {};
    auto it = type_->routines.find(std::string(name));
    if (it == type_->routines.end()) return {};
    return world().scheduler().start(it->second(*this, nullptr), this, std::string(name));
}

RoutineHandle Component::start_coroutine(std::string_view name, const std::string& argument) {
    if (!type_) return {};
    auto it = type_->routines.find(std::string(name));
    if (it == type_->routines.end()) return {};
    return world().scheduler().start(it->second(*this, &argument), this, std::string(name));
}

void Component::stop_coroutine(RoutineHandle h) {
    world().scheduler().stop(h);
}
void Component::stop_coroutine(std::string_view name) {
    world().scheduler().stop_named(this, name);
}
void Component::stop_all_coroutines() {
    world().scheduler().stop_owned_by(this);
}

bool Component::invoke(std::string_view method, double delay) {
    if (!type_) return false;
    auto it = type_->methods.find(std::string(method));
    if (it == type_->methods.end()) return false;
    auto fn = it->second;
    world().scheduler().invoke(this, std::string(method), delay,
                               [this, fn] { fn(*this, nullptr); });
    return true;
}

void Component::cancel_invoke(std::string_view method) {
    world().scheduler().cancel_invoke(this, method);
}

bool Component::is_invoking(std::string_view method) const {
    return world().scheduler().is_invoking(this, method);
}

bool Component::call_method(std::string_view method, const std::string* argument) {
    if (!type_) return false;
    auto it = type_->methods.find(std::string(method));
    if (it == type_->methods.end()) return false;
    it->second(*this, argument);
    return true;
}

}  // namespace engine
