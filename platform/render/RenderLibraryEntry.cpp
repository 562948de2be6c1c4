// The entry of kdm-render.so, the renderer as the client program loads it on its first picture
// (the console's PictureLibrary): draws the window as renderWindowToPng does.
#include "platform/render/Render.h"

extern "C" __attribute__((visibility("default"))) bool kdm_render_window_to_png(platform::Window* window,
                                                                                const std::string* path, double scale,
                                                                                std::string* error) {
  return platform::renderWindowToPng(*window, *path, scale, error);
}
