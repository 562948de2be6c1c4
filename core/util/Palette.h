// The app's brand colours, written once. Every layer that draws (the core's bars and tab bar, the
// common components, the subsystems' pages) takes them from here; a colour that belongs to one
// page only stays with that page.
#pragma once

#include "platform/ui/Geometry.h"

namespace app::palette {

// The brand orange: navigation bars, selected tabs and filters, prices and the main buttons.
inline platform::Color orange() { return platform::Color::rgb(255, 132, 0); }
// The light grey behind the pages' tables.
inline platform::Color pageGrey() { return platform::Color::rgb(246, 246, 246); }
// The background of a tapped row.
inline platform::Color selectedRowGrey() { return platform::Color::rgb(239, 239, 239); }
// The grey of the rows' ordinary texts.
inline platform::Color plainText() { return platform::Color::rgb(93, 93, 93); }

}  // namespace app::palette
