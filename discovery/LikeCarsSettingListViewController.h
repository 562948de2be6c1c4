// "车源偏好": the dealer's car-source preferences with a note that the system recommends cars
// from them. The list is a fixed sample of five rows, built afresh each time the page shows; it
// keeps nothing and sends nothing. A row opens its condition in the editor to look at (confirm
// only checks); "添加" opens the editor on a new condition, which saving stores as the dealer's
// subscription. A row can be deleted from the list shown.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/BaseViewController.h"
#include "discovery/ChooseCarSelectionsModel.h"
#include "discovery/PreferanceListTableViewCell.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

class LikeCarsSettingListViewController : public BaseViewController,
                                          public platform::TableViewDataSource,
                                          public platform::TableViewDelegate {
 public:
  static constexpr int kSampleRows = 5;
  static constexpr double kRowHeight = 75;

  LikeCarsSettingListViewController() = default;
  ~LikeCarsSettingListViewController() override;
  std::string className() const override { return "LikeCarsSettingListViewController"; }
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void backButtonPressed() override;

  void refreshData() { requestListData(); }
  void requestListData();
  // The chosen options of the price, age, condition and auction-type groups, joined by "，".
  static std::string filterString(const ChooseCarSelectionsModel& condition);
  void helpButtonClicked();
  // A committed swipe-to-delete of a row: gone from the list shown only.
  void commitDeleteRow(std::size_t row);

  const std::vector<std::shared_ptr<ChooseCarSelectionsModel>>& dataArr() const { return dataArr_; }
  std::shared_ptr<platform::TableView> tableView() const { return tableView_; }
  std::shared_ptr<platform::Label> reminderLabel() const { return reminderLabel_; }

  // TableViewDataSource / TableViewDelegate
  int numberOfRowsInSection(platform::TableView&, int) override { return static_cast<int>(dataArr_.size()); }
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 platform::IndexPath path) override;
  double heightForRowAtIndexPath(platform::TableView&, platform::IndexPath) override { return kRowHeight; }
  void didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath path) override;
  // Every row may be swiped to delete.
  bool canEditRowAtIndexPath(platform::TableView&, platform::IndexPath) override { return true; }
  void commitEditingStyle(platform::TableView& table, platform::TableViewCellEditingStyle style,
                          platform::IndexPath path) override;

 private:
  std::shared_ptr<platform::TableView> tableView_;
  std::shared_ptr<platform::Label> reminderLabel_;
  std::vector<std::shared_ptr<ChooseCarSelectionsModel>> dataArr_;
};

}  // namespace app
