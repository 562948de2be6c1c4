// The registration-success page, the window's root after a registration: to the auction hall
// (sign in again and show home) or apply for the right to bid.
#pragma once

#include <memory>
#include <string>

#include "core/BaseViewController.h"
#include "platform/ui/Control.h"

namespace app {

class RegisterSuccessViewController : public BaseViewController {
 public:
  std::string className() const override { return "RegisterSuccessViewController"; }
  // Slides a new page in over the window and makes it the root (page type 3).
  static void show();

  void loadView() override;
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void clickAuctionHallButton();
  void clickApplyAuctionAuthorityButton();

  std::shared_ptr<platform::Button> goHomeButton() const { return goHome_.lock(); }
  std::shared_ptr<platform::Button> applyButton() const { return apply_.lock(); }

 private:
  std::weak_ptr<platform::Button> goHome_, apply_;
};

}  // namespace app
