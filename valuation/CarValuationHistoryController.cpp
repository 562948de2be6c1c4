/*
 * Shows the stored valuations in a table, opens one on the result page, and deletes ticked ones
 * from the store. Records are read on a background queue and handed to showItems on the main
 * queue, which replaces requestDataArray_ and reloads. Ticks live in selectedDataArray_ as row
 * numbers into that array, so they lose their meaning as soon as the array changes and are cleared
 * on deletion. A tap in edit mode goes through the cell, whose block brings the new state back to
 * updataSelectedDataArrayWithRow; outside edit mode the same tap pushes the result page.
 */
#include "valuation/CarValuationHistoryController.h"

#include <algorithm>

#include "core/BackButtonHandling.h"
#include "core/NavigationBarStyle.h"
#include "core/store/KeyValueStoreManager.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/WeakBind.h"
#include "platform/ui/Window.h"
#include "ui/NoInfoView.h"
#include "valuation/CarValuationHistoryCell.h"
#include "valuation/CarValuationResultController.h"
#include "valuation/CarValuationStoreModel.h"
#include "core/util/Palette.h"

namespace app {

using platform::Color;
using platform::Rect;

namespace {

// A table that yields no value is treated as an empty history, so callers need no separate case
// for it. The read runs on the calling thread.
std::vector<KDMKeyValueItem> readHistory() {
  return KDMKeyValueStoreManager::sharedInstance().getAllItemsFromTable(kCheckCarValuationTable, false).value_or(
      std::vector<KDMKeyValueItem>{});
}

// The record is parsed afresh from the stored item at each call; the page keeps the items
// themselves because deletion needs their itemId.
CarValuationStoreModel recordOf(const KDMKeyValueItem& item) {
  CarValuationStoreModel record;
  record.reflectDataFromJsonObject(item.itemObject);
  return record;
}

}  // namespace

void CarValuationHistoryController::loadView() {
  const Rect screen = platform::screenBounds();
  auto root = platform::makeView<platform::View>(screen);
  root->setBackgroundColor(palette::pageGrey());
  editBar_ = platform::makeView<platform::View>(Rect::make(0, 0, screen.width(), kEditBarHeight));
  editBar_->setBackgroundColor(Color::white());
  selectAllItemButton_ = platform::Button::make();
  selectAllItemButton_->setFrame(Rect::make(12, 17, 90, 44));
  selectAllItemButton_->setTitle("全选", platform::ControlState::Normal);
  selectAllItemButton_->setTitle("取消全选", platform::ControlState::Selected);
  selectAllItemButton_->setTitleColor(Color::rgb(38, 43, 47), platform::ControlState::Normal);
  confirmDeleteButton_ = platform::Button::make();
  confirmDeleteButton_->setFrame(Rect::make(screen.width() - 12 - 150, 17, 150, 44));
  confirmDeleteButton_->setTitle("确认删除（0）", platform::ControlState::Normal);
  confirmDeleteButton_->setTitleColor(Color::white(), platform::ControlState::Normal);
  editBar_->addSubview(selectAllItemButton_);
  editBar_->addSubview(confirmDeleteButton_);
  mainTableView_ = platform::makeView<platform::TableView>(screen);
  footView_ = platform::makeView<platform::View>(Rect::make(0, 0, screen.width(), 0));
  // The edit bar goes in before the table, so the full-height table covers it until layoutList
  // shortens the table.
  root->addSubview(editBar_);
  root->addSubview(mainTableView_);
  setView(root);
}

void CarValuationHistoryController::layoutList() {
  const Rect bounds = view()->bounds();
  // With a view 600 high the table takes 600 outside edit mode and 600 - 79 = 521 in it, which
  // uncovers the bar standing at 521. The bar itself does not move between the two states.
  mainTableView_->setFrame(Rect::make(0, 0, bounds.width(), std::max(0.0, bounds.height() - tablviewToBottom_)));
  editBar_->setFrame(Rect::make(0, bounds.height() - kEditBarHeight, bounds.width(), kEditBarHeight));
}

void CarValuationHistoryController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle("查询历史");
  mainTableView_->setBackgroundView(nullptr);
  mainTableView_->setBackgroundColor(palette::pageGrey());
  attachBackButton(*this);
  extendViewBehindNavBar(*this, false);
  mainTableView_->registerClass<CarValuationHistoryCell>(kCarValuationHistoryCellIdentifier);
  mainTableView_->setTableFooterView(footView_);
  mainTableView_->setSeparatorInset({0, 0, 0, 0});
  mainTableView_->setLayoutMargins({0, 0, 0, 0});
  // Rows have to stay selectable during editing, because tapRow turns a tap on the row's body into
  // a tick.
  mainTableView_->setAllowsMultipleSelectionDuringEditing(true);
  auto self = shared_from_this();
  // Both pointers share ownership with the page while pointing at its interface part, so the page
  // must already be held by a shared_ptr when its view loads.
  mainTableView_->setDataSource(std::shared_ptr<platform::TableViewDataSource>(self, this));
  mainTableView_->setDelegate(std::shared_ptr<platform::TableViewDelegate>(self, this));

