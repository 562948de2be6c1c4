// The way into the emission lookup from the home page: the disclaimer until the dealer accepts
// it (the flag lives in the user defaults and is cleared at sign-out), then the lookup home as the
// root of a new navigation stack shown with the push-like presentation.
#pragma once

#include <memory>

#include "platform/ui/ViewController.h"

namespace app {

class EmissionLookupEntry {
 public:
  // The home's emission button.
  static void open(platform::ViewController& presenter);
  // Shows a new lookup home over the top page and marks the disclaimer as accepted.
  static void presentLookup(platform::ViewController& presenter);
};

// The disclaimer for openers that know pages only by class name ("HomeEmissionTipsAlertView"):
// a page that, once shown (presented in its own stack or pushed), takes itself away again and
// shows the disclaimer over the page beneath; confirm then opens the lookup there.
class HomeEmissionTipsAlertController : public platform::ViewController {
 public:
  std::string className() const override { return "HomeEmissionTipsAlertController"; }
  void loadView() override;
  void viewDidAppear(bool animated) override;

 private:
  bool shown_ = false;
};

}  // namespace app
