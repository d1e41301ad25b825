#pragma once
// The Audience Network native ad panel a screen carries (main screen, loading screen, pause
// menu, level success, level failure, exit dialog). It works while the screen shows it: each
// showing tries the placement's three native identifiers in turn. After the third failure, or
// at once when the placement's switch says so, the placement goes to the AdMob medium
// rectangle, and while no rectangle is ready the screen's stand-by objects fill in.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/type_registry.hpp"
#include "platform/engine/weak.hpp"
#include "platform/sdk/audience_network.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/text.hpp"

namespace ads {

// A scene-data reference the panel keeps across frames. Stand-by objects live elsewhere on
// the screen and may go before the panel does, so it reads as null once its target is gone.
template <class T>
class NativeFieldRef : public engine::Weak<T> {
  public:
    using engine::Weak<T>::Weak;
    using engine::Weak<T>::operator=;
};

}  // namespace ads

namespace engine {

template <class T>
struct Codec<ads::NativeFieldRef<T>> {
    static bool load(ads::NativeFieldRef<T>& v, const Json& j, LoadContext& c) {
        T* target = nullptr;
        if (!Codec<T*>::load(target, j, c)) return false;
        v = target;
        return true;
    }
    static Json dump(const ads::NativeFieldRef<T>& v) { return Codec<T*>::dump(v.get()); }
};

}  // namespace engine

namespace ads {

enum class NativePlacement {
    NativeMain = 0,
    Loading = 1,
    Pause = 2,
    Success = 3,
    Fail = 4,
    Exit = 5
};

// Scene-data names of the placements, in value order.
const engine::EnumNames& native_placement_names();

// Where a call-to-action button shows its text: the first label among its children, hidden
// ones included (the content is still hidden when the ad's texts arrive).
ui::Text* native_button_label(ui::Button* button);

class AudienceNativeAds : public engine::Component {
  public:
    // Template under content/prefabs with every content element wired; inactive until placed.
    static constexpr const char* kPrefab = "NativePanel";

    // The ad most recently created; replaced at the next load request.
    std::unique_ptr<sdk::audience::NativeAd> native_ad;

    NativeFieldRef<ui::Text> advertiser_name;
    NativeFieldRef<ui::Text> social_context;
    NativeFieldRef<ui::Text> body;
    NativeFieldRef<ui::Text> sponsored;
    NativeFieldRef<engine::GameObject> media_view;
    NativeFieldRef<engine::GameObject> icon_image;
    NativeFieldRef<ui::Button> call_to_action_button;
    NativeFieldRef<sdk::audience::AdChoices> ad_choices;
    NativePlacement native_place = NativePlacement::NativeMain;
    NativeFieldRef<engine::GameObject> cross_promotion_icon;
    NativeFieldRef<engine::GameObject> native_banner;

    bool first_ids_checked = false;   // the placement's first identifier failed in this showing
    bool second_ids_checked = false;  // the second one failed too
    bool dispose_check = false;       // the held ad's media has downloaded and it is not disposed
    bool was_active = false;

    static void describe(engine::Describer<AudienceNativeAds>& d);

    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;

    // The identifier the next load asks for: the placement's first, second or third, by the
    // failure flags. Empty without a configuration controller.
    std::string fbid() const;

    // Places the template under `screen` for `placement` with the screen's stand-by objects,
    // then shows it (it starts working if `screen` is active). Null when the template does not
    // load (the engine logs why).
    static AudienceNativeAds* place(engine::World& world, engine::GameObject* screen,
                                    NativePlacement placement, engine::GameObject* adicon = nullptr,
                                    engine::GameObject* native_baner = nullptr);

  private:
    void load_native_ad();
    void rectangle_fallback();
    void hide_rectangle();
    void dispose_downloaded_ad();
    void show_content(bool on);

    void ad_loaded();
    void media_downloaded();
    void ad_failed(const std::string& error);
    void impression_logged();

    // Counts load requests, so that a replaced ad whose load was still under way (the network
    // carries it on) cannot reach this panel's state.
    std::uint64_t request_ = 0;
};

// Registers AudienceNativeAds and AudienceNativeBanner, and the network's ad-choices element their
// templates use (idempotent).
void register_native_types();

}  // namespace ads