  editButton_ = platform::Button::make();
  editButton_->setFrame(Rect::make(0, 0, 55, 30));
  editButton_->titleLabel()->setFont(platform::Font::system(16));
  editButton_->setTitle("编辑", platform::ControlState::Normal);
  editButton_->setTitleColor(Color::rgb(255, 204, 143), platform::ControlState::Highlighted);
  const platform::EdgeInsets caps{4, 4, 4, 4};
  editButton_->setBackgroundImage(platform::Image::named("common_button_white").resizableImage(caps),
                                  platform::ControlState::Normal);
  editButton_->setBackgroundImage(platform::Image::named("common_button_white_pressed").resizableImage(caps),
                                  platform::ControlState::Highlighted);
  // The page holds the button and the button holds this handler; the weak binding keeps that from
  // becoming an ownership cycle. The other two buttons are bound in the same way.
  editButton_->addTarget(
      this, platform::ControlEventTouchUpInside,
      platform::weakBind(this, [](CarValuationHistoryController& page, platform::Control&) {
        page.clickEditButton();
      }));
  navigationItem().setRightBarButtonItem(platform::BarButtonItem::withCustomView(editButton_));

  confirmDeleteButton_->setBackgroundImage(platform::Image::named("checkPriceButton").resizableImage(caps),
                                           platform::ControlState::Normal);
  confirmDeleteButton_->setBackgroundImage(platform::Image::named("checkPriceButton_pressed").resizableImage(caps),
                                           platform::ControlState::Highlighted);
  confirmDeleteButton_->setBackgroundImage(platform::Image::named("disableSelectButton").resizableImage(caps),
                                           platform::ControlState::Disabled);
  confirmDeleteButton_->addTarget(
      this, platform::ControlEventTouchUpInside,
      platform::weakBind(this, [](CarValuationHistoryController& page, platform::Control&) {
        page.deleteData();
      }));
  selectAllItemButton_->addTarget(
      this, platform::ControlEventTouchUpInside,
      platform::weakBind(this, [](CarValuationHistoryController& page, platform::Control&) {
        page.clickSelectAllButton();
      }));
  layoutList();
  // Comes last because showItems works on the edit button and the table set up above.
  getDataArray();
}

void CarValuationHistoryController::getDataArray() {
  // Bound here, on the main queue: the reading thread carries only the weak reference.
  auto show = platform::weakBind(
      this, [](CarValuationHistoryController& page, std::vector<KDMKeyValueItem>& items) {
        page.showItems(std::move(items));
      });
  // The store is read off the main queue so that a slow read does not hold up the screen. The
  // items are moved into the second block, which must be mutable because showItems takes them over
  // from there.
  platform::globalQueue().async([show] {
    auto items = readHistory();
    platform::mainQueue().async([show, items = std::move(items)]() mutable { show(items); });
  });
}

void CarValuationHistoryController::showItems(std::vector<KDMKeyValueItem> items) {
  // This runs again after each deletion, so an earlier empty-state view is removed before a new
  // one may be added. With no items the edit button is hidden too, as there is nothing to tick.
  removeNoInfoView(*mainTableView_);
  editButton_->setHidden(items.empty());
  if (items.empty()) showNoInfoViewOfType(*mainTableView_, kEmptyHistoryState, nullptr);
  requestDataArray_ = std::move(items);
  mainTableView_->reloadData();
}

