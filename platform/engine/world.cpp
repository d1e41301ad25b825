/*
 * Drives a world's frames, calls component handlers in order, and loads and unloads scenes. tick()
 * advances time, runs hooks, pending starts, updates and sequences, then hands over to
 * end_of_frame(), which applies queued destroys and scene requests and frees dead objects.
 * Handlers may create, disable or destroy things while the start, update and late lists are being
 * walked, so those lists take null holes or appended entries instead of erasures, and the gaps are
 * cleared between passes. A component stores its own index in these lists, with UINT32_MAX meaning
 * it is in none.
 */
#include "platform/engine/world.hpp"

#include <algorithm>
#include <atomic>
#include <unordered_set>

#include "platform/device/device.hpp"
#include "platform/device/log.hpp"
#include "platform/engine/world_entry.hpp"

namespace engine {

namespace {
// Live worlds of this thread, newest last; the newest one is current unless one is entered.
thread_local std::vector<World*> g_worlds;
using detail::Entered;
// Scene handles given to loaded scenes start at 1, so none collides with this one. active_handle_
// holding this value means that no loaded scene is active.
constexpr int kKeepAliveHandle = 0;
const std::string kKeepAliveName = "DontDestroyOnLoad";
// active_scene_name() returns a reference, so its fallback has to outlive the call.
const std::string kNoScene;
}  // namespace

namespace detail {
// Handed out by reference so that the caller can both read and set the thread's pointer.
World*& entered_world() {
    thread_local World* entered = nullptr;
    return entered;
}

// Slots count up from 0 and are shared by all worlds and threads, hence the atomic. kNotListed
// marks a component without a live list, so reaching it aborts rather than giving a type that mark
// as its slot.
std::uint8_t next_live_slot() {
    static std::atomic<std::uint8_t> next{0};
    const std::uint8_t slot = next++;
    if (slot == kNotListed) {
        device::log("engine: too many listed component types");
        std::abort();
    }
    return slot;
}
}  // namespace detail

// Numbers are per type across the process, not per world. A world that first uses slot 5 grows its
// table to 6 entries and leaves the unused ones null.
std::size_t World::next_service_slot() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

World* World::current() {
    if (World* w = detail::entered_world()) return w;
    return g_worlds.empty() ? nullptr : g_worlds.back();
}

World& World::require_current() {
    World* w = current();
    if (!w) {
        device::log("engine: run state asked for with no world alive");
        std::abort();
    }
    return *w;
}

World::World(WorldConfig config)
    : clock_(config.clock ? std::move(config.clock) : std::make_unique<VirtualClock>()),
      device_(config.device),
      content_(std::move(config.content_dir)) {
    // The scheduler receives pointers into time_, so it reads the values tick() has just advanced.
    // They stay valid because a World cannot be copied or assigned.
    scheduler_.bind_clock(&time_.time, &time_.unscaled_time, &time_.frame_count);
    // The keep-alive scene must stay at index 0: scene searches begin at index 1, and a single
    // load cuts the list back to one entry.
    scenes_.push_back({kKeepAliveName, -1, kKeepAliveHandle});
    // Room for the destroys and starts of a busy frame, so a fight does not grow them.
    destroy_queue_.reserve(64);
    component_destroy_queue_.reserve(64);
    destroying_objects_.reserve(64);
    destroying_components_.reserve(64);
    start_queue_.reserve(256);
    g_worlds.push_back(this);
    // Fetch results reach their waiting sequences on the frame loop, before the updates.
    if (device_) add_frame_hook(FramePhase::Early, [](World& w) { w.device_->poll(); });
}

World::~World() {
    Entered entered(this);
    // Objects first, with their on_disable/on_destroy, while the services they talk to still
    // exist; then the services, newest first.
    std::vector<GameObject*> roots;
    // Roots are collected first because on_disable and on_destroy may create objects, which would
    // grow objects_ during the walk.
    for (auto& o : objects_)
        if (!o->destroyed_ && !o->parent_) roots.push_back(o.get());
    for (auto* r : roots) destroy_now(r);
    scheduler_.stop_all();
    objects_.clear();
    // The list is read afresh each round, so a service created by another one's destructor is torn
    // down as well.
    while (!service_order_.empty()) {
        auto s = service_order_.back();
        service_order_.pop_back();
        // The slot and the map entry go before the service itself, so lookups made during its
        // destructor do not return a half-destroyed object.
        if (s->slot < service_slots_.size()) service_slots_[s->slot] = nullptr;
        for (auto it = services_.begin(); it != services_.end(); ++it)
            if (it->second == s) {
                services_.erase(it);
                break;
            }
        s.reset();
    }
    services_.clear();
    service_slots_.clear();
    g_worlds.erase(std::remove(g_worlds.begin(), g_worlds.end(), this), g_worlds.end());
}

device::Device& World::device() {
    if (!device_) {
        device::log("engine: no device services attached to this world");
        std::abort();
    }
    return *device_;
}

void World::fail(std::string message) {
    last_error_ = std::move(message);
    device::log(last_error_);
}

// ---- frame loop -----------------------------------------------------------------------------

void World::tick() {
    Entered entered(this);
    in_frame_ = true;
    double real = clock_->tick();
    // A clock that steps backwards counts as a frame of zero length, so time never decreases.
    if (real < 0) real = 0;
    ++time_.frame_count;
    time_.unscaled_delta_time = real;
    time_.unscaled_time += real;
    // Only scaled time is capped. With the default cap of 1/3 s and a time scale of 0.5, a 2 s
    // stall adds 2 s to unscaled_time but about 0.167 s to time.
    double dt = std::min(real, time_.maximum_delta_time) * time_.time_scale;
    time_.delta_time = dt;
    time_.time += dt;
    // The first frame seeds the average; later ones move it a fifth of the way to dt. From 0.010,
    // a frame of 0.020 gives 0.012.
    time_.smooth_delta_time = time_.frame_count == 1
                                  ? dt
                                  : time_.smooth_delta_time + (dt - time_.smooth_delta_time) * 0.2;

    run_hooks(FramePhase::Early);
    run_hooks(FramePhase::Physics);
    run_starts();

    // Prefetching a few components ahead hides most of the latency of touching each one.
    constexpr std::size_t kAhead = 16;
    // The count is fixed before the loop, so a component added by an update waits for the next
    // frame. Entries are read by index because an append may move the storage, and one removed
    // meanwhile reads as null.
    const std::size_t n = update_list_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kAhead < n) __builtin_prefetch(update_list_[i + kAhead]);
        if (Component* c = update_list_[i]) c->update();
    }

    scheduler_.step();
    run_hooks(FramePhase::Late);

    // Counted only now, so a started component re-enabled during the updates or sequences still
    // gets its late_update this frame.
    const std::size_t m = late_list_.size();
    for (std::size_t i = 0; i < m; ++i) {
        if (i + kAhead < m) __builtin_prefetch(late_list_[i + kAhead]);
        if (Component* c = late_list_[i]) c->late_update();
    }

    run_hooks(FramePhase::End);
    in_frame_ = false;
    end_of_frame();
    // Comes after the destroys and scene changes, so whatever their handlers write is included in
    // this frame's end.
    if (device_) device_->end_frame();
}

