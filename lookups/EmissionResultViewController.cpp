/*
 * Asks for the emission records of a model text or trim, lists them in a table and stores a
 * successful result. Loading the view starts the request; its reply fills emissionRecords_, which
 * both the table callbacks and the saving step read, so the list has to be in place before either
 * runs. The height of the tips strip is shared state as well: it is zero until records arrive, and
 * the page layout divides the space by it.
 */
#include "lookups/LookupPageView.h"
#include "lookups/EmissionResultViewController.h"

#include "core/NavigationBarStyle.h"
#include "core/store/KeyValueStoreManager.h"
#include "lookups/EmissionResultCell.h"
#include "lookups/LookupSupport.h"
#include "lookups/VehicleEmissionStoreModel.h"
#include "platform/foundation/WeakBind.h"
#include "platform/ui/Window.h"
#include "ui/NoInfoView.h"

#include "platform/ui/NavigationController.h"
#include "core/util/Palette.h"

namespace app {

using platform::Color;
using platform::ControlState;
using platform::Rect;

namespace {

// Room for the button: 15 above it, its height of 44 and 15 below.
constexpr double kBottomHeight = 74;

}  // namespace

void EmissionResultViewController::loadView() {
  const Rect screen = platform::screenBounds();
  auto root = platform::makeView<LookupPageView>(screen);
  root->setBackgroundColor(palette::pageGrey());
  tipsLabel_ = LookupSupport::tipsStrip("以下为与该品牌型号匹配的车型，结果仅供参考");
  tableView_ = platform::makeView<platform::TableView>(screen);
  searchButton_ = platform::Button::make();
  searchButton_->setTitle("重新查询", ControlState::Normal);
  searchButton_->setTitleColor(Color::white(), ControlState::Normal);
  root->addSubview(tipsLabel_);
  root->addSubview(tableView_);
  root->addSubview(searchButton_);
  setView(root);
}

// On a page 600 high with a strip of 47, the table gets 600 - 47 - 74 = 479 and the button sits at
// y 541. The lower bound of zero keeps a very short page from giving the table a negative height.
void EmissionResultViewController::layoutPage() {
  const Rect bounds = view()->bounds();
  tipsLabel_->setFrame(Rect::make(0, 0, bounds.width(), tipsHeight_));
  tableView_->setFrame(
      Rect::make(0, tipsHeight_, bounds.width(), std::max(0.0, bounds.height() - tipsHeight_ - kBottomHeight)));
  searchButton_->setFrame(Rect::make(16, bounds.height() - kBottomHeight + 15, bounds.width() - 32, 44));
}

void EmissionResultViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  // The root view reports its layout passes here, so the frames follow a change of the page's
  // size. The weak binding keeps the view from owning the page that owns it.
  if (auto root = std::dynamic_pointer_cast<LookupPageView>(view())) {
    root->onLayout = platform::weakBind(this, [](EmissionResultViewController& page) { page.layoutPage(); });
  }
  setTitle("查询结果");
  attachBackButton(*this);
  extendViewBehindNavBar(*this, false);
  tableView_->setTableFooterView(platform::makeView<platform::View>(Rect::make(0, 0, 0, 0)));
  tableView_->registerClass<EmissionResultCell>(kEmissionResultCellIdentifier);
  tableView_->setSeparatorInset({0, 0, 0, 0});
  tableView_->setLayoutMargins({0, 0, 0, 0});
  LookupSupport::serve(*tableView_, *this);
  LookupSupport::stretch(*searchButton_, "button_orange", "button_orange_pressed");
  searchButton_->addTarget(this, platform::ControlEventTouchUpInside,
                           platform::weakBind(this, [](EmissionResultViewController& page, platform::Control&) {
                             page.clickSearchButton();
                           }));
  layoutPage();
  requestEmissionInfo();
}


