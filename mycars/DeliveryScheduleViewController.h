// The delivery schedule with one list on screen at a time: the tab bar swaps the three lists by
// delivery state without reloading them.
#pragma once

#include <cstdint>
#include <memory>

#include "core/BaseViewController.h"
#include "mycars/BoughtCarsViewController.h"
#include "ui/SharedViews.h"

namespace app {

class DeliveryScheduleViewController : public BaseViewController {
 public:
  DeliveryScheduleViewController();
  std::string className() const override { return "DeliveryScheduleViewController"; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // Makes the three lists, children without their views yet.
  void createTables();
  // Puts the list of `type` on screen in place of the one there.
  void switchBarButtons();
  void barButtonClicked(long index);
  // Takes the list on screen away.
  void removeCurrentViewController();

  int64_t type() const { return type_; }
  const std::shared_ptr<KDMBarButtonView>& barView() const { return barView_; }
  const std::shared_ptr<BoughtCarsViewController>& currentSelectionController() const {
    return currentSelectionController_;
  }
  const std::shared_ptr<BoughtCarsViewController>& deliveryingController() const { return deliveryingController_; }
  const std::shared_ptr<BoughtCarsViewController>& arbitrationController() const { return arbitrationController_; }
  const std::shared_ptr<BoughtCarsViewController>& deliveriedController() const { return deliveriedController_; }

 private:
  std::shared_ptr<BoughtCarsViewController> listOfType(int64_t type) const;

  std::shared_ptr<KDMBarButtonView> barView_;
  int64_t type_ = 0;
  std::shared_ptr<BoughtCarsViewController> deliveryingController_;
  std::shared_ptr<BoughtCarsViewController> arbitrationController_;
  std::shared_ptr<BoughtCarsViewController> deliveriedController_;
  std::shared_ptr<BoughtCarsViewController> currentSelectionController_;
  bool isTransition_ = false;
  bool isFirstIn_ = false;
};

}  // namespace app
