// How a car list opens the live car page of one car.
#pragma once

#include <string>

namespace app {

class ChooseCarViewController;

// Pushes the car page of `publishId` in live mode (0) on the list's navigation stack, animated.
// When the list shows again it is handed the publish id the car page was showing last (the page
// may have moved on to the next car of its sale).
void pushLiveCarPageFromList(ChooseCarViewController& list, const std::string& publishId);

}  // namespace app
