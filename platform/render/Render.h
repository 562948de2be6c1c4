// Draws a view tree to a PNG file with cairo and pango, for a person to look at and for picture
// tests. The tree is laid out first (as before any frame reaches the screen), then drawn back to
// front: backgrounds, alpha, hidden views, clipping, borders, rounded corners, transforms, and
// the content of the widgets the stand-in knows (labels, buttons, images, switches, bars...).
//
// Text is broken into lines by the same metric the view tree measures with (TextMetrics), so the
// lines in a picture are exactly the lines the tests see; pango only draws each finished line.
#pragma once

#include <string>

#include "platform/ui/View.h"
#include "platform/ui/Window.h"

struct _cairo;  // cairo_t

namespace platform {

// Draws `view` and everything beneath it into a picture of its bounds, `scale` pixels per point
// (1 or 2; anything from 0.25 to 4 works). The view's own position and transform are left out.
// Returns false, with the reason in `error` when given, if the picture cannot be made (an empty
// or oversized view, a bad scale) or written (an unwritable path); nothing throws.
bool renderToPng(View& view, const std::string& path, double scale = 2, std::string* error = nullptr);

// The whole screen: the page views and, above them, the overlays added to the window, over a
// white ground (a screen is never transparent).
bool renderWindowToPng(Window& window, const std::string& path, double scale = 2, std::string* error = nullptr);

// The whole screen, as renderWindowToPng draws it, into a cairo context whose user space is the
// window's pixels (a desktop window's drawing area): `scale` pixels per point, origin at the
// top left. Nothing is drawn for a bad scale.
void drawWindow(_cairo* cr, Window& window, double scale);

// A toolkit that draws with cairo (the desktop window's GTK) is running in this process. Its
// renderer keeps fonts (cairo's, and fontconfig's caches under them) until the process ends, so
// those caches are then left in place at exit (releasing them under live fonts aborts the
// process); without one they are released, so a leak checker sees only what the program leaked.
void toolkitDrawsWithCairo();

}  // namespace platform
