/*
 * Shows the stored records of one lookup history and lets the dealer delete a selection of them.
 * Each appearance reads the table on a background queue and hands the list to the main queue,
 * where reloadData chooses between the list and the empty state. The ticks live in
 * cellEditingStates_, one per row in the order of historyRecords_, so whatever changes the list
 * must bring them back in step. Deletion goes through the store first, then the re-read list, then
 * the table rows.
 */
#include "lookups/LookupPageView.h"
#include "lookups/LookupSupport.h"
#include "lookups/LookupHistoryViewController.h"

#include <algorithm>

#include "core/NavigationBarStyle.h"
#include "core/store/KeyValueStoreManager.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/WeakBind.h"
#include "platform/ui/Window.h"
#include "ui/NoInfoView.h"

#include "platform/ui/NavigationController.h"
#include "core/util/Palette.h"

namespace app {

using platform::Color;
using platform::ControlState;
using platform::Rect;

void LookupHistoryViewController::loadView() {
  const Rect screen = platform::screenBounds();
  auto root = platform::makeView<LookupPageView>(screen);
  root->setBackgroundColor(palette::pageGrey());
  // The text stays empty until viewDidLoad fills it from tipsText.
  tipsLabel_ = LookupSupport::tipsStrip("");
  tableView_ = platform::makeView<platform::TableView>(screen);
  bottomBar_ = platform::makeView<platform::View>(Rect::make(0, 0, screen.width(), kBottomBarHeight));
  bottomBar_->setBackgroundColor(Color::white());
  selectAllButton_ = platform::Button::make();
  selectAllButton_->setFrame(Rect::make(12, 10, 90, 40));
  selectAllButton_->setTitle("全选", ControlState::Normal);
  selectAllButton_->setTitle("取消全选", ControlState::Selected);
  selectAllButton_->setTitleColor(Color::rgb(38, 43, 47), ControlState::Normal);
  deleteButton_ = platform::Button::make();
  deleteButton_->setFrame(Rect::make(screen.width() - 12 - 150, 10, 150, 40));
  deleteButton_->setTitle("确认删除（0）", ControlState::Normal);
  deleteButton_->setTitleColor(Color::white(), ControlState::Normal);
  bottomBar_->addSubview(selectAllButton_);
  bottomBar_->addSubview(deleteButton_);
  root->addSubview(tipsLabel_);
  root->addSubview(tableView_);
  root->addSubview(bottomBar_);
  setView(root);
}

void LookupHistoryViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  if (auto root = std::dynamic_pointer_cast<LookupPageView>(view())) {
    // The frames depend on the final view size, so the list is laid out again when the root
    // reports a layout; the weak binding keeps the view from holding the page alive.
    root->onLayout = platform::weakBind(this, [](LookupHistoryViewController& page) { page.layoutList(); });
  }
  setTitle("查询历史");
  attachBackButton(*this);
  extendViewBehindNavBar(*this, false);
  tipsLabel_->setText(tipsText());
  // Registered before the table is served, since cellForRowAtIndexPath dequeues by identifier.
  registerCell(*tableView_);
  tableView_->setTableFooterView(platform::makeView<platform::View>(Rect::make(0, 0, 0, 0)));
  tableView_->setBackgroundColor(palette::pageGrey());
  tableView_->setSeparatorInset({0, 0, 0, 0});
  tableView_->setLayoutMargins({0, 0, 0, 0});
  LookupSupport::serve(*tableView_, *this);
  attachEditButton();
  LookupSupport::stretch(*deleteButton_, "conformButtonOrange", "conformButtonOrange_pressed");
  deleteButton_->addTarget(this, platform::ControlEventTouchUpInside,
                           platform::weakBind(this, [](LookupHistoryViewController& page, platform::Control&) {
                             page.clickDeleteButton();
                           }));
  selectAllButton_->addTarget(this, platform::ControlEventTouchUpInside,
                              platform::weakBind(this, [](LookupHistoryViewController& page, platform::Control&) {
                                page.clickSelectAllButton();
                              }));
  bottomBar_->setHidden(true);
  layoutList();
}

void LookupHistoryViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  loadHistoryRecords();
}


void LookupHistoryViewController::layoutList() {
  const Rect bounds = view()->bounds();
  tipsLabel_->setFrame(Rect::make(0, 0, bounds.width(), headerTipsHeight_));
  // With a view 600 high, a 30 high tips strip and a 60 high bar, the list starts at 30 and is 510
  // high. The clamp keeps the height from going negative while the view is still smaller than the
  // strip and the bar.
  tableView_->setFrame(
      Rect::make(0, headerTipsHeight_, bounds.width(), std::max(0.0, bounds.height() - headerTipsHeight_ - tableViewBottom_)));
  bottomBar_->setFrame(Rect::make(0, bounds.height() - kBottomBarHeight, bounds.width(), kBottomBarHeight));
  deleteButton_->setFrame(Rect::make(bounds.width() - 12 - 150, 10, 150, 40));
}