void World::run_frames(std::uint64_t n) {
    for (std::uint64_t i = 0; i < n; ++i) tick();
}

// The small tolerance absorbs rounding in the summed frame times, which could otherwise cost one
// extra frame. The clock has to advance, or the target is not reached.
void World::run_for(double real_seconds) {
    const double target = time_.unscaled_time + real_seconds;
    while (time_.unscaled_time + 1e-9 < target) tick();
}

// Requested destroys go first, so a scene load does not meet objects already given up. The second
// pass takes destroys queued by handlers that ran during the scene changes. Memory is released
// after both, because the queues hold raw pointers whose flags are still read.
void World::end_of_frame() {
    apply_destroys();
    apply_scene_requests();
    apply_destroys();
    compact_objects();
    // One counter covers both lists. Closing holes shifts indices, so it waits until no update
    // loop is running.
    if (update_holes_ > 0) {
        close_holes(update_list_, &Component::queue_slot_);
        close_holes(late_list_, &Component::late_slot_);
        update_holes_ = 0;
    }
}

// Removed components leave null holes in the per-frame lists; closing them keeps the order
// and tells each component its new place.
void World::close_holes(std::vector<Component*>& list, std::uint32_t Component::*slot) {
    // The write index never passes the read position, so the list is compacted in place. [A, null,
    // B, null, C] becomes [A, B, C] with slots 0, 1 and 2.
    std::size_t w = 0;
    for (Component* c : list) {
        if (!c) continue;
        c->*slot = static_cast<std::uint32_t>(w);
        list[w++] = c;
    }
    list.resize(w);
}

