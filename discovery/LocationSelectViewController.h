// The city chooser: an overlay over the whole window with a "全国" box above one box per centre
// city, a confirm and a close button. At most one shows at a time. It writes the selection only on
// confirm (the ticked cities) and on close when nothing was ever selected (all cities).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "discovery/LocationCityCheckView.h"
#include "platform/foundation/Observable.h"
#include "platform/ui/ViewController.h"

namespace app {

inline constexpr char kLocationViewWillShowNotification[] = "LocationViewWillShowNotification";
inline constexpr char kLocationViewWillDismissNotification[] = "LocationViewWillDismissNotification";

class LocationSelectViewController : public platform::ViewController {
 public:
  static constexpr char kLayoutName[] = "LocationSelectViewController";
  static constexpr platform::Seconds kFadeDuration = 0.3;

  LocationSelectViewController();
  std::string className() const override { return "LocationSelectViewController"; }
  static void registerLayout();

  // Opens the chooser over the key window unless one shows.
  static void show();
  // Closes the showing chooser; the notification goes out in any case.
  static void dismiss();
  // The chooser showing, if any.
  static std::shared_ptr<LocationSelectViewController> showing();

  // Layout values: four boxes a row, 30 points high, 13 apart in a row and 20 between rows, the
  // first at (13, 116) in the container.
  static int countForRow() { return 4; }
  static double buttonHeight() { return 30; }
  static double buttonIntervalX() { return 13; }
  static double buttonIntervalY() { return 20; }
  static platform::Point buttonsOrigin() { return {13, 116}; }
  // Whole points: (screen width - 5 x 13) cut, then divided by 4 with the fraction dropped.
  static double buttonWidth();
  // The container's height for `boxes` city boxes.
  static double containerHeightForBoxes(std::size_t boxes);

  void viewDidLoad() override;
  // Lays the boxes out in the container (each time the chooser is about to show).
  void layoutCityButtons();

  void clickConfirmButton();
  void clickDismissButton();
  // The titles of the ticked city boxes, in box order.
  std::vector<std::string> selectedCities() const;
  void centerCitiesUpdated();

  const std::shared_ptr<LocationCityCheckView>& allButton() const { return allButton_; }
  const std::vector<std::shared_ptr<LocationCityCheckView>>& buttons() const { return buttons_; }
  std::shared_ptr<platform::View> cityButtonsContainer() const { return outlet<platform::View>("cityButtonsContainer"); }
  std::shared_ptr<platform::Button> confirmButton() const { return outlet<platform::Button>("confirmButton"); }

 private:
  void buildCityButtons();
  void autoSelectCurrentCityButtons();
  void cityStatusChanged(bool selected);

  std::shared_ptr<LocationCityCheckView> allButton_;
  std::vector<std::shared_ptr<LocationCityCheckView>> buttons_;
  platform::Subscription citiesUpdated_;
};

}  // namespace app
