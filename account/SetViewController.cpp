/*
 * Runs the settings page: two switches that save at once and a row that shows and clears the cache
 * size. The page keeps its own copies of the settings for the table to draw from, and writes
 * changes through the shared setting manager. A failed save reads the stored value back and
 * corrects the row. Measuring the cache starts on a background queue, and its result, like those
 * of clearing, returns to the main queue before the views are touched.
 */
#include "account/SetViewController.h"

#include "core/FullScreenTable.h"
#include "account/SetViewCell.h"
#include "core/BackButtonHandling.h"
#include "core/SettingManager.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/WeakBind.h"
#include "platform/ui/Window.h"
#include "ui/KDMAlertView.h"
#include "ui/TaviProgressHUD.h"
#include "core/util/Palette.h"

namespace app {

using platform::Color;
using platform::Rect;

namespace {

const platform::EdgeInsets kNoInsets{0, 0, 0, 0};
// These are row positions in the single section. They must agree with the row count of 3 and with
// the switch in cellForRowAtIndexPath, whose default case draws the cache row.
constexpr int kSoundRow = 0;
constexpr int kShakeRow = 1;
constexpr int kCacheRow = 2;

}  // namespace

// Creates the table, header and footer that viewDidLoad goes on to configure, so it has to run
// first.
void SetViewController::loadView() {
  const Rect screen = platform::screenBounds();
  auto [root, table] = FullScreenTable::make({.pageColor = std::nullopt});
  mainTableView_ = table;
  headerView_ = platform::makeView<platform::View>(Rect::make(0, 0, screen.width(), 12));
  footView_ = platform::makeView<platform::View>(Rect::make(0, 0, screen.width(), 1));
  setView(root);
}

void SetViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle("设置");
  attachBackButton(*this);
  setEdgesForExtendedLayout(platform::RectEdgeNone);

  // Copied before the data source is set, because the cells are drawn from these members and not
  // from the manager.
  auto& settings = SettingManager::sharedInstance();
  isAbleShake_ = settings.isAbleShake();
  isAbleSound_ = settings.isAbleSound();
  // The size the manager already holds is shown until measureCache delivers a fresh one.
  memorySize_ = settings.memorySize();

  // The identifier is the one cellForRowAtIndexPath dequeues with, so the class is registered
  // before the table has a data source.
  mainTableView_->registerClass<SetViewCell>(kSetViewCellIdentifier);
  mainTableView_->setTableHeaderView(headerView_);
  mainTableView_->setTableFooterView(footView_);
  mainTableView_->setBackgroundColor(palette::pageGrey());
  mainTableView_->setSeparatorColor(Color::rgb(222, 222, 222));
  mainTableView_->setBackgroundView(nullptr);
  mainTableView_->setSeparatorInset(kNoInsets);
  mainTableView_->setLayoutMargins(kNoInsets);
  // Requires the page to be owned by a shared_ptr already. The pointers below share that ownership
  // but point at the interface part of this object.
  auto self = shared_from_this();
  mainTableView_->setDataSource(std::shared_ptr<platform::TableViewDataSource>(self, this));
  mainTableView_->setDelegate(std::shared_ptr<platform::TableViewDelegate>(self, this));
  measureCache();
}

// Measured off the main queue; the page takes the size on the main queue, where the table reads it.
void SetViewController::measureCache() {
  // A weak pointer lets the page be freed while the measuring is still running; the result is then
  // dropped.
  std::weak_ptr<platform::ViewController> weak = weak_from_this();
  platform::globalQueue().async([weak] {
    auto size = SettingManager::sharedInstance().getAppMemorySize();
    platform::mainQueue().async([weak, size] {
      // The static cast holds because the pointer was taken from this same object.
      auto self = std::static_pointer_cast<SetViewController>(weak.lock());
      if (!self) return;
      self->memorySize_ = size;
      // Reloading makes the cache row read the new memorySize_.
      self->mainTableView_->reloadData();
    });
  });
}

void SetViewController::changeVoiceStatus() {
  auto& settings = SettingManager::sharedInstance();
  // Flipped first to follow the switch the dealer has just moved. If sound was on and the save
  // fails, the flag goes to false, is read back from the manager as the stored value, and that
  // value is passed on to the row.
  isAbleSound_ = !isAbleSound_;
  if (settings.setIsAbleSound(isAbleSound_)) return;
  isAbleSound_ = settings.isAbleSound();
  showNotSaved(kSoundRow, isAbleSound_);
}

void SetViewController::changeShakeStatus() {
  auto& settings = SettingManager::sharedInstance();
  // Same order as for sound: flip, try to save, and on failure take the manager's value and
  // correct the vibration row.
  isAbleShake_ = !isAbleShake_;
  if (settings.setIsAbleShake(isAbleShake_)) return;
  isAbleShake_ = settings.isAbleShake();
  showNotSaved(kShakeRow, isAbleShake_);
}