void CarValuationHistoryController::clickEditButton() {
  isEditState_ = !isEditState_;
  // The state is flipped first and the table told next, so that the cells start their own fade
  // alongside the 0.5 second change of the bar and the button title.
  mainTableView_->setEditing(isEditState_, true);
  platform::View::animate(
      0.5,
      [this] {
        tablviewToBottom_ = isEditState_ ? kEditBarHeight : 0;
        editButton_->setTitle(isEditState_ ? "取消" : "编辑", platform::ControlState::Normal);
        layoutList();
      },
      platform::weakBind(this, [](CarValuationHistoryController& page, bool) {
        page.selectAllItemButton_->setSelected(false);
        // Ticks are dropped when the animation ends, on entering edit mode as well as on leaving
        // it. The reload then refills the visible cells from the empty selection.
        page.selectedDataArray_.clear();
        page.mainTableView_->reloadData();
      }));
}

void CarValuationHistoryController::clickSelectAllButton() {
  // The button's state is the input of selectAllDataArray, so it has to be flipped before the
  // call.
  selectAllItemButton_->setSelected(!selectAllItemButton_->isSelected());
  selectAllDataArray();
}

void CarValuationHistoryController::selectAllDataArray() {
  selectedDataArray_.clear();
  // Tested once, before the loop, because each added row calls testCanDelete, which rewrites the
  // button's state. With three rows the button goes off after the first and second row and on
  // again after the third, when 3 == 3.
  if (selectAllItemButton_->isSelected()) {
    for (std::size_t row = 0; row < requestDataArray_.size(); ++row) {
      updataSelectedDataArrayWithRow(static_cast<int>(row), true);
    }
  }
  testCanDelete();
  mainTableView_->reloadData();
}

void CarValuationHistoryController::updataSelectedDataArrayWithRow(int row, bool isSelect) {
  const std::string text = std::to_string(row);
  // Removing the number before adding it keeps it from appearing twice when the same state is
  // reported again. The count compared in testCanDelete relies on that.
  std::erase(selectedDataArray_, text);
  if (isSelect) selectedDataArray_.push_back(text);
  testCanDelete();
}

void CarValuationHistoryController::testCanDelete() {
  // Ticking the last open row by hand therefore turns the button to its "取消全选" state, and
  // unticking one row turns it back. An empty list never counts as fully selected, although 0 ==
  // 0.
  selectAllItemButton_->setSelected(!requestDataArray_.empty() && selectedDataArray_.size() == requestDataArray_.size());
  confirmDeleteButton_->setTitle(platform::format("确认删除（%zd）", static_cast<long>(selectedDataArray_.size())),
                                 platform::ControlState::Normal);
}

std::vector<platform::IndexPath> CarValuationHistoryController::indexPathsToBeDeleted() const {
  std::vector<platform::IndexPath> paths;
  // Paths come in the order of ticking, not in row order; the table has a single section, 0.
  for (const auto& row : selectedDataArray_) paths.push_back({0, static_cast<int>(platform::integerValue(row))});
  return paths;
}

void CarValuationHistoryController::deleteData() {
  if (selectedDataArray_.empty()) return;
  // The paths and the deletingAll comparison are taken before the array is replaced below, since
  // both refer to the old rows.
  const auto paths = indexPathsToBeDeleted();
  const bool deletingAll = paths.size() == requestDataArray_.size();
  auto& store = KDMKeyValueStoreManager::sharedInstance().store();
  for (const auto& path : paths) {
    // Row numbers are checked against the old array before they are used to look up an itemId.
    if (path.row >= 0 && path.row < static_cast<int>(requestDataArray_.size())) {
      store.deleteObjectById(requestDataArray_[path.row].itemId, kCheckCarValuationTable);
    }
  }
  // Read again at once, on this thread, because the table asks for the row count while removing
  // rows. With ten items and rows 2 and 5 ticked, it must find eight items here.
  requestDataArray_ = readHistory();
  mainTableView_->deleteRowsAtIndexPaths(paths, platform::TableViewRowAnimation::Left);
  selectAllItemButton_->setSelected(false);
  confirmDeleteButton_->setTitle("确认删除（0）", platform::ControlState::Normal);
  selectedDataArray_.clear();
  // The remaining cells still carry the row numbers of their last fill. This reload renumbers
  // them, and it also brings up the empty-state view when nothing is left.
  getDataArray();
  // With no rows left to tick, edit mode is closed through the same path as a tap on the button.
  if (deletingAll && isEditState_) clickEditButton();
}