// Also serves as the retry after a failure. A request still running is cancelled first, so its
// reply does not compete with the new one.
void EmissionResultViewController::requestEmissionInfo() {
  if (api_ && api_->isRequesting()) api_->cancel();
  api_ = std::make_shared<KDMCarModelEmissionAPI>(LookupSupport::sessionId(), carModel_, carTypeId_,
                                                  LookupSupport::vendorId(), LookupSupport::userId());
  api_->setSuccessBlock(platform::weakBind(
      this, [](EmissionResultViewController& page, const std::shared_ptr<KDMNetworkResponseBase>& response) {
        auto reply = std::dynamic_pointer_cast<KDMCarModelEmissionResponse>(response);
        // A notice left by an earlier attempt has to go before either branch, or it would cover
        // the records or lie under a second notice.
        removeNoInfoView(*page.tableView_);
        if (reply && !reply->emissionRecords.empty()) {
          // Stored before reloadData, which asks numberOfRowsInSection for the count, and before
          // saveSearchResult, which copies from this list.
          page.emissionRecords_ = reply->emissionRecords;
          page.tipsHeight_ = kTipsHeight;
          page.layoutPage();
          page.tableView_->reloadData();
          page.saveSearchResult();
        } else {
          // A reply of another type and a reply with no records both end here. The notice gets no
          // retry action, unlike the one for a failed request.
          showNoInfoViewOfType(*page.tableView_, kNoDataState, nullptr);
          page.tipsHeight_ = 0;
          page.layoutPage();
        }
      }));
  api_->setFailBlock(platform::weakBind(this, [](EmissionResultViewController& page, const auto&) {
    showNoInfoViewOfType(*page.tableView_, kFailedState, platform::weakBind(&page, [](EmissionResultViewController& self) {
                           self.requestEmissionInfo();
                         }));
  }));
  api_->startInEngine(LookupSupport::mainEngine());
}

// The handler runs before the pop, so the page below can be reset before it comes into view.
void EmissionResultViewController::clickSearchButton() {
  if (searchAgainHandler_) searchAgainHandler_();
  if (auto nav = navigationController()) nav->popToRootViewControllerAnimated(true);
}

void EmissionResultViewController::saveSearchResult() {
  VehicleEmissionStoreModel record;
  record.carModel = carModel_;
  record.carTypeId = carTypeId_;
  record.carName = carName_;
  auto& manager = KDMKeyValueStoreManager::sharedInstance();
  // A record already stored under this id is read in first, so a creation date it carries is kept:
  // the date is set below only when it is missing or empty.
  if (auto stored = manager.store().getObjectById(record.storeId(), kVehicleEmissionTable)) {
    record.reflectDataFromJsonObject(*stored);
  }
  // Starts an empty list in place of any rows read from the store; without this, repeating a
  // search would append its rows to the earlier ones.
  record.emissionRecords.emplace();
  for (const auto& model : emissionRecords_) {
    if (!model) continue;
    auto row = std::make_shared<VehicleEmissionRecordStoreModel>();
    row->carModelName = model->Name;
    row->emissionStandard = model->EmissionStander;
    row->carBrand = model->Brand;
    row->factoryDate = model->ProductDate;
    record.emissionRecords->push_back(std::move(row));
  }
  if (!record.createDate || record.createDate->empty()) record.createDate = LookupSupport::createDateNow();
  manager.putObject(record.dictionaryFromProperties(), record.storeId(), kVehicleEmissionTable);
}

// Null entries are counted too, so row numbers match positions in emissionRecords_; only the
// saving step skips them.
int EmissionResultViewController::numberOfRowsInSection(platform::TableView& t, int section) {
  (void)t, (void)section;
  return static_cast<int>(emissionRecords_.size());
}

std::shared_ptr<platform::TableViewCell> EmissionResultViewController::cellForRowAtIndexPath(platform::TableView& t,
                                                                                             platform::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<EmissionResultCell>(
      t.dequeueReusableCellWithIdentifier(kEmissionResultCellIdentifier, path));
  // A row out of range or with a null record gets its cell back unfilled.
  if (!cell || path.row < 0 || path.row >= static_cast<int>(emissionRecords_.size()) || !emissionRecords_[path.row]) {
    return cell;
  }
  const auto& model = *emissionRecords_[path.row];
  // Absent values are written as empty strings, because a reused cell would otherwise keep the
  // text of its former row.
  cell->setCarName(model.Name.value_or(""));
  cell->setFactoryDate(model.ProductDate.value_or(""));
  cell->setEmissionStandard(model.EmissionStander.value_or(""));
  cell->setCarBrand(model.Brand.value_or(""));
  return cell;
}

double EmissionResultViewController::heightForRowAtIndexPath(platform::TableView& t, platform::IndexPath path) {
  (void)t, (void)path;
  return EmissionResultCell::cellHeight();
}

}  // namespace app