void LookupHistoryViewController::attachEditButton() {
  editButton_ = platform::Button::make();
  editButton_->setFrame(Rect::make(0, 0, 55, 30));
  editButton_->titleLabel()->setFont(platform::Font::system(16));
  editButton_->setAdjustsImageWhenHighlighted(false);
  editButton_->setTitle("编辑", ControlState::Normal);
  editButton_->setTitle("取消", ControlState::Selected);
  editButton_->setTitleColor(Color::white(), ControlState::Normal);
  editButton_->setTitleColor(Color::white(), ControlState::Selected);
  editButton_->setTitleColor(Color::rgb(255, 204, 143), ControlState::Highlighted);
  const platform::EdgeInsets caps{4, 4, 4, 4};
  editButton_->setBackgroundImage(platform::Image::named("common_button_white").resizableImage(caps), ControlState::Normal);
  editButton_->setBackgroundImage(platform::Image::named("common_button_white").resizableImage(caps),
                                  ControlState::Selected);
  editButton_->setBackgroundImage(platform::Image::named("common_button_white_pressed").resizableImage(caps),
                                  ControlState::Highlighted);
  editButton_->addTarget(this, platform::ControlEventTouchUpInside,
                         platform::weakBind(this, [](LookupHistoryViewController& page, platform::Control&) {
                           page.clickEditButton();
                         }));
  navigationItem().setRightBarButtonItem(platform::BarButtonItem::withCustomView(editButton_));
}

std::vector<KDMKeyValueItem> LookupHistoryViewController::readRecords() const {
  return KDMKeyValueStoreManager::sharedInstance().getAllItemsFromTable(historyTable(), false).value_or(
      std::vector<KDMKeyValueItem>{});
}

void LookupHistoryViewController::loadHistoryRecords() {
  // The list is read off the main queue and assigned on it only, so nothing else writes it.
  auto show = platform::weakBind(this, [](LookupHistoryViewController& page, std::vector<KDMKeyValueItem>& items) {
    page.historyRecords_ = std::move(items);
    // Ticks are kept by position, so a list of another length clears them: 3 states against 4
    // records become four unticked rows.
    if (page.cellEditingStates_.size() != page.historyRecords_.size()) {
      page.cellEditingStates_.assign(page.historyRecords_.size(), false);
    }
    page.reloadData();
  });
  // Fetched here because the background block must not touch the page, which may be gone by then.
  const std::string table = historyTable();
  platform::globalQueue().async([show, table] {
    auto items = KDMKeyValueStoreManager::sharedInstance().getAllItemsFromTable(table, false).value_or(
        std::vector<KDMKeyValueItem>{});
    // The block is mutable so that show can move the records out of it instead of copying them.
    platform::mainQueue().async([show, items = std::move(items)]() mutable { show(items); });
  });
}

void LookupHistoryViewController::reloadData() {
  // Removed first, so repeated reloads of an empty list do not stack placeholders.
  removeNoInfoView(*tableView_);
  if (historyRecords_.empty()) {
    showNoInfoViewOfType(*tableView_, kEmptyHistoryState, nullptr);
    headerTipsHeight_ = 0;
    editButton_->setHidden(true);
  } else {
    headerTipsHeight_ = kTipsHeight;
    editButton_->setHidden(false);
  }
  // The strip's height may have just changed, so the frames are set before the rows are reloaded.
  layoutList();
  tableView_->reloadData();
}

std::size_t LookupHistoryViewController::selectedCount() const {
  return static_cast<std::size_t>(std::count(cellEditingStates_.begin(), cellEditingStates_.end(), true));
}

void LookupHistoryViewController::setDeleteTitle() {
  // Three ticked rows give 确认删除（3）; the cast matches %ld.
  deleteButton_->setTitle(platform::format("确认删除（%ld）", static_cast<long>(selectedCount())), ControlState::Normal);
}

// Also called by clickDeleteButton to leave edit mode once the list is empty. Both directions
// start from no ticks, and the list gives up the bar's height only while the bar is shown.
void LookupHistoryViewController::clickEditButton() {
  editButton_->setSelected(!editButton_->isSelected());
  const bool editing = editButton_->isSelected();
  tableView_->setEditing(editing, true);
  bottomBar_->setHidden(!editing);
  cellEditingStates_.assign(historyRecords_.size(), false);
  if (editing) {
    tableViewBottom_ = kBottomBarHeight;
  } else {
    tableViewBottom_ = 0;
    selectAllButton_->setSelected(false);
    deleteButton_->setTitle("确认删除（0）", ControlState::Normal);
  }
  reloadData();
}

bool LookupHistoryViewController::isSelectedWhenEditingForCellAtIndexPath(platform::IndexPath path) const {
  return path.row >= 0 && path.row < static_cast<int>(cellEditingStates_.size()) && cellEditingStates_[path.row];
}

void LookupHistoryViewController::setSelected(bool selected, platform::IndexPath path) {
  if (path.row < 0) return;
  // The states may be shorter than the list; the missing ones are added as unticked, so 2 states
  // for 5 records grow to 5 before the row is checked.
  if (cellEditingStates_.size() < historyRecords_.size()) cellEditingStates_.resize(historyRecords_.size(), false);
  if (path.row >= static_cast<int>(cellEditingStates_.size())) return;
  cellEditingStates_[path.row] = selected;
  setDeleteTitle();
}