void World::flush() {
    Entered entered(this);
    if (in_frame_) return;
    end_of_frame();
}

// A hook added while its own phase runs is first called the next time that phase comes round. An
// empty function still gets an id, and its entry is dropped at the next sweep.
int World::add_frame_hook(FramePhase phase, std::function<void(World&)> fn) {
    int id = next_hook_id_++;
    hooks_.push_back(
        {id, phase, fn ? std::make_shared<std::function<void(World&)>>(std::move(fn)) : nullptr});
    return id;
}

// Only the function is released here; the entry stays so that a run_hooks() loop in progress keeps
// its indices. Unknown ids are ignored.
void World::remove_frame_hook(int id) {
    for (auto& h : hooks_)
        if (h.id == id) h.fn.reset();
}

void World::run_hooks(FramePhase phase) {
    const std::size_t n = hooks_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (hooks_[i].phase != phase || !hooks_[i].fn) continue;
        auto fn = hooks_[i].fn;  // a hook may add or remove hooks
        (*fn)(*this);
    }
    // Removed entries are swept after the loop, when no index into the list is in use.
    hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), [](const Hook& h) { return !h.fn; }),
                 hooks_.end());
}

void World::run_starts() {
    // Index loop: a start may create objects whose components start in this same pass.
    for (std::size_t i = 0; i < start_queue_.size(); ++i) {
        Component* c = start_queue_[i];
        if (!c || c->started_) continue;
        // The slot is released before start() because once started_ is set the same field means a
        // place in update_list_. A component disabled while waiting is dropped here and queued
        // again when it is next enabled.
        c->queue_slot_ = UINT32_MAX;
        if (!c->live_) continue;
        c->started_ = true;
        c->start();
        // start() may have disabled or destroyed its own component. If it was disabled and enabled
        // again, it is already listed and add_to_update() does not add it twice.
        if (c->live_) add_to_update(c);
    }
    start_queue_.clear();
}

// ---- component lifecycle --------------------------------------------------------------------

void World::activate_component(Component* c) {
    Entered entered(this);
    GameObject* o = c->object_;
    if (c->destroying_ || !o->active_hierarchy_) return;
    // awake runs once, even for a component that is disabled, as long as its object is active. The
    // flag is set first so that a nested activation does not repeat the call.
    if (!c->awoken_) {
        c->awoken_ = true;
        c->awake();
    }
    // Checked again because awake may have disabled or destroyed the component, deactivated its
    // object, or already made it live through a nested call.
    if (c->destroying_ || !c->enabled_ || c->live_ || !o->active_hierarchy_) return;
    // Marked live and listed before on_enable, so the handler can find its own component and a
    // disable from within it is undone properly.
    c->live_ = true;
    if (c->live_slot_ != kNotListed) list_live(c);
    c->on_enable();
    if (!c->live_) return;
    if (!c->started_) {
        // A slot still held means the component was disabled and enabled again before its start
        // ran; its old entry is reused.
        if (c->queue_slot_ == UINT32_MAX) {
            c->queue_slot_ = static_cast<std::uint32_t>(start_queue_.size());
            start_queue_.push_back(c);
        }
    } else {
        add_to_update(c);
    }
}

// The UINT32_MAX checks make repeated calls harmless. Call this only once started_ is set, since
// before that queue_slot_ refers to start_queue_.
void World::add_to_update(Component* c) {
    if (c->wants_update_ && c->queue_slot_ == UINT32_MAX) {
        c->queue_slot_ = static_cast<std::uint32_t>(update_list_.size());
        update_list_.push_back(c);
    }
    if (c->wants_late_ && c->late_slot_ == UINT32_MAX) {
        c->late_slot_ = static_cast<std::uint32_t>(late_list_.size());
        late_list_.push_back(c);
    }
}

void World::list_live(Component* c) {
    if (c->live_slot_ >= live_lists_.size()) live_lists_.resize(c->live_slot_ + 1u);
    live_lists_[c->live_slot_].push_back(c);
}

