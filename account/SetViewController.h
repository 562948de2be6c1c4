// The settings page: the switches for sound and vibration on auction events, and the cache
// cleaner with the current cache size. Every value lives in the setting manager, so leaving the
// page needs no saving; a switch the device could not save goes back and the dealer is told.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/BaseViewController.h"
#include "platform/ui/TableView.h"

namespace app {

class SetViewController : public BaseViewController,
                          public platform::TableViewDataSource,
                          public platform::TableViewDelegate {
 public:
  static constexpr double kRowHeight = 49;

  SetViewController() = default;
  std::string className() const override { return "SetViewController"; }

  std::shared_ptr<platform::TableView> mainTableView() const { return mainTableView_; }
  bool isAbleSound() const { return isAbleSound_; }
  bool isAbleShake() const { return isAbleShake_; }
  const std::optional<std::string>& memorySize() const { return memorySize_; }

  void loadView() override;
  void viewDidLoad() override;

  void changeVoiceStatus();
  void changeShakeStatus();
  void clearCache();

  int numberOfRowsInSection(platform::TableView& t, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& t, platform::IndexPath path) override;
  double heightForRowAtIndexPath(platform::TableView& t, platform::IndexPath path) override;
  void didSelectRowAtIndexPath(platform::TableView& t, platform::IndexPath path) override;

 private:
  void measureCache();
  // After a switch could not be saved: the row shows the saved value again and an alert says so.
  void showNotSaved(int row, bool saved);

  std::shared_ptr<platform::TableView> mainTableView_;
  std::shared_ptr<platform::View> headerView_, footView_;
  bool isAbleSound_ = true;
  bool isAbleShake_ = false;
  std::optional<std::string> memorySize_;
};

}  // namespace app