void LookupHistoryViewController::clickSelectAllButton() {
  // The button is toggled first, because its new state is the value given to every row.
  selectAllButton_->setSelected(!selectAllButton_->isSelected());
  for (std::size_t row = 0; row < historyRecords_.size(); ++row) {
    setSelected(selectAllButton_->isSelected(), {0, static_cast<int>(row)});
  }
  // Visible cells take their ticks from the states only when they are filled, hence the reload.
  reloadData();
}

std::vector<platform::IndexPath> LookupHistoryViewController::indexPathsToBeDeleted() const {
  std::vector<platform::IndexPath> paths;
  // Bounded by both lengths, so a state without a record yields no path.
  for (std::size_t row = 0; row < cellEditingStates_.size() && row < historyRecords_.size(); ++row) {
    if (cellEditingStates_[row]) paths.push_back({0, static_cast<int>(row)});
  }
  return paths;
}

void LookupHistoryViewController::deleteRecordsAtIndexPaths(const std::vector<platform::IndexPath>& paths) {
  auto& store = KDMKeyValueStoreManager::sharedInstance().store();
  for (const auto& path : paths) {
    if (path.row >= 0 && path.row < static_cast<int>(historyRecords_.size())) {
      // The paths refer to the list as it was shown, so it is re-read only after the loop; with
      // rows 1 and 3 ticked, refreshing after the first deletion would move the second to row 2.
      store.deleteObjectById(historyRecords_[path.row].itemId, historyTable());
    }
  }
  historyRecords_ = readRecords();
}

// historyRecords_ must already be without these rows, since numberOfRowsInSection counts from it.
void LookupHistoryViewController::deleteCellsAtIndexPaths(const std::vector<platform::IndexPath>& paths) {
  tableView_->deleteRowsAtIndexPaths(paths, platform::TableViewRowAnimation::Left);
}

void LookupHistoryViewController::clickDeleteButton() {
  const auto paths = indexPathsToBeDeleted();
  if (!paths.empty()) {
    deleteRecordsAtIndexPaths(paths);
    deleteCellsAtIndexPaths(paths);
  }
  // With 2 of 5 records deleted, three unticked states remain. Edit mode stays on for the rest of
  // the list.
  cellEditingStates_.assign(historyRecords_.size(), false);
  selectAllButton_->setSelected(false);
  deleteButton_->setTitle("确认删除（0）", ControlState::Normal);
  // Leaving edit mode also reloads, which brings up the empty state.
  if (historyRecords_.empty() && isEditMode()) clickEditButton();
}

int LookupHistoryViewController::numberOfRowsInSection(platform::TableView& t, int section) {
  (void)t, (void)section;
  return static_cast<int>(historyRecords_.size());
}

std::shared_ptr<platform::TableViewCell> LookupHistoryViewController::cellForRowAtIndexPath(platform::TableView& t,
                                                                                            platform::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<LookupHistoryCell>(t.dequeueReusableCellWithIdentifier(cellIdentifier(), path));
  // A row outside the list returns its cell unfilled; a failed cast returns null.
  if (!cell || path.row < 0 || path.row >= static_cast<int>(historyRecords_.size())) return cell;
  fillCell(*cell, historyRecords_[path.row].itemObject);
  // A reused cell may carry the tick of another row, so it is set from the page's state.
  if (isEditMode()) cell->setSelectToDelete(isSelectedWhenEditingForCellAtIndexPath(path));
  // The callback is stored in the cell itself, so a strong reference here would be a cycle that
  // keeps the cell alive.
  std::weak_ptr<LookupHistoryCell> weakCell = cell;
  cell->selectedWhenEditing = platform::weakBind(this, [weakCell](LookupHistoryViewController& page, bool selected) {
    auto shown = weakCell.lock();
    if (!shown) return;
    // The row is looked up at the tap, since deletions above it shift it: row 3 becomes row 2
    // after row 1 is deleted.
    auto at = page.tableView_->indexPathForCell(*shown);
    if (!at) return;
    page.setSelected(selected, *at);
    // Ticking the last open row turns the button to 取消全选, and unticking one turns it back.
    page.selectAllButton_->setSelected(page.selectedCount() == page.historyRecords_.size());
  });
  return cell;
}

double LookupHistoryViewController::heightForRowAtIndexPath(platform::TableView& t, platform::IndexPath path) {
  (void)t, (void)path;
  return cellHeight();
}

void LookupHistoryViewController::didSelectRowAtIndexPath(platform::TableView& t, platform::IndexPath path) {
  // In edit mode only the check buttons change the ticks.
  if (isEditMode()) {
    t.deselectRowAtIndexPath(path, false);
    return;
  }
  if (path.row < 0 || path.row >= static_cast<int>(historyRecords_.size())) return;
  t.deselectRowAtIndexPath(path, true);
  openRecord(historyRecords_[path.row].itemObject);
}

}  // namespace app
