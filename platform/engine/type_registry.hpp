#pragma once
// Component types by name, with one declaration of each type's fields, methods and timed
// sequences. That single declaration serves loading from scene data (references by id
// included), dumping state, buttons and delayed calls by name:
//
//     struct Spinner : engine::Component {
//         float speed = 90;
//         engine::GameObject* target = nullptr;
//         static void describe(engine::Describer<Spinner>& d) {
//             d.field("speed", &Spinner::speed).field("target", &Spinner::target);
//             d.method("reverse", &Spinner::reverse);
//         }
//         void reverse();
//     };
//     engine::TypeRegistry::global().add<Spinner>("Spinner");

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/routine.hpp"

namespace engine {

using Json = nlohmann::json;

// Name of an object template (a data file under content/prefabs/).
struct PrefabRef {
    std::string name;
    // An empty name means no template; it is what JSON null loads as and what dumps as null.
    bool empty() const { return name.empty(); }
    bool operator==(const PrefabRef&) const = default;
};

// Scene-data names of an enumeration's values.
using EnumNames = std::vector<std::pair<std::string, int>>;

// What a field loader needs: where the data came from (for messages) and the ids in scope.
struct LoadContext {
    World* world = nullptr;
    std::string file;
    std::string object;  // name of the object being wired
    // Borrowed, and may be null: resolve then goes straight to `outer_scene`.
    const std::unordered_map<std::string, GameObject*>* ids = nullptr;
    // Meaningful only after a loader has returned false; success does not clear it.
    std::string error;
    int outer_scene = -1;  // ids missing from `ids` are looked up in this scene (-1: nowhere)

    // Returns false so that a loader can report and leave in one statement. The message is taken
    // by value, so a caller may build it from the current `error`, as the vector codec does to put
    // an index in front.
    bool fail(std::string message) {
        error = std::move(message);
        return false;
    }
    GameObject* resolve(const std::string& id) const;
    bool prefab_exists(const std::string& name) const;
};

// One declared field. Both closures expect a component of the type that declared it.
struct FieldInfo {
    std::string name;
    std::function<bool(Component&, const Json&, LoadContext&)> load;
    std::function<Json(const Component&)> dump;
};

struct ComponentType {
    std::string name;
    std::type_index cpp = typeid(void);
    // Empty when the type cannot be default-constructed, so test it before calling: an empty
    // std::function throws.
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    // The string is the optional argument, null when there is none. Declaring a name twice keeps
    // the later method, whereas a repeated field name is appended and field() finds the earlier
    // one.
    std::unordered_map<std::string, std::function<void(Component&, const std::string*)>> methods;
    std::unordered_map<std::string, std::function<Routine(Component&, const std::string*)>>
        routines;

