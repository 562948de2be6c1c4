// "限迁标准查询": the two ways into the moved-in emission standards (one city, or the cities of
// a level). No page opens it; it is kept for a future entry and reachable by class name.
#pragma once

#include <memory>
#include <string>

#include "core/BaseViewController.h"
#include "platform/ui/Control.h"

namespace app {

class EmissionRestrictionViewController : public BaseViewController {
 public:
  std::string className() const override { return "EmissionRestrictionViewController"; }

  void loadView() override;
  void viewDidLoad() override;
  void clickSingleAreaButton();
  void clickAllAreaButton();

  const std::shared_ptr<platform::Button>& singleAreaButton() const { return singleAreaButton_; }
  const std::shared_ptr<platform::Button>& allAreaButton() const { return allAreaButton_; }

 private:
  std::shared_ptr<platform::Button> singleAreaButton_, allAreaButton_;
};

}  // namespace app
