/*
 * Shows a scanned car in a three-section table: photos, parking number, and a list of named report
 * values. viewDidLoad turns infoDict_ into a model once and derives two parallel arrays from it,
 * which the row count, heights and cells then read by row index. Report rows grow with their text,
 * measured on a spare cell that is never shown. Tapping a photo opens a full image browser over
 * the page. The small parking-number cell is implemented here too.
 */
#include "account/ScanCarDetailViewController.h"

#include "account/ParkNumCell.h"
#include "cardetail/CarPageLayouts.h"
#include "cardetail/CarPhotoCell.h"
#include "cardetail/KDMImageBrowserViewController.h"
#include "cardetail/ReportInfoItemCell.h"
#include "core/BackButtonHandling.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/WeakBind.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace app {

using platform::Color;
using platform::Rect;

ParkNumCell::ParkNumCell() : platform::TableViewCell(platform::TableViewCellStyle::Default, kReuseIdentifier) {
  numLabel_ = platform::makeView<platform::Label>(Rect::make(15, 20, 290, 20));
  numLabel_->setFont(platform::Font::system(15));
  numLabel_->setTextColor(Color::rgb(51, 51, 51));
  contentView()->addSubview(numLabel_);
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
}

void ParkNumCell::setParkingNumWith(const std::string& number) { numLabel_->setText("车位号：" + number); }

void ParkNumCell::layoutSubviews() {
  platform::TableViewCell::layoutSubviews();
  // Follows the cell's real width, replacing the constructor's fixed 290: 375 gives 345. The lower
  // bound keeps the width from going negative while the cell is narrower than 30.
  numLabel_->setFrame(Rect::make(15, 20, std::max(0.0, contentView()->bounds().width() - 30), 20));
}

void ScanCarDetailViewController::loadView() {
  const Rect screen = platform::screenBounds();
  auto root = platform::makeView<platform::View>(screen);
  mainTableView_ = platform::makeView<platform::TableView>(Rect::make(0, 0, screen.width(), screen.height()));
  mainTableView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
  mainTableView_->setTableFooterView(platform::makeView<platform::View>(Rect::make(0, 0, screen.width(), 1)));
  root->addSubview(mainTableView_);
  root->setBackgroundColor(Color::white());
  setView(root);
}

void ScanCarDetailViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle("车辆信息");
  attachBackButton(*this);
  setEdgesForExtendedLayout(platform::RectEdgeNone);
  // Read once, so infoDict_ must be set before the view loads; a later change does not reach the
  // rows.
  simpleModel_ = SimpleReportModel(infoDict_);
  const auto& m = simpleModel_;
  // Row i pairs nameArray_[i] with contentArray_[i], seven entries each. Add, remove or reorder in
  // both together. The mileage unit is added only when there is a mileage, so a missing one does
  // not show a bare unit.
  nameArray_ = {"车辆信息", "车牌号码", "表现里程", "车辆所有人性质", "使用性质", "年审状态", "出厂日期"};
  // A value the reply lacks shows as "" and its row stays.
  contentArray_ = {m.auctionTitle.value_or(""),
                   m.licenseNumber.value_or(""),
                   m.mileage ? *m.mileage + "公里" : "",
                   m.carOwner,
                   m.carUseType,
                   m.annualDetectionDate.value_or(""),
                   m.registDate.value_or("")};
  registerCarPageLayouts();
  // The identifiers registered here are the ones cellForRowAtIndexPath dequeues with, so this
  // comes before the reload.
  mainTableView_->registerNib(CarPhotoCell::kLayoutName, CarPhotoCell::kLayoutName);
  mainTableView_->registerNib(ReportInfoItemCell::kLayoutName, ReportInfoItemCell::kLayoutName);
  mainTableView_->registerClass<ParkNumCell>(ParkNumCell::kReuseIdentifier);
  auto self = shared_from_this();
  mainTableView_->setDataSource(std::shared_ptr<platform::TableViewDataSource>(self, this));
  mainTableView_->setDelegate(std::shared_ptr<platform::TableViewDelegate>(self, this));
  mainTableView_->reloadData();
}