    const FieldInfo* field(std::string_view n) const {
        for (auto& f : fields)
            if (f.name == n) return &f;
        return nullptr;
    }
};

// ---- codecs: how one C++ field kind reads from and writes to scene data ----------------------

template <class M, class Enable = void>
struct Codec;  // no codec: the type cannot be a declared field

// A JSON number as a float field holds it: false when it is not a number or lies beyond
// float's range (1e300 would otherwise become infinity).
bool json_to_float(const Json& j, float& out);

// Numbers never wrap or overflow: a value the field cannot hold is "number out of range".
template <class M>
struct Codec<M, std::enable_if_t<std::is_arithmetic_v<M> && !std::is_same_v<M, bool>>> {
    static bool load(M& v, const Json& j, LoadContext& c) {
        if (!j.is_number()) return c.fail("expects a number");
        using Limits = std::numeric_limits<M>;
        if constexpr (std::is_integral_v<M>) {
            // Unsigned has to be tested first, because is_number_integer is also true for unsigned
            // numbers. Read as a signed value, 18446744073709551615 would turn into -1 and slip
            // past the range check.
            if (j.is_number_unsigned()) {
                const std::uint64_t x = j.get<std::uint64_t>();
                if (x > static_cast<std::uint64_t>(Limits::max()))
                    return c.fail("number out of range");
                v = static_cast<M>(x);
            } else if (j.is_number_integer()) {
                const std::int64_t x = j.get<std::int64_t>();
                // Negative and non-negative values are compared separately so that no comparison
                // mixes signs. With an 8-bit signed field -129 is below -128 and fails; with an
                // unsigned field any negative value fails. The upper bound is compared as unsigned
                // because the maximum of a 64-bit unsigned field does not fit in int64_t.
                if (x < 0
                        ? (!Limits::is_signed || x < static_cast<std::int64_t>(Limits::lowest()))
                        : static_cast<std::uint64_t>(x) > static_cast<std::uint64_t>(Limits::max()))
                    return c.fail("number out of range");
                v = static_cast<M>(x);
            } else {
                const double d = j.get<double>();
                // Numbers written as 5.0 or 1e3 arrive here and are accepted if whole. NaN differs
                // from itself and fails here; infinity passes this test and is caught by the
                // bounds below.
                if (d != std::trunc(d)) return c.fail("expects a whole number");
                // 2^digits is exact in a double; the bounds are checked before any cast.
                const double top = std::ldexp(1.0, Limits::digits);
                // For a 32-bit int `top` is 2147483648, so 2147483647.0 and -2147483648.0 pass
                // while 2147483648.0 fails. Comparing with Limits::max() converted to double would
                // not do for 64-bit types: it rounds up to 2^63 and would let that value through
                // to an undefined cast.
                if (d >= top || d < (Limits::is_signed ? -top : 0.0))
                    return c.fail("number out of range");
                v = static_cast<M>(d);
            }
        } else if constexpr (std::is_same_v<M, float>) {
            if (!json_to_float(j, v)) return c.fail("number out of range");
        } else {
            const double d = j.get<double>();
            // For a double field this refuses just infinity and NaN, the latter thanks to the
            // negated test.
            if (!(std::fabs(d) <= static_cast<double>(Limits::max())))
                return c.fail("number out of range");
            v = static_cast<M>(d);
        }
        return true;
    }
    static Json dump(const M& v) { return v; }
};

template <>
struct Codec<bool> {
    static bool load(bool& v, const Json& j, LoadContext& c) {
        // Strict on purpose of type: the numbers 0 and 1 are not taken as booleans.
        if (!j.is_boolean()) return c.fail("expects true or false");
        v = j.get<bool>();
        return true;
    }
    static Json dump(const bool& v) { return v; }
};

template <>
struct Codec<std::string> {
    static bool load(std::string& v, const Json& j, LoadContext& c) {
        if (!j.is_string()) return c.fail("expects a text");
        v = j.get<std::string>();
        return true;
    }
    static Json dump(const std::string& v) { return v; }
};

template <>
struct Codec<Vec3> {
    static bool load(Vec3& v, const Json& j, LoadContext& c);
    static Json dump(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }
};

template <>
struct Codec<Quat> {  // written as Euler angles in degrees
    static bool load(Quat& v, const Json& j, LoadContext& c);
    static Json dump(const Quat& v);
};

template <>
struct Codec<Color> {
    static bool load(Color& v, const Json& j, LoadContext& c);
    static Json dump(const Color& v) { return Json::array({v.r, v.g, v.b, v.a}); }
};

template <>
struct Codec<PrefabRef> {
    static bool load(PrefabRef& v, const Json& j, LoadContext& c);
    static Json dump(const PrefabRef& v) { return v.empty() ? Json(nullptr) : Json(v.name); }
};

Json dump_object_ref(const GameObject* o);

template <>
struct Codec<GameObject*> {
    // The field holds a plain pointer and does not own the object. An unknown id leaves it null,
    // since the result is assigned before it is checked.
    static bool load(GameObject*& v, const Json& j, LoadContext& c) {
        if (j.is_null()) {
            v = nullptr;
            return true;
        }
        if (!j.is_string()) return c.fail("expects an object id");
        v = c.resolve(j.get<std::string>());
        if (!v) return c.fail("refers to unknown object id \"" + j.get<std::string>() + "\"");
        return true;
    }
    static Json dump(GameObject* const& v) { return dump_object_ref(v); }
};

template <class T>
struct Codec<T*, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    // Scene data names the owning object, and the member's type T selects the component on it. An
    // unknown object and an object without a T give different messages; the field stays unchanged
    // in the first case and becomes null in the second.
    static bool load(T*& v, const Json& j, LoadContext& c) {
        if (j.is_null()) {
            v = nullptr;
            return true;
        }
        if (!j.is_string()) return c.fail("expects an object id");
        GameObject* o = c.resolve(j.get<std::string>());
        if (!o) return c.fail("refers to unknown object id \"" + j.get<std::string>() + "\"");
        v = o->get_component<T>();
        if (!v)
            return c.fail("object \"" + j.get<std::string>() + "\" lacks the referenced component");
        return true;
    }
    // Writes the owner's id, the same form load reads, or its name if it has no id.
    static Json dump(T* const& v) { return v ? dump_object_ref(&v->game_object()) : Json(nullptr); }
};

