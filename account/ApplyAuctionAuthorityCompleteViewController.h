// The application-complete page, the window's root after an accepted application; its one button
// signs in again and shows home.
#pragma once

#include <memory>
#include <string>

#include "core/BaseViewController.h"
#include "platform/ui/Control.h"

namespace app {

class ApplyAuctionAuthorityCompleteViewController : public BaseViewController {
 public:
  std::string className() const override { return "ApplyAuctionAuthorityCompleteViewController"; }
  // Slides a new page in over the window and makes it the root (page type 4).
  static void show();

  void loadView() override;
  void viewDidLoad() override;
  void clickHomeButton();

  std::shared_ptr<platform::Button> homeButton() const { return home_.lock(); }

 private:
  std::weak_ptr<platform::Button> home_;
};

}  // namespace app