int CarValuationHistoryController::numberOfRowsInSection(platform::TableView& t, int section) {
  (void)t, (void)section;
  return static_cast<int>(requestDataArray_.size());
}

std::shared_ptr<platform::TableViewCell> CarValuationHistoryController::cellForRowAtIndexPath(platform::TableView& t,
                                                                                              platform::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<CarValuationHistoryCell>(
      t.dequeueReusableCellWithIdentifier(kCarValuationHistoryCellIdentifier, path));
  // An unusable row number returns the cell unfilled instead of reading outside the array.
  if (!cell || path.row < 0 || path.row >= static_cast<int>(requestDataArray_.size())) return cell;
  // The tick is looked up in the page's own list, so it survives scrolling and cell reuse.
  const bool selected = std::find(selectedDataArray_.begin(), selectedDataArray_.end(), std::to_string(path.row)) !=
                        selectedDataArray_.end();
  cell->fillCarValuationHistoryCellWithRow(
      path.row, false, selected, recordOf(requestDataArray_[path.row]),
      platform::weakBind(this, [](CarValuationHistoryController& page, int row, bool isSelect) {
        page.updataSelectedDataArrayWithRow(row, isSelect);
      }));
  auto background = platform::makeView<platform::View>(cell->frame());
  background->setBackgroundColor(palette::selectedRowGrey());
  cell->setSelectedBackgroundView(background);
  return cell;
}

double CarValuationHistoryController::heightForRowAtIndexPath(platform::TableView& t, platform::IndexPath path) {
  (void)t, (void)path;
  return 95;
}

void CarValuationHistoryController::didDeselectRowAtIndexPath(platform::TableView& t, platform::IndexPath path) {
  // A second tap on a ticked row in edit mode arrives as a deselection: it unticks the row.
  if (isEditState_) tapRow(t, path);
}

void CarValuationHistoryController::didSelectRowAtIndexPath(platform::TableView& t, platform::IndexPath path) {
  tapRow(t, path);
}

void CarValuationHistoryController::tapRow(platform::TableView& t, platform::IndexPath path) {
  if (path.row < 0 || path.row >= static_cast<int>(requestDataArray_.size())) return;
  if (isEditState_) {
    // The table's own selection is undone at once, as the tick is shown by the cell's check
    // button.
    t.deselectRowAtIndexPath(path, false);
    if (auto cell = std::dynamic_pointer_cast<CarValuationHistoryCell>(t.cellForRowAtIndexPath(path))) {
      // The cell reports the flipped state through its block, which updates selectedDataArray_;
      // nothing is added here directly, or the row would be handled twice.
      cell->setCellSelectionStatus(!cell->isSelect);
    }
    return;
  }
  t.deselectRowAtIndexPath(path, true);
  const CarValuationStoreModel record = recordOf(requestDataArray_[path.row]);
  auto result = std::make_shared<CarValuationResultController>();
  result->carModelMessageSrtring = platform::format("%@", record.fld_trim.value_or(""));
  const auto parts = platform::split(record.loginTime.value_or(""), "-");
  // A date without two parts counts as unregistered; "2019-05" becomes "2019-05上牌".
  const std::string registration =
      parts.size() < 2 ? std::string("未上牌") : platform::format("%@-%@上牌", parts[0], parts[1]);
  result->carAddressAndLoginDateMessageString =
      platform::format("%@ %@ %@", record.mileage.value_or(""), registration, record.cityname.value_or(""));
  result->pushTypeFromController = CarValuationResultController::kPushFromHistory;
  result->checkPriceSuccessBlock =
      platform::weakBind(this, [](CarValuationHistoryController& page, bool) {
        // The form is told to clear before the pages are popped; without a block set, only the pop
        // happens. The weak binding makes the call do nothing once this page is gone.
        if (page.isClearDataBlock) page.isClearDataBlock(true);
        if (auto nav = page.navigationController()) nav->popToRootViewControllerAnimated(true);
      });
  result->cartrimid = record.fld_trimid;
  result->buycardate = record.requestDate();
  // The result page gets the stored band number plus one: "2" is passed as "3", and a record
  // without a band counts as "0" and is passed as "1".
  result->mileage = std::to_string(platform::integerValue(record.mileageType.value_or("0")) + 1);
  result->cityname = record.cityname;
  result->cityid = record.cityid;
  if (auto nav = navigationController()) nav->pushViewController(result, true);
}

}  // namespace app