template <class E>
struct Codec<std::vector<E>> {
    static bool load(std::vector<E>& v, const Json& j, LoadContext& c) {
        if (!j.is_array()) return c.fail("expects an array");
        // Elements are loaded into a separate vector, so one bad element leaves the field's
        // previous contents whole.
        std::vector<E> out(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            // std::vector<bool> packs its elements and gives out proxies, which cannot bind to the
            // bool& that load takes, hence the local variable.
            if constexpr (std::is_same_v<E, bool>) {
                bool b = false;
                if (!Codec<bool>::load(b, j[i], c))
                    return c.fail("[" + std::to_string(i) + "] " + c.error);
                out[i] = b;
            } else {
                // Each nesting level puts its own index in front: for a vector of int vectors,
                // [[1], ["x"]] fails with "[1] [0] expects a number".
                if (!Codec<E>::load(out[i], j[i], c))
                    return c.fail("[" + std::to_string(i) + "] " + c.error);
            }
        }
        v = std::move(out);
        return true;
    }
    static Json dump(const std::vector<E>& v) {
        Json a = Json::array();
        for (const auto& e : v) {
            if constexpr (std::is_same_v<E, bool>)
                a.push_back(static_cast<bool>(e));
            else
                a.push_back(Codec<E>::dump(e));
        }
        return a;
    }
};

// ---- declarations ---------------------------------------------------------------------------

template <class T>
class Describer {
  public:
    explicit Describer(ComponentType& t) : type_(t) {}

    // Members may be declared on a base class of T (a shared collider base, say).
    template <class M, class B>
    requires std::is_base_of_v<B, T> &&
        (!std::is_enum_v<M>)Describer& field(std::string name, M B::*member) {
        // The closures capture the member pointer by value and not the Describer, which is gone
        // once describe returns. M comes from the member pointer, so a member whose type has no
        // Codec fails to compile here instead of at load time.
        type_.fields.push_back({std::move(name),
                                [member](Component& c, const Json& j, LoadContext& ctx) {
                                    return Codec<M>::load(static_cast<T&>(c).*member, j, ctx);
                                },
                                [member](const Component& c) {
                                    return Codec<M>::dump(static_cast<const T&>(c).*member);
                                }});
        return *this;
    }

    template <class E, class B>
    requires std::is_enum_v<E> && std::is_base_of_v<B, T> Describer& field(std::string name,
                                                                           E B::*member,
                                                                           EnumNames names) {
        // Both closures keep their own copy of `names`. Loading accepts a listed name or an
        // integer equal to a listed value; other integers are refused, so the member never
        // receives an unlisted value from scene data.
        type_.fields.push_back({std::move(name),
                                [member, names](Component& c, const Json& j, LoadContext& ctx) {
                                    if (j.is_number_integer()) {
                                        int x = 0;
                                        // Going through Codec<int> keeps a large number from
                                        // wrapping onto a listed value: 4294967297 cut to 32 bits
                                        // would be 1.
                                        if (!Codec<int>::load(x, j, ctx))
                                            return ctx.fail("enumeration value out of range");
                                        for (auto& [n, v] : names)
                                            if (v == x) {
                                                static_cast<T&>(c).*member = static_cast<E>(x);
                                                return true;
                                            }
                                        return ctx.fail("enumeration value out of range");
                                    }
                                    if (!j.is_string())
                                        return ctx.fail("expects an enumeration name");
                                    for (auto& [n, v] : names)
                                        if (n == j.get<std::string>()) {
                                            static_cast<T&>(c).*member = static_cast<E>(v);
                                            return true;
                                        }
                                    return ctx.fail("unknown enumeration name \"" +
                                                    j.get<std::string>() + "\"");
                                },
                                [member, names](const Component& c) -> Json {
                                    int x = static_cast<int>(static_cast<const T&>(c).*member);
                                    // If several names share a value, each of them loads, but the
                                    // dump shows the one listed first. A value with no name is
                                    // dumped as its number.
                                    for (auto& [n, v] : names)
                                        if (v == x) return n;
                                    return x;
                                }});
        return *this;
    }

