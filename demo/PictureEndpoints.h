// The marketplace's picture host: car photos, brand logos and banners are addresses of the form
//
//   GET "/images/<name>.jpg"   a JPEG
//   GET "/images/<name>.png"   a PNG
//
// and each name gets its own small picture, the same one every time: a car's side view over a
// road, its colours drawn from a digest of the name. A name ending in "_middle" is the medium-size
// copy of the picture without it (half the size). Any other file type under "/images/" is not
// found. The server's faults apply to "/images/*" as a whole or to one picture's path.
#pragma once

#include <string>

#include "demo/Server.h"

namespace demo {

inline constexpr int kPictureWidth = 320;
inline constexpr int kPictureHeight = 240;

// The encoded picture for a name and a type ("jpg" or "png"); empty for another type.
std::string demoPicture(const std::string& name, const std::string& type);

// Registers GET "/images/*".
void installPictureEndpoints(Server& server);

}  // namespace demo
