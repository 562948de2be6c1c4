// The centre-city entry in the navigation bar of the app's pages. The entry is made by the
// car-discovery code, which installs its maker here; until it does, the entry is a blank button of
// the frame.
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/ViewController.h"

namespace app {

using CityButtonMaker = std::function<std::shared_ptr<platform::View>(platform::Rect frame, double rightIndent)>;
void setCityButtonMaker(CityButtonMaker maker);
// The city entry of frame (0, 0, 80, 32) with right indent 0 as the right item.
void attachCityButton(platform::ViewController& page);

}  // namespace app
