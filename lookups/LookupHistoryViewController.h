// The list both lookup histories share: the rows of one history table of the store, the most
// recently first-recorded query on top, read off the main queue every time the page is about to
// appear. A tap re-opens the query. In edit mode rows are ticked one by one or all at once and
// deleted; a tips strip above the list shows while there are rows, and an empty history shows
// "暂无查询历史记录".
//
// A history names its table, its row class and height, fills a row from a stored record and
// opens a record.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/BaseViewController.h"
#include "core/store/KeyValueStore.h"
#include "lookups/LookupHistoryCell.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

class LookupHistoryViewController : public BaseViewController,
                                    public platform::TableViewDataSource,
                                    public platform::TableViewDelegate {
 public:
  static constexpr double kTipsHeight = 47;
  static constexpr double kBottomBarHeight = 60;
  static constexpr int kEmptyHistoryState = 16;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // Reads the history off the main queue and shows it on the main queue.
  void loadHistoryRecords();
  void reloadData();
  void attachEditButton();
  void clickEditButton();
  void clickSelectAllButton();
  void clickDeleteButton();
  bool isSelectedWhenEditingForCellAtIndexPath(platform::IndexPath path) const;
  void setSelected(bool selected, platform::IndexPath path);
  std::vector<platform::IndexPath> indexPathsToBeDeleted() const;
  void deleteRecordsAtIndexPaths(const std::vector<platform::IndexPath>& paths);
  void deleteCellsAtIndexPaths(const std::vector<platform::IndexPath>& paths);

  const std::vector<KDMKeyValueItem>& historyRecords() const { return historyRecords_; }
  std::size_t selectedCount() const;
  bool isEditMode() const { return editButton_ && editButton_->isSelected(); }
  const std::shared_ptr<platform::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<platform::Button>& editButton() const { return editButton_; }
  const std::shared_ptr<platform::View>& bottomBar() const { return bottomBar_; }
  const std::shared_ptr<platform::Button>& selectAllButton() const { return selectAllButton_; }
  const std::shared_ptr<platform::Button>& deleteButton() const { return deleteButton_; }
  double headerTipsViewHeightConstraint() const { return headerTipsHeight_; }
  double tableViewBottomConstraint() const { return tableViewBottom_; }

  int numberOfRowsInSection(platform::TableView& t, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& t,
                                                                 platform::IndexPath path) override;
  double heightForRowAtIndexPath(platform::TableView& t, platform::IndexPath path) override;
  void didSelectRowAtIndexPath(platform::TableView& t, platform::IndexPath path) override;

 protected:
  virtual std::string historyTable() const = 0;
  virtual std::string cellIdentifier() const = 0;
  virtual void registerCell(platform::TableView& table) = 0;
  virtual double cellHeight() const = 0;
  virtual std::string tipsText() const = 0;
  virtual void fillCell(LookupHistoryCell& cell, const platform::Json& record) = 0;
  virtual void openRecord(const platform::Json& record) = 0;

 private:
  std::vector<KDMKeyValueItem> readRecords() const;
  void layoutList();
  void setDeleteTitle();

  std::vector<KDMKeyValueItem> historyRecords_;
  std::vector<bool> cellEditingStates_;
  double headerTipsHeight_ = 0;
  double tableViewBottom_ = 0;
  std::shared_ptr<platform::TableView> tableView_;
  std::shared_ptr<platform::Label> tipsLabel_;
  std::shared_ptr<platform::View> bottomBar_;
  std::shared_ptr<platform::Button> editButton_, selectAllButton_, deleteButton_;
};

}  // namespace app