// The switch is set back in place rather than by reloading the table: this runs inside the
// switch's own value-changed event.
void SetViewController::showNotSaved(int row, bool saved) {
  // The table may have no cell to give for this row; the switch is then left alone and the alert
  // still appears.
  if (auto cell = std::dynamic_pointer_cast<SetViewCell>(
          mainTableView_->cellForRowAtIndexPath(platform::IndexPath::forRow(row, 0)))) {
    cell->setSwitch()->setOn(saved, true);
  }
  if (auto alert = KDMAlertView::initWithTitle("", kSettingNotStoredText, {}, "知道了", "")) {
    // The completion is empty because nothing depends on how the alert is closed.
    alert->showWithCompletion([](ThemedAlertView&, int) {});
  }
}

void SetViewController::clearCache() {
  TaviProgressHUD::showInfoWithStatus("正在清除缓存");
  std::weak_ptr<platform::ViewController> weak = weak_from_this();
  // Both outcomes go through the main queue, since they update the progress display.
  SettingManager::cleanMemeryWithSuccessBlock(
      [weak] {
        platform::mainQueue().async([weak] {
          // Shown before the page is checked, so the dealer sees the success message even if the
          // page is gone.
          TaviProgressHUD::showSuccessWithStatus("清除缓存成功");
          auto self = std::static_pointer_cast<SetViewController>(weak.lock());
          if (!self) return;
          // Measured again rather than set to zero, so the row shows what is really left.
          self->measureCache();
        });
      },
      [] { platform::mainQueue().async([] { TaviProgressHUD::showErrorWithStatus("清除缓存失败"); }); });
}

int SetViewController::numberOfRowsInSection(platform::TableView& t, int section) {
  (void)t, (void)section;
  return 3;
}

std::shared_ptr<platform::TableViewCell> SetViewController::cellForRowAtIndexPath(platform::TableView& t,
                                                                                  platform::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<SetViewCell>(t.dequeueReusableCellWithIdentifier(kSetViewCellIdentifier, path));
  // The cast gives null for a cell of another class, and the steps below need the settings cell's
  // switch.
  if (!cell) return nullptr;
  // A reused cell must not keep the switch action of the row it showed before.
  cell->setSwitch()->removeTarget(this);
  cell->setBackgroundColor(Color::white());
  cell->setSeparatorInset(kNoInsets);
  cell->setLayoutMargins(kNoInsets);
  switch (path.row) {
    case kSoundRow:
      // Passing no text is what makes the cell show its switch; the flag sets the switch's
      // position.
      cell->fillSetCellWithImageName("setVoiceIcon", "声音", std::nullopt, isAbleSound_);
      cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
      // The page is the target here so that removeTarget(this) above finds this action when the
      // cell is reused; without that removal one change could run two actions.
      cell->setSwitch()->addTarget(this, platform::ControlEventValueChanged,
                                   platform::weakBind(this, [](SetViewController& self, platform::Control&) {
                                     self.changeVoiceStatus();
                                   }));
      break;
    case kShakeRow:
      cell->fillSetCellWithImageName("setShakeIcon", "振动", std::nullopt, isAbleShake_);
      // Tapping the row outside its switch does nothing, so it shows no selection.
      cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
      cell->setSwitch()->addTarget(this, platform::ControlEventValueChanged,
                                   platform::weakBind(this, [](SetViewController& self, platform::Control&) {
                                     self.changeShakeStatus();
                                   }));
      break;
    // The text passed is "" and not absent when there is no size, which keeps the switch hidden on
    // this row.
    default: {
      // A missing caches folder measures as no size: the row then shows nothing at its right.
      cell->fillSetCellWithImageName("setClearMemoryIcon", "清除缓存", memorySize_.value_or(""), false);
      // Set explicitly because a reused cell may still carry the None style of a switch row.
      cell->setSelectionStyle(platform::TableViewCellSelectionStyle::Default);
      auto highlight = platform::makeView<platform::View>(cell->bounds());
      highlight->setBackgroundColor(palette::selectedRowGrey());
      cell->setSelectedBackgroundView(highlight);
      break;
    }
  }
  return cell;
}

double SetViewController::heightForRowAtIndexPath(platform::TableView& t, platform::IndexPath path) {
  (void)t, (void)path;
  return kRowHeight;
}

void SetViewController::didSelectRowAtIndexPath(platform::TableView& t, platform::IndexPath path) {
  // The switch rows act through their switches, so a tap on them ends here.
  if (path.row != kCacheRow) return;
  // Clears the highlight, which would otherwise stay on the row after the tap.
  t.deselectRowAtIndexPath(path, true);
  clearCache();
}

}  // namespace app
