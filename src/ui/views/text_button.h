#pragma once
// The labelled buttons of the working-copy views, painted with the program's own text so that
// their label is laid out like every other text of the views.
#include <optional>
#include <string_view>

#include "paint/text/fonts.h"
#include "paint/types.h"

namespace quorvane::ui {

struct TextButton {
    bool clicked = false;
    bool hovered = false;
};

// The width a button of this label takes: the text plus 8 points on each side.
float text_button_width(std::string_view label, const paint::FontSpec& font);

// A button over rect with its label centred, in the toolkit's button colours. A disabled button
// fades its label, never reports a click and shows `disabled_tooltip` while hovered.
TextButton show_text_button(const paint::Rect& rect, std::string_view id_text, std::string_view label,
                            bool enabled = true, std::optional<std::string_view> disabled_tooltip = std::nullopt,
                            const paint::FontSpec* font = nullptr);

}  // namespace quorvane::ui
