// The filter page under the car list's "筛选" button: four groups of options (price, age,
// condition, and for the list over the centre cities the car source), any number chosen in each.
// Every tap reports the count of chosen options to the list at once; the list changes its filter
// only on confirm, when the chosen names go over as server codes. The ticks stay between
// showings; reset clears them without touching the list's filter.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/BaseViewController.h"
#include "discovery/ChooseCarSelectionsModel.h"
#include "platform/ui/Control.h"
#include "platform/ui/TableView.h"

namespace app {

class ClassifyViewController : public BaseViewController,
                               public platform::TableViewDataSource,
                               public platform::TableViewDelegate {
 public:
  static constexpr char kLayoutName[] = "ClassifyViewController";
  static constexpr int kGroupCount = 4;
  static constexpr int kSourceGroup = 3;
  static constexpr double kHeaderHeight = 45;
  static constexpr double kEndRowHeight = 65;
  using CodeLists = std::array<ChooseCarSelectionsModel::Codes, kGroupCount>;
  // The code lists on confirm (none after a tap or a reset), the count, and whether to close.
  using HandleSelections = std::function<void(const std::optional<CodeLists>&, int64_t count, bool isFolding)>;

  ClassifyViewController();
  std::string className() const override { return "ClassifyViewController"; }
  static void registerLayout();
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;

  int64_t carListType() const { return carListType_; }
  void setCarListType(int64_t type) { carListType_ = type; }
  void setHandleSelections(HandleSelections f) { handleSelections_ = std::move(f); }

  const std::vector<std::string>& filterArr() const { return filterArr_; }
  const std::vector<std::vector<std::string>>& selectionsArr() const { return selectionsArr_; }
  const std::vector<std::vector<std::string>>& selectionsStatusArr() const { return selectionsStatusArr_; }
  std::shared_ptr<platform::TableView> tableView() const { return tableView_.lock(); }
  std::shared_ptr<platform::Button> toUpgradeButton() const { return toUpgradeButton_.lock(); }
  std::shared_ptr<platform::Button> finishedButton() const { return finishedButton_.lock(); }

  // The number of chosen options over all groups.
  int64_t numberOfSelections() const;
  // A row's new statuses (from its tick buttons).
  void storageSelections(int section, const std::vector<std::string>& statuses);
  void toUpGradeButtonClicked();
  void finishedButtonClicked();

  int numberOfSectionsInTableView(platform::TableView&) override { return kGroupCount + 1; }
  int numberOfRowsInSection(platform::TableView&, int) override { return 1; }
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 platform::IndexPath path) override;
  double heightForRowAtIndexPath(platform::TableView& table, platform::IndexPath path) override;
  double heightForHeaderInSection(platform::TableView& table, int section) override;
  double heightForFooterInSection(platform::TableView& table, int section) override;
  std::shared_ptr<platform::View> viewForHeaderInSection(platform::TableView& table, int section) override;
  std::shared_ptr<platform::View> viewForFooterInSection(platform::TableView& table, int section) override;

 private:
  bool isGroupShown(int section) const;
  static long buttonsPerLine(int section);
  void initializeSelectionStatus();
  void toUpgradeButtonStyle();
  ChooseCarSelectionsModel::Codes arrayOfSelectionToPostIndexArr(int group) const;

  int64_t carListType_ = 2;
  HandleSelections handleSelections_;
  std::vector<std::string> filterArr_;
  std::vector<std::vector<std::string>> selectionsArr_;
  std::vector<std::vector<std::string>> selectionsStatusArr_;
  std::weak_ptr<platform::TableView> tableView_;
  std::weak_ptr<platform::Button> toUpgradeButton_;
  std::weak_ptr<platform::Button> finishedButton_;
};

}  // namespace app
