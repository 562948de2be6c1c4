// How a car list opens the live car page of one car. The car page belongs to the live auction;
// until it can be reached from here, the list shows a plain page titled with the publish id, which
// hands the id back to the list when it closes, as the car page does.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/ViewController.h"

namespace app {

class ChooseCarViewController;

// Pushes the live car page of `publishId` (mode 0) on the list's navigation stack, animated.
void pushLiveCarPageFromList(ChooseCarViewController& list, const std::string& publishId);

}  // namespace app