void World::unlist_live(Component* c) {
    // From the back: what was enabled last (a muzzle flash, a panel) tends to go first.
    auto& list = live_lists_[c->live_slot_];
    // The test runs before the decrement, so a list of three visits 2, 1, 0 and an empty one
    // visits nothing. Erasing, rather than swapping with the last entry, keeps the order of
    // enabling that live() promises.
    for (std::size_t i = list.size(); i-- > 0;)
        if (list[i] == c) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

bool World::made_before(const Component* a, const Component* b) {
    // std::sort needs a strict ordering, so a component does not come before itself.
    if (a == b) return false;
    const GameObject* oa = a->object_;
    const GameObject* ob = b->object_;
    if (oa != ob) return oa->instance_id_ < ob->instance_id_;
    // On one object the order is that of its component list: whichever of the two is met first was
    // made first.
    for (const auto& c : oa->components_) {
        if (c.get() == a) return true;
        if (c.get() == b) return false;
    }
    return false;
}

void World::remove_from_update(Component* c) {
    // started_ tells which list queue_slot_ points into; without that check a waiting component's
    // slot would clear someone else's entry in update_list_.
    if (c->started_ && c->queue_slot_ != UINT32_MAX) {
        update_list_[c->queue_slot_] = nullptr;
        c->queue_slot_ = UINT32_MAX;
        ++update_holes_;
    }
    if (c->late_slot_ != UINT32_MAX) {
        late_list_[c->late_slot_] = nullptr;
        c->late_slot_ = UINT32_MAX;
        ++update_holes_;
    }
}

void World::unqueue_start(Component* c) {
    // The counterpart of remove_from_update() for components not yet started. run_starts() skips
    // the null left behind.
    if (!c->started_ && c->queue_slot_ != UINT32_MAX) {
        start_queue_[c->queue_slot_] = nullptr;
        c->queue_slot_ = UINT32_MAX;
    }
}

void World::deactivate_component(Component* c, bool object_deactivated) {
    Entered entered(this);
    // Done before the live check because a disabled component may still own sequences. Disabling
    // just the component leaves its sequences running.
    if (object_deactivated) scheduler_.stop_owned_by(c);
    if (!c->live_) return;
    // Cleared before on_disable, so a nested deactivation from the handler returns early.
    c->live_ = false;
    remove_from_update(c);
    if (c->live_slot_ != kNotListed) unlist_live(c);
    c->on_disable();
}

// ---- objects --------------------------------------------------------------------------------

GameObject* World::new_object(std::string name, int scene_handle) {
    auto o = std::make_unique<GameObject>(*this, std::move(name));
    // Ids only rise and objects are appended, so objects_ stays in creation order and agrees with
    // made_before().
    o->instance_id_ = next_instance_id_++;
    o->scene_handle_ = scene_handle;
    GameObject* raw = o.get();
    objects_.push_back(std::move(o));
    return raw;
}

GameObject* World::create_object(std::string name, GameObject* parent) {
    // A child joins its parent's scene; an object without a parent joins the active one.
    GameObject* o = new_object(std::move(name), parent ? parent->scene_handle_ : active_handle_);
    o->lifecycle_started_ = true;
    if (parent) o->set_parent(parent, false);
    return o;
}

void World::destroy(GameObject* object) {
    if (!object || object->destroyed_) return;
    destroy_queue_.push_back(object);
}

void World::destroy(Component* component) {
    if (!component || component->destroying_) return;
    component_destroy_queue_.push_back(component);
}

// Repeats until both queues are empty, since on_destroy may request further destroys. The swap
// lets those requests go into a fresh queue while the current batch is being walked. Within a
// batch, components go before objects.
void World::apply_destroys() {
    // Swapped with kept scratch lists, so both queues keep their storage from frame to frame.
    while (!component_destroy_queue_.empty() || !destroy_queue_.empty()) {
        destroying_components_.clear();
        destroying_components_.swap(component_destroy_queue_);
        for (auto* c : destroying_components_) destroy_component_now(c);
        destroying_objects_.clear();
        destroying_objects_.swap(destroy_queue_);
        // An object may be queued twice, or after its parent; destroying it once covers it.
        for (auto* o : destroying_objects_) destroy_now(o);
    }
    destroying_components_.clear();
    destroying_objects_.clear();
}

void World::destroy_component_now(Component* c) {
    if (c->destroying_) return;
    GameObject* o = c->object_;
    deactivate_component(c, true);
    tear_down(c);
    auto& v = o->components_;
    // The object gives up its pointer to the component here, so c must not be used afterwards.
    v.erase(std::remove_if(v.begin(), v.end(), [c](const auto& p) { return p.get() == c; }),
            v.end());
}

// The last steps of a component, already disabled: on_destroy, then nothing of it may run
// again (sequences, delayed calls, a pending start, the per-frame lists) or be reached.
void World::tear_down(Component* c) {
    // Set before on_destroy, so further destroy requests and activations for this component are
    // ignored. on_destroy is skipped for a component whose awake never ran.
    c->destroying_ = true;
    if (c->awoken_) c->on_destroy();
    // Sequences were already stopped on deactivation; this catches those that on_destroy started.
    scheduler_.stop_owned_by(c);
    scheduler_.cancel_invoke(c, {});
    unqueue_start(c);
    remove_from_update(c);
    // Expires last, so weak references still reach the component during its own on_destroy.
    c->expire_life();
}

void World::destroy_now(GameObject* o) {
    if (o->destroyed_) return;
    // Each child leaves the list as it goes; the index stays on the next one.
    for (std::size_t i = 0; i < o->children_.size();) {
        GameObject* k = o->children_[i];
        if (k->destroyed_) {
            ++i;
            continue;
        }
        destroy_now(k);
    }
    // Two passes: all components of the object are disabled before the first on_destroy, so no
    // handler there meets a sibling that is torn down but still live. Index loops tolerate
    // components added by the handlers.
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
        Component* c = o->components_[i].get();
        deactivate_component(c, true);
    }
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
        Component* c = o->components_[i].get();
        if (!c->destroying_) tear_down(c);
    }
    // Leaving the parent's child list is what lets the parent's own loop above move on to the next
    // child.
    if (o->parent_) {
        auto& sib = o->parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), o), sib.end());
        o->parent_ = nullptr;
    }
    o->children_.clear();
    // The object is only marked here and stays in memory until compact_objects(), so pointers left
    // in the destroy queues can still be checked.
    o->destroyed_ = true;
    o->active_hierarchy_ = false;
    o->expire_life();
    objects_dirty_ = true;
}

