// The valuation history: the last ten valuations, newest first. A row re-opens its valuation on
// the result page, which asks for the prices again without recording it anew. In edit mode rows
// are ticked (one by one or all) and deleted.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/BaseViewController.h"
#include "core/store/KeyValueStore.h"
#include "platform/ui/Control.h"
#include "platform/ui/TableView.h"

namespace app {

// The page must be owned by a shared_ptr before its view loads, since it hands out shared pointers
// to itself as data source and delegate. Its selection is tied to row positions, so code that
// replaces the items must also clear or rebuild the ticks.
class CarValuationHistoryController : public BaseViewController,
                                      public platform::TableViewDataSource,
                                      public platform::TableViewDelegate {
 public:
  // Also the amount by which the table is shortened in edit mode.
  static constexpr double kEditBarHeight = 79;
  static constexpr int kEmptyHistoryState = 16;

  std::string className() const override { return "CarValuationHistoryController"; }

  // Set by the form: true clears it.
  std::function<void(bool)> isClearDataBlock;

  const std::vector<KDMKeyValueItem>& requestDataArray() const { return requestDataArray_; }
  // Row numbers as decimal text, in the order of ticking and without duplicates.
  const std::vector<std::string>& selectedDataArray() const { return selectedDataArray_; }
  bool isEditState() const { return isEditState_; }
  const std::shared_ptr<platform::TableView>& mainTableView() const { return mainTableView_; }
  const std::shared_ptr<platform::Button>& editButton() const { return editButton_; }
  const std::shared_ptr<platform::Button>& selectAllItemButton() const { return selectAllItemButton_; }
  const std::shared_ptr<platform::Button>& confirmDeleteButton() const { return confirmDeleteButton_; }
  // Either 0 or kEditBarHeight.
  double tablviewToBottomConstraint() const { return tablviewToBottom_; }

  void loadView() override;
  void viewDidLoad() override;

  // Returns before the items arrive; the list changes later, on the main queue.
  void getDataArray();
  void clickEditButton();
  void clickSelectAllButton();
  // Follows the current state of the select-all button: ticks all rows when it is on, clears them
  // when it is off.
  void selectAllDataArray();
  // Does nothing when no row is ticked.
  void deleteData();
  void updataSelectedDataArrayWithRow(int row, bool isSelect);
  // Brings the select-all button and the count in the delete button's title in line with the
  // ticks.
  void testCanDelete();
  std::vector<platform::IndexPath> indexPathsToBeDeleted() const;

  int numberOfRowsInSection(platform::TableView& t, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& t,
                                                                 platform::IndexPath path) override;
  double heightForRowAtIndexPath(platform::TableView& t, platform::IndexPath path) override;
  void didSelectRowAtIndexPath(platform::TableView& t, platform::IndexPath path) override;
  void didDeselectRowAtIndexPath(platform::TableView& t, platform::IndexPath path) override;

 private:
  // Takes over the items and reloads the table; call it on the main queue.
  void showItems(std::vector<KDMKeyValueItem> items);
  void layoutList();
  // Shared by selection and deselection: ticks in edit mode, opens the result page otherwise.
  void tapRow(platform::TableView& t, platform::IndexPath path);

  // The row count comes from here, so it must be up to date before the table is told to delete
  // rows.
  std::vector<KDMKeyValueItem> requestDataArray_;
  std::vector<std::string> selectedDataArray_;
  bool isEditState_ = false;
  double tablviewToBottom_ = 0;
  std::shared_ptr<platform::TableView> mainTableView_;
  std::shared_ptr<platform::View> footView_, editBar_;
  std::shared_ptr<platform::Button> editButton_, selectAllItemButton_, confirmDeleteButton_;
};

}  // namespace app
