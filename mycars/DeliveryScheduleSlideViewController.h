// The delivery schedule ("交付进度"): the dealer's bought cars in three lists by delivery state,
// side by side in a paging scroll view under a tab bar ("交付中", "交付争议", "交付完成"). A tab
// tap moves to its list and reloads it with the overlay; a swipe only moves the tab along.
#pragma once

#include <cstdint>
#include <memory>

#include "core/BaseViewController.h"
#include "mycars/BoughtCarsViewController.h"
#include "platform/ui/ScrollView.h"
#include "ui/SharedViews.h"

namespace app {

class DeliveryScheduleSlideViewController : public BaseViewController, public platform::ScrollViewDelegate {
 public:
  DeliveryScheduleSlideViewController();
  std::string className() const override { return "DeliveryScheduleSlideViewController"; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // Makes the scroll view and the three lists.
  void createTables();
  // Brings the tab bar in line with `type`.
  void switchBarButtons();
  // The tab bar's block.
  void barButtonClicked(long index);

  void scrollViewDidScroll(platform::ScrollView& scrollView) override;
  void scrollViewDidEndScrollingAnimation(platform::ScrollView& scrollView) override;

  int64_t type() const { return type_; }
  double height() const { return height_; }
  const std::shared_ptr<KDMBarButtonView>& barView() const { return barView_; }
  const std::shared_ptr<platform::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<BoughtCarsViewController>& deliveryingController() const { return deliveryingController_; }
  const std::shared_ptr<BoughtCarsViewController>& arbitrationController() const { return arbitrationController_; }
  const std::shared_ptr<BoughtCarsViewController>& deliveriedController() const { return deliveriedController_; }
  // The list of a tab (0, 1, 2); none for another index.
  std::shared_ptr<BoughtCarsViewController> listOfTab(long index) const;

 private:
  void layOutLists();
  void becomeScrollDelegate();

  std::shared_ptr<KDMBarButtonView> barView_;
  int64_t type_ = 0;
  std::shared_ptr<BoughtCarsViewController> deliveryingController_;
  std::shared_ptr<BoughtCarsViewController> arbitrationController_;
  std::shared_ptr<BoughtCarsViewController> deliveriedController_;
  std::shared_ptr<platform::ScrollView> scrollView_;
  double height_ = 0;
};

}  // namespace app
