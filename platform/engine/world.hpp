#pragma once
// The world: every object and scene, the frame loop, time, timed sequences and the services
// that the kits above hang on it. One world runs on one thread; nothing here locks.
//
// One frame, in order:
//   1. time advances (scaled by time_scale, real time unscaled)
//   2. Early hooks (input, web fetch delivery, SDK callbacks)
//   3. Physics hooks (contacts call on_trigger_enter / on_collision_enter)
//   4. start for every component that has not started yet
//   5. update
//   6. timed sequences whose wait is over, delayed calls that are due
//   7. Late hooks (tweens), then late_update
//   8. End hooks
//   9. destroys requested during the frame, then scene loads and unloads requested during it
//  10. the device's end of frame: the settings written during the frame go to disk together

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/base/result.hpp"
#include "platform/engine/clock.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/content.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/routine.hpp"
#include "platform/engine/type_registry.hpp"
#include "platform/engine/weak.hpp"

namespace device {
class Device;
}

namespace engine {

struct Time {
    float time_scale = 1.0f;
    double time = 0;           // scaled seconds since start
    double unscaled_time = 0;  // real seconds since start
    double delta_time = 0;     // scaled seconds of the current frame
    double unscaled_delta_time = 0;
    double smooth_delta_time = 0;  // exponentially smoothed scaled frame time
    double maximum_delta_time = 1.0 / 3.0;
    std::uint64_t frame_count = 0;
};

enum class LoadMode { Single, Additive };
enum class FramePhase { Early, Physics, Late, End };

struct SceneInfo {
    std::string name;
    int build_index = -1;
    int handle = 0;
};

// Progress of an asynchronous unload; done once the frame that applies it ends.
struct AsyncOperation {
    bool done = false;
};

struct WorldConfig {
    std::string content_dir;           // scenes.json, scenes/, prefabs/
    std::unique_ptr<Clock> clock;      // default: a 60 Hz virtual clock
    device::Device* device = nullptr;  // services; may be null in engine-only tests
};

class World {
  public:
    explicit World(WorldConfig config = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world being run on this thread: the one inside a frame, a build, a scene load or a
    // component's awake/enable/disable, else the latest constructed one that is alive.
    static World* current();
    // current(), for state that cannot exist without a world: a log line and abort when none.
    static World& require_current();

    // ---- frame loop
    void tick();
    void run_frames(std::uint64_t n);
    void run_for(double real_seconds);  // frames until this much real (clock) time has passed
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    void set_time_scale(float s) { time_.time_scale = s < 0 ? 0 : s; }
    float time_scale() const { return time_.time_scale; }
    Clock& clock() { return *clock_; }
    Scheduler& scheduler() { return scheduler_; }
    bool in_frame() const { return in_frame_; }

    int add_frame_hook(FramePhase phase, std::function<void(World&)> fn);
    void remove_frame_hook(int id);

    // Per-world services, created on first use: T(World&) is constructed once and lives as long
    // as the world (physics, tweens, the touch controls, the SDK simulators).
    template <class T>
    T& service() {
        // A per-type slot number makes the lookup an index, not a hash of the type's name:
        // the ad SDKs and the kits reach their service on every call.
        static const std::size_t slot = next_service_slot();
        if (slot < service_slots_.size() && service_slots_[slot])
            return *static_cast<T*>(service_slots_[slot]);
        auto holder = std::make_shared<ServiceHolder<T>>(*this);
        T& ref = holder->value;
        holder->slot = slot;
        services_.emplace(typeid(T), holder);
        service_order_.push_back(holder);
        if (service_slots_.size() <= slot) service_slots_.resize(slot + 1, nullptr);
        service_slots_[slot] = &ref;
        return ref;
    }
    template <class T>
    T* find_service() {
        auto it = services_.find(typeid(T));
        return it == services_.end() ? nullptr : &static_cast<ServiceHolder<T>&>(*it->second).value;
    }
    template <class T>
    const T* find_service() const {
        auto it = services_.find(typeid(T));
        return it == services_.end() ? nullptr
                                     : &static_cast<const ServiceHolder<T>&>(*it->second).value;
    }

    device::Device& device();
    bool has_device() const { return device_ != nullptr; }
    Content& content() { return content_; }

    // ---- objects
    GameObject* create_object(std::string name, GameObject* parent = nullptr);
    // From a template under content/prefabs; null (and a log line) when it fails to load.
    GameObject* instantiate(const std::string& prefab, GameObject* parent = nullptr);
    GameObject* instantiate(const PrefabRef& prefab, GameObject* parent = nullptr) {
        return instantiate(prefab.name, parent);
    }
    GameObject* instantiate(const std::string& prefab, Vec3 position, Quat rotation);
    // As instantiate(prefab, parent), and a reference the template does not define itself
    // resolves to the object of that id in the parent's scene (a level's content naming the
    // HUD or the player rig).
    GameObject* instantiate_in_scene(const std::string& prefab, GameObject* parent);
    // Deferred to the end of the frame; between frames, to the next flush() or frame end.
    void destroy(GameObject* object);
    void destroy(Component* component);
    // Moves the object's root to the keep-alive scene: it survives single scene loads.
    void keep_alive(GameObject* object);

    GameObject* find(std::string_view name) const;  // active objects only, like a lookup by name
    GameObject* find_with_tag(std::string_view tag) const;
    std::vector<GameObject*> find_all_with_tag(std::string_view tag) const;
    std::vector<GameObject*> find_all_in_layer(int layer) const;
    GameObject* find_by_data_id(std::string_view id) const;
    GameObject* find_by_data_id(std::string_view id, int scene_handle) const;
    // Components of type T on active objects, in the order their objects were made. A listed
    // type (live_list.hpp) is read from its live list, so only enabled components count;
    // any other type costs a scan of the scene.
    template <class T>
    T* find_object_of_type() const {
        if constexpr (Listed<T>) {
            auto all = find_objects_of_type<T>();
            return all.empty() ? nullptr : all.front();
        } else {
            for (auto& o : objects_)
                if (!o->destroyed_ && o->active_in_hierarchy())
                    if (auto* t = o->get_component<T>()) return t;
            return nullptr;
        }
    }
    template <class T>
    std::vector<T*> find_objects_of_type() const {
        std::vector<T*> out;
        if constexpr (Listed<T>) {
            for (auto* c : live<typename T::ListedAs>())
                if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
            std::sort(out.begin(), out.end(), [](T* a, T* b) { return made_before(a, b); });
        } else {
            for (auto& o : objects_)
                if (!o->destroyed_ && o->active_in_hierarchy())
                    for (auto* t : o->get_components<T>()) out.push_back(t);
        }
        return out;
    }
    // Enabled components on active objects of a listed type, in the order they were enabled.
    template <Listed T>
    LiveList<T> live() const {
        static_assert(std::is_same_v<typename T::ListedAs, T>,
                      "a subclass shares its base's list: read the base's");
        const std::uint8_t slot = live_slot<T>();
        return LiveList<T>(slot < live_lists_.size() ? &live_lists_[slot] : nullptr);
    }
    // Whether a's object was made before b's, or a comes first on the same object: the scene
    // order, for readers of a live list that must not depend on the order things were enabled.
    static bool made_before(const Component* a, const Component* b);
    std::vector<GameObject*> root_objects() const;
    // Visits every live object in creation order without building a list (per-frame readers).
    template <class F>
    void for_each_object(F&& f) const {
        for (auto& o : objects_)
            if (!o->destroyed_) f(*o);
    }
    std::size_t object_count() const;

    // ---- scenes
    // Requests take effect after the current frame's handlers return (at the end of the frame).
    void load_scene(const std::string& name, LoadMode mode = LoadMode::Single);
    void load_scene(int build_index, LoadMode mode = LoadMode::Single);
    std::shared_ptr<AsyncOperation> unload_scene_async(const std::string& name);
    const std::string& active_scene_name() const;
    int active_scene_index() const;
    const std::vector<SceneInfo>& loaded_scenes() const { return scenes_; }
    bool is_scene_loaded(std::string_view name) const;
    // Applies pending destroys and scene requests now (the runner calls it between frames so a
    // click that loads a scene behaves as in a frame). Ignored inside a frame.
    void flush();
    // Loads a scene immediately, for start-up and tools only: it destroys the open scene's
    // objects at once, so never call it from inside a handler. Fails with the log line's text.
    base::Result<void> load_scene_now(const std::string& name, LoadMode mode = LoadMode::Single);
    // The last problem the world logged. build() and instantiate() hand back objects (none on
    // failure), and a load that succeeds may still have skipped a part it names here.
    const std::string& last_error() const { return last_error_; }

    // Builds objects from scene-data JSON into the active scene; used by the loader and tests.
    // Returns the roots, or an empty list with last_error() set.
    std::vector<GameObject*> build(const Json& objects, const std::string& file,
                                   GameObject* parent = nullptr);

    // ---- component bookkeeping (called by Component and GameObject)
    // Runs awake (first time) and on_enable when the component should be live.
    void activate_component(Component* c);
    // Runs on_disable if live; an object deactivation also stops the component's sequences.
    void deactivate_component(Component* c, bool object_deactivated);

  private:
    friend class GameObject;
    friend class Component;

    struct ServiceBase {
        virtual ~ServiceBase() = default;
        std::size_t slot = SIZE_MAX;
    };
    template <class T>
    struct ServiceHolder : ServiceBase {
        explicit ServiceHolder(World& w) : value(w) {}
        T value;
    };
    struct Hook {
        int id;
        FramePhase phase;
        // Shared, so a running hook holds itself alive through a removal or a hook added
        // meanwhile without copying the function (a copy may reach the heap every frame).
        std::shared_ptr<std::function<void(World&)>> fn;
    };
    struct SceneRequest {
        enum Kind { Load, Unload } kind;
        std::string name;
        LoadMode mode;
        std::shared_ptr<AsyncOperation> op;
    };

    void run_hooks(FramePhase phase);
    void run_starts();
    void end_of_frame();
    void apply_destroys();
    void apply_scene_requests();
    void destroy_now(GameObject* object);
    void destroy_component_now(Component* c);
    void tear_down(Component* c);
    void compact_objects();
    bool load_scene_file(const std::string& name, LoadMode mode);
    GameObject* new_object(std::string name, int scene_handle);
    struct BuildState;
    bool build_object(const Json& j, GameObject* parent, int scene, BuildState& st,
                      std::unordered_map<std::string, GameObject*>& ids, const std::string& file,
                      int depth);
    bool build_inactive(const Json& objects, const std::string& file, GameObject* parent, int scene,
                        std::vector<GameObject*>& roots, std::vector<GameObject*>& created,
                        int outer_scene = -1);
    void activate_built(const std::vector<GameObject*>& created);
    void discard_built(const std::vector<GameObject*>& created);
    void remove_from_update(Component* c);
    void list_live(Component* c);
    void unlist_live(Component* c);
    static void close_holes(std::vector<Component*>& list, std::uint32_t Component::*slot);
    void add_to_update(Component* c);
    void unqueue_start(Component* c);
    void fail(std::string message);

    Time time_;
    std::unique_ptr<Clock> clock_;
    device::Device* device_;
    Content content_;
    Scheduler scheduler_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> update_list_;
    std::vector<Component*> late_list_;
    std::size_t update_holes_ = 0;
    std::vector<std::vector<Component*>> live_lists_;  // by live_slot<T>()
    std::vector<Component*> start_queue_;
    std::vector<GameObject*> destroy_queue_;
    std::vector<Component*> component_destroy_queue_;
    std::vector<GameObject*> destroying_objects_;  // scratch of apply_destroys
    std::vector<Component*> destroying_components_;
    std::vector<SceneRequest> scene_requests_;
    std::vector<SceneInfo> scenes_;  // loaded scenes; scenes_[0] is the keep-alive scene
    int active_handle_ = 0;
    int next_scene_handle_ = 1;
    std::uint64_t next_instance_id_ = 1;
    std::vector<Hook> hooks_;
    int next_hook_id_ = 1;
    std::unordered_map<std::type_index, std::shared_ptr<ServiceBase>> services_;
    std::vector<std::shared_ptr<ServiceBase>> service_order_;
    std::vector<void*> service_slots_;
    static std::size_t next_service_slot();
    bool in_frame_ = false;
    bool objects_dirty_ = false;
    // Builds started from within the activation of other built objects (an awake that
    // instantiates), and how deep they may go.
    static constexpr int kMaxActivationNesting = 32;
    int activation_nesting_ = 0;
    std::string last_error_;
};

}  // namespace engine
