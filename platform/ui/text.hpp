#pragma once
// A line of text on screen. The headless runner only keeps it as data (tests and the scenario
// scripts read what a label says); the windowed front end draws it.

#include <string>

#include "platform/engine/component.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/type_registry.hpp"

namespace ui {

// Where a line sits across its rectangle; it is always centred top to bottom.
enum class TextAlign { Left, Center, Right };

const engine::EnumNames& text_align_names();

class Text : public engine::Component {
  public:
    using ListedAs = Text;  // World::live<Text>() lists the enabled ones

    std::string text;
    float font_size = 14.0f;
    engine::Color color;
    TextAlign alignment = TextAlign::Center;
    // A heading: set in the bold face over a drop shadow, so it reads over any backdrop.
    bool bold = false;

    static void describe(engine::Describer<Text>& d) {
        d.field("text", &Text::text)
            .field("font_size", &Text::font_size)
            .field("color", &Text::color)
            .field("alignment", &Text::alignment, text_align_names())
            .field("bold", &Text::bold);
    }
};

}  // namespace ui
