// The app's own pictures: every image name a page asks for (Image::named) is drawn here, by a
// table of name -> look: icons as glyphs of the Material Icons font (Debian's
// fonts-material-design-icons-iconfont) in the app's colours, button and label backgrounds as
// shapes that stretch to any size (their corners keep their radius, so cap insets need no pixels),
// and a few pieces of simple drawn art (the splash, the welcome pages, the loading wheel). A name
// with no entry is not drawn here; the renderer shows it as the grey box with its name.
// A page that starts using a new picture name adds its entry to the table in AssetCatalogue.cpp.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "platform/ui/Geometry.h"

namespace platform {

class AssetCatalogue {
 public:
  static bool has(const std::string& name);
  // Every name the catalogue draws, sorted.
  static std::vector<std::string> names();
  // Draws the asset of `name` into `box` on `cr` (in the context's current user space). Icons
  // keep their square and sit centred; backgrounds fill the box. False when `name` has no asset.
  static bool draw(cairo_t* cr, const std::string& name, Rect box);
  // The family the icon glyphs come from, and whether fontconfig finds it on this machine (when it
  // does not, icons are drawn as plain discs so a page still shows where they are).
  static const char* iconFontFamily();
  static bool iconFontAvailable();
};

}  // namespace platform