void World::compact_objects() {
    // The flag spares frames without destroys a scan of all objects. The removal preserves
    // creation order.
    if (!objects_dirty_) return;
    objects_dirty_ = false;
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                  [](const auto& o) { return o->destroyed_; }),
                   objects_.end());
}

void World::keep_alive(GameObject* object) {
    if (!object) return;
    GameObject* root = object;
    while (root->parent_) root = root->parent_;
    // The whole tree moves, because single loads destroy by root and a child cannot outlive its
    // root.
    root->set_scene_recursive(kKeepAliveHandle);
}

// Scans in creation order, so the oldest active match wins when names repeat.
GameObject* World::find(std::string_view name) const {
    for (auto& o : objects_)
        if (!o->destroyed_ && o->active_hierarchy_ && o->name_ == name) return o.get();
    return nullptr;
}

GameObject* World::find_with_tag(std::string_view tag) const {
    for (auto& o : objects_)
        if (!o->destroyed_ && o->active_hierarchy_ && o->tag_ == tag) return o.get();
    return nullptr;
}

std::vector<GameObject*> World::find_all_with_tag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->destroyed_ && o->active_hierarchy_ && o->tag_ == tag) out.push_back(o.get());
    return out;
}

std::vector<GameObject*> World::find_all_in_layer(int layer) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->destroyed_ && o->active_hierarchy_ && o->layer_ == layer) out.push_back(o.get());
    return out;
}

// Unlike the lookups by name and tag, this one also finds inactive objects.
GameObject* World::find_by_data_id(std::string_view id) const {
    for (auto& o : objects_)
        if (!o->destroyed_ && o->data_id_ == id) return o.get();
    return nullptr;
}

// The same data id can occur in several loaded scenes; the handle picks which one is meant.
GameObject* World::find_by_data_id(std::string_view id, int scene_handle) const {
    for (auto& o : objects_)
        if (!o->destroyed_ && o->scene_handle_ == scene_handle && o->data_id_ == id) return o.get();
    return nullptr;
}

std::vector<GameObject*> World::root_objects() const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->destroyed_ && !o->parent_) out.push_back(o.get());
    return out;
}

std::size_t World::object_count() const {
    return static_cast<std::size_t>(std::count_if(objects_.begin(), objects_.end(),
                                                  [](const auto& o) { return !o->destroyed_; }));
}

// ---- scenes ---------------------------------------------------------------------------------

void World::load_scene(const std::string& name, LoadMode mode) {
    scene_requests_.push_back({SceneRequest::Load, name, mode, nullptr});
}

