// The car page's shared look: its recurring colours, the label maker its rows use, and the one
// attributed-text rule (a text coloured from a given character on) that several rows apply.
#pragma once

#include <memory>
#include <string>

#include "core/util/Palette.h"
#include "platform/ui/Label.h"

namespace app::carpage {

inline platform::Color orange() { return palette::orange(); }
inline platform::Color selectedRowGrey() { return palette::selectedRowGrey(); }
inline platform::Color plainText() { return palette::plainText(); }
inline platform::Color disabledText() { return platform::Color::rgb(180, 180, 180); }

std::shared_ptr<platform::Label> makeLabel(double fontSize, platform::Color color, int lines = 1);
// `text` with every UTF-16 unit from `from` on coloured `color` (nothing coloured when `from` lies
// past the end).
platform::AttributedString colouredFrom(const std::string& text, std::size_t from, platform::Color color);
// `text` with the given line spacing over its whole length.
platform::AttributedString withLineSpacing(const std::string& text, double spacing);
// A selected-background view of `frame`, in the selected-row grey.
std::shared_ptr<platform::View> greySelectedBackground(platform::Rect frame);
// The screen's width in points.
double screenWidth();

}  // namespace app::carpage