    template <class B>
    requires std::is_base_of_v<B, T> Describer& method(std::string name, void (B::*m)()) {
        // The method overloads wrap different signatures in one closure type, so callers need not
        // know which one a component declared. This one ignores the argument.
        type_.methods[std::move(name)] = [m](Component& c, const std::string*) {
            (static_cast<T&>(c).*m)();
        };
        return *this;
    }
    template <class B>
    requires std::is_base_of_v<B, T> Describer& method(std::string name,
                                                       void (B::*m)(const std::string&)) {
        // A missing argument reaches the method as an empty string.
        type_.methods[std::move(name)] = [m](Component& c, const std::string* a) {
            (static_cast<T&>(c).*m)(a ? *a : std::string());
        };
        return *this;
    }
    template <class B>
    requires std::is_base_of_v<B, T> Describer& method(std::string name,
                                                       void (B::*m)(std::string)) {
        type_.methods[std::move(name)] = [m](Component& c, const std::string* a) {
            (static_cast<T&>(c).*m)(a ? *a : std::string());
        };
        return *this;
    }
    template <class B>
    requires std::is_base_of_v<B, T> Describer& method(std::string name, void (B::*m)(int)) {
        type_.methods[std::move(name)] = [m](Component& c, const std::string* a) {
            // The method runs whatever the text holds: "12abc" gives 12, while "abc", a number too
            // big for int and a missing argument give 0. The catch keeps the exceptions of
            // std::stoi from reaching the caller.
            int v = 0;
            if (a) try {
                    v = std::stoi(*a);
                } catch (...) {
                    v = 0;
                }
            (static_cast<T&>(c).*m)(v);
        };
        return *this;
    }
    template <class B>
    requires std::is_base_of_v<B, T> Describer& routine(std::string name, Routine (B::*m)()) {
        // The closure hands the Routine back to its caller, which has to keep it and run it.
        type_.routines[std::move(name)] = [m](Component& c, const std::string*) {
            return (static_cast<T&>(c).*m)();
        };
        return *this;
    }
    template <class B>
    requires std::is_base_of_v<B, T> Describer& routine(std::string name,
                                                        Routine (B::*m)(std::string)) {
        // Only a by-value string parameter is accepted, so the routine gets its own copy and not a
        // reference to the caller's argument or to the temporary made here.
        type_.routines[std::move(name)] = [m](Component& c, const std::string* a) {
            return (static_cast<T&>(c).*m)(a ? *a : std::string());
        };
        return *this;
    }

  private:
    // Borrowed from add, which owns the declaration while describe fills it in.
    ComponentType& type_;
};

class TypeRegistry {
  public:
    static TypeRegistry& global();

    // Registers T under name. Idempotent: a name registered before keeps its first declaration
    // (live components point at it), so every module's register function may run again.
    template <class T>
    ComponentType& add(std::string name) {
        static_assert(std::is_base_of_v<Component, T>);
        // Checked before anything is built, so a repeated call does not run describe again. Only
        // the name counts: adding a different T under a taken name returns the first type's
        // declaration.
        if (auto it = by_name_.find(name); it != by_name_.end()) return *it->second;
        auto t = std::make_unique<ComponentType>();
        t->name = std::move(name);
        t->cpp = typeid(T);
        // Abstract types and types without a default constructor can still be registered for their
        // fields and methods; their `create` stays empty.
        if constexpr (std::is_default_constructible_v<T>)
            t->create = [] {
                auto c = std::make_unique<T>();
                // Has to be called while the object is still held as a T, before the conversion to
                // Component drops the static type.
                Component::note_overrides<T>(*c);
                return std::unique_ptr<Component>(std::move(c));
            };
        // describe is optional, and one that cannot be called with a Describer<T> is skipped
        // without an error. A base's describe taking Describer<Base> does not count for a derived
        // type, which must declare the inherited members itself.
        if constexpr (requires(Describer<T> & d) { T::describe(d); }) {
            Describer<T> d(*t);
            T::describe(d);
        }
        return insert(std::move(t));
    }

    // Both lookups return null for an unknown type. The registry keeps ownership of the result.
    const ComponentType* find(std::string_view name) const;
    const ComponentType* find(std::type_index cpp) const;
    // The order is that of a hash map, so sort the names where a stable order matters.
    std::vector<std::string> names() const;

    // A name that shipped scene data may hold for a part this build leaves out (the component
    // of an ad network not built): the loader skips such components instead of refusing the
    // file. `owner` says what was left out. A type registered for real under the name wins.
    void add_absent(std::string name, std::string owner);
    // What left the type out, or null when the name is registered or unknown.
    const std::string* absent(std::string_view name) const;

  private:
    ComponentType& insert(std::unique_ptr<ComponentType> t);

    std::unordered_map<std::string, std::unique_ptr<ComponentType>> by_name_;
    std::unordered_map<std::type_index, ComponentType*> by_cpp_;
    std::unordered_map<std::string, std::string> absent_;
};

// Field values of a component as one JSON object, for dumps and debugging.
Json dump_component(const Component& c);

}  // namespace engine