void World::load_scene(int build_index, LoadMode mode) {
    // A bad position fails right away, while an unknown name is noticed only when the request is
    // applied.
    auto name = content_.scene_name(build_index);
    if (!name) {
        fail("scene load failed: no scene at position " + std::to_string(build_index) +
             " of the scene list");
        return;
    }
    load_scene(*name, mode);
}

std::shared_ptr<AsyncOperation> World::unload_scene_async(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    scene_requests_.push_back({SceneRequest::Unload, name, LoadMode::Single, op});
    return op;
}

void World::apply_scene_requests() {
    // The batch is taken out first, so a request made by a handler during a load waits for the
    // next end of frame.
    auto reqs = std::move(scene_requests_);
    scene_requests_.clear();
    for (auto& r : reqs) {
        if (r.kind == SceneRequest::Load) {
            load_scene_file(r.name, r.mode);
            continue;
        }
        // The search skips index 0, so the keep-alive scene cannot be unloaded by name.
        auto it = std::find_if(scenes_.begin() + 1, scenes_.end(),
                               [&](const SceneInfo& s) { return s.name == r.name; });
        if (it == scenes_.end()) {
            device::log("scene unload: \"" + r.name + "\" is not loaded");
        } else {
            int handle = it->handle;
            std::vector<GameObject*> roots;
            for (auto& o : objects_)
                if (!o->destroyed_ && !o->parent_ && o->scene_handle_ == handle)
                    roots.push_back(o.get());
            for (auto* o : roots) destroy_now(o);
            scenes_.erase(it);
            // The most recently loaded scene left takes over as active, or handle 0 when none
            // remains.
            if (active_handle_ == handle)
                active_handle_ = scenes_.size() > 1 ? scenes_.back().handle : 0;
        }
        // Also set when the scene was not loaded, so a caller waiting on the operation does not
        // hang.
        if (r.op) r.op->done = true;
    }
}

base::Result<void> World::load_scene_now(const std::string& name, LoadMode mode) {
    Entered entered(this);
    if (!load_scene_file(name, mode)) return base::error(last_error_);
    return {};
}

bool World::load_scene_file(const std::string& name, LoadMode mode) {
    std::string path = content_.scene_path(name);
    if (path.empty()) {
        fail("scene load failed: \"" + name + "\" is not in the scene list" +
             (content_.error().empty() ? "" : " (" + content_.error() + ")"));
        return false;
    }
    auto read = Content::read_json(path);
    if (!read) {
        fail("scene load failed: " + read.error());
        return false;
    }
    Json& doc = *read;
    if (!doc.is_object() || !doc.contains("objects")) {
        fail("scene load failed: " + path + ": expects {\"objects\": [...]}");
        return false;
    }
    int handle = next_scene_handle_++;
    std::vector<GameObject*> roots, created;
    // The new objects are built inactive while the old scene is still in place, so a load that
    // fails to this point leaves the open scene as it was.
    if (!build_inactive(doc["objects"], path, nullptr, handle, roots, created)) {
        last_error_ = "scene load failed: " + last_error_;
        return false;
    }
    // Clears all roots except those kept alive and those just built, which already carry the new
    // handle.
    if (mode == LoadMode::Single) {
        std::vector<GameObject*> old;
        for (auto& o : objects_)
            if (!o->destroyed_ && !o->parent_ && o->scene_handle_ != kKeepAliveHandle &&
                o->scene_handle_ != handle)
                old.push_back(o.get());
        for (auto* o : old) destroy_now(o);
        scenes_.resize(1);
    }
    scenes_.push_back({name, content_.scene_index(name), handle});
    // An additive load becomes active only when no other loaded scene is.
    if (mode == LoadMode::Single || active_handle_ == kKeepAliveHandle) active_handle_ = handle;
    // Activation comes last, so awake and on_enable already see the new scene as loaded, with the
    // old one gone after a single load.
    activate_built(created);
    return true;
}

const std::string& World::active_scene_name() const {
    for (auto& s : scenes_)
        if (s.handle == active_handle_ && s.handle != kKeepAliveHandle) return s.name;
    return kNoScene;
}

int World::active_scene_index() const {
    for (auto& s : scenes_)
        if (s.handle == active_handle_ && s.handle != kKeepAliveHandle) return s.build_index;
    return -1;
}

bool World::is_scene_loaded(std::string_view name) const {
    return std::any_of(scenes_.begin() + 1, scenes_.end(),
                       [&](const SceneInfo& s) { return s.name == name; });
}

}  // namespace engine