void ScanCarDetailViewController::openPhoto(int index) {
  const auto& photos = simpleModel_.imgs;
  // Also covers a car without photos, where every index is out of range.
  if (index < 0 || index >= static_cast<int>(photos.size())) return;
  auto browser = std::make_shared<KDMImageBrowserViewController>(photos, std::vector<std::string>{});
  browser->setPageIndex(index);
  auto navigation = platform::NavigationController::make(browser);
  navigation->setModalTransitionStyle(platform::ModalTransitionStyle::CrossDissolve);
  navigation->setModalPresentationStyle(platform::ModalPresentationStyle::OverCurrentContext);
  // Presents on a later turn of the main queue, after the tap has been handled. The block holds
  // the navigation controller, which keeps it alive until then.
  platform::mainQueue().async(platform::weakBind(this, [navigation](ScanCarDetailViewController& self) {
    self.presentViewController(navigation, true);
  }));
}

int ScanCarDetailViewController::numberOfSectionsInTableView(platform::TableView& t) {
  (void)t;
  return 3;
}

int ScanCarDetailViewController::numberOfRowsInSection(platform::TableView& t, int section) {
  (void)t;
  // The first two sections have one row each; the third has one per name.
  return section == 2 ? static_cast<int>(nameArray_.size()) : 1;
}

double ScanCarDetailViewController::heightForRowAtIndexPath(platform::TableView& t, platform::IndexPath path) {
  (void)t;
  switch (path.section) {
    case 0: return CarPhotoCell::cellHeight();
    case 1: return ParkNumCell::cellHeight();
    default: return reportRowHeight(path.row);
  }
}

double ScanCarDetailViewController::reportRowHeight(int row) {
  if (row < 0 || row >= static_cast<int>(contentArray_.size())) return kReportRowHeight;
  if (!sizingCell_) sizingCell_ = std::make_shared<ReportInfoItemCell>();
  sizingCell_->setContentLabelTextWithString(contentArray_[row]);
  const double needed = sizingCell_->compressedFittingHeight();
  sizingCell_->setContentLabelTextWithString("0");
  const double oneLine = sizingCell_->compressedFittingHeight();
  return kReportRowHeight + std::max(0.0, needed - oneLine);
}

std::shared_ptr<platform::TableViewCell> ScanCarDetailViewController::cellForRowAtIndexPath(platform::TableView& t,
                                                                                          platform::IndexPath path) {
  if (path.section == 0) {
    auto cell = std::dynamic_pointer_cast<CarPhotoCell>(t.dequeueReusableCellWithIdentifier(CarPhotoCell::kLayoutName, path));
    if (!cell) return nullptr;
    cell->setImageArray(simpleModel_.imgs);
    cell->reloadCollectionView();
    // Set at each request because a reused cell may have served before. The tapped index goes to
    // openPhoto, which checks its range.
    cell->setTapImageBlock(platform::weakBind(this, [](ScanCarDetailViewController& self, int index) { self.openPhoto(index); }));
    return cell;
  }
  if (path.section == 1) {
    auto cell = std::dynamic_pointer_cast<ParkNumCell>(t.dequeueReusableCellWithIdentifier(ParkNumCell::kReuseIdentifier, path));
    // Without a number the row stays and shows just the label "车位号：".
    if (cell) cell->setParkingNumWith(simpleModel_.parkingNumber.value_or(""));
    return cell;
  }
  auto cell =
      std::dynamic_pointer_cast<ReportInfoItemCell>(t.dequeueReusableCellWithIdentifier(ReportInfoItemCell::kLayoutName, path));
  // Checks only nameArray_, relying on contentArray_ having the same length.
  if (!cell || path.row < 0 || path.row >= static_cast<int>(nameArray_.size())) return cell;
  cell->setNameLabelTextWithString(nameArray_[path.row]);
  cell->setContentLabelTextWithString(contentArray_[path.row]);
  return cell;
}

}  // namespace app
