/*
 * Shows one city's emission standard and vehicle offices, and builds the picker that leads to such
 * a page. The picker's block creates the page, sets province, city id and city name, and pushes
 * it; viewDidLoad then shows the area and requests the rest by city id. The reply fills the office
 * list and the standard label, and a reload brings the rows up to date. Section 0 is a single
 * fixed cell with the area and the standard, and section 1 has a row for each office.
 */
#include "lookups/EmissionForAreaViewController.h"

#include "core/util/Palette.h"
#include "lookups/CitySelectViewController.h"
#include "lookups/EmissionCitySelectViewModel.h"
#include "lookups/LookupPageView.h"
#include "lookups/LookupSupport.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/WeakBind.h"
#include "platform/services/Telephone.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace app {

using platform::Color;
using platform::Rect;

// Two missing names compare equal and give an empty text.
std::string EmissionForAreaViewController::areaText(const Text& province, const Text& cityName) {
  if (province == cityName) return platform::format("%@", province.value_or(""));
  return platform::format("%@ %@", province.value_or(""), cityName.value_or(""));
}

bool EmissionForAreaViewController::callOffice(const KDMEmissionVehicleOffice& office) {
  return platform::callTelephone(office.Phone.value_or(""));
}

// The opener must already be owned by a shared pointer, as shared_from_this requires. The picker
// keeps the data source alive through setModel, while the block holds source and opener weakly and
// does nothing once either is gone.
std::shared_ptr<platform::ViewController> EmissionForAreaViewController::cityPicker(platform::ViewController& opener) {
  auto source = std::make_shared<EmissionCitySelectViewModel>();
  auto picker = std::make_shared<CitySelectViewController>();
  picker->setModel(source);
  std::weak_ptr<EmissionCitySelectViewModel> weakSource = source;
  std::weak_ptr<platform::ViewController> weakOpener = opener.shared_from_this();
  picker->setCompleteSelectionWith([weakSource, weakOpener](const std::shared_ptr<CitySelectViewCityModel>& city) {
    auto model = weakSource.lock();
    auto page = weakOpener.lock();
    if (!city || !model || !page) return;
    auto area = std::make_shared<EmissionForAreaViewController>();
    // The picker wrote the tapped province into the model before a city could be chosen, so it is
    // read here at the time of the tap. All three values are set before the push because
    // viewDidLoad uses them.
    area->setProvince(model->selectedProvince());
    area->setCityId(city->cityId);
    area->setCityName(city->cityName);
    if (auto nav = page->navigationController()) nav->pushViewController(area, true);
  });
  return picker;
}

void EmissionForAreaViewController::loadView() {
  const Rect screen = platform::screenBounds();
  const double width = screen.width();
  auto root = platform::makeView<LookupPageView>(screen);
  root->setBackgroundColor(palette::pageGrey());
  tableView_ = platform::makeView<platform::TableView>(screen);
  tableView_->setBackgroundColor(palette::pageGrey());
  root->addSubview(tableView_);
  // The head cell is built once and kept outside the reuse pool, so its labels can be updated
  // directly when the reply arrives.
  headCell_ = std::make_shared<platform::TableViewCell>();
  headCell_->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  auto caption = [&](const char* text, double y) {
    auto l = platform::makeView<platform::Label>(Rect::make(16, y, 90, 24));
    l->setText(text);
    l->setFont(platform::Font::system(15));
    l->setTextColor(Color::rgb(132, 132, 132));
    headCell_->contentView()->addSubview(l);
  };
  caption("所在地区", 20);
  caption("限迁标准", 58);
  // The values start where the 90-point captions end, 16 + 90 = 106. A width of the screen less
  // 122 leaves a margin of 16 on the right.
  areaLabel_ = platform::makeView<platform::Label>(Rect::make(106, 20, width - 122, 24));
  areaLabel_->setFont(platform::Font::system(16));
  areaLabel_->setTextColor(Color::rgb(38, 43, 47));
  emissionStandardLabel_ = platform::makeView<platform::Label>(Rect::make(106, 58, width - 122, 24));
  emissionStandardLabel_->setFont(platform::Font::boldSystem(16));
  emissionStandardLabel_->setTextColor(palette::orange());
  // Stands until a successful reply replaces it.
  emissionStandardLabel_->setText("--");
  headCell_->contentView()->addSubview(areaLabel_);
  headCell_->contentView()->addSubview(emissionStandardLabel_);
  // Kept as a member and handed to the table by viewForHeaderInSection when there are offices to
  // head.
  headerView_ = platform::makeView<platform::View>(Rect::make(0, 0, width, kOfficeHeaderHeight));
  headerView_->setBackgroundColor(palette::pageGrey());
  auto title = platform::makeView<platform::Label>(Rect::make(16, 14, width - 32, 24));
  title->setText("当地车管所");
  title->setFont(platform::Font::system(15));
  title->setTextColor(palette::plainText());
  headerView_->addSubview(title);
  setView(root);
}

void EmissionForAreaViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  if (auto root = std::dynamic_pointer_cast<LookupPageView>(view())) {
    root->onLayout = platform::weakBind(this, [](EmissionForAreaViewController& page) {
      page.tableView_->setFrame(page.view()->bounds());
    });
  }
  setTitle("排放标准");
  attachBackButton(*this);
  tableView_->setTableFooterView(platform::makeView<platform::View>(Rect::make(0, 0, 0, 0)));
  tableView_->registerClass<VehicleOfficeCell>(kVehicleOfficeCellIdentifier);
  tableView_->setSeparatorInset({0, 0, 0, 0});
  tableView_->setLayoutMargins({0, 0, 0, 0});
  // A cell that is never shown, used to measure office rows. It must exist before the table is
  // served, since heightForRowAtIndexPath uses it without a check.
  modelCell_ = std::make_shared<VehicleOfficeCell>();
  LookupSupport::serve(*tableView_, *this);
  areaLabel_->setText(areaText(province_, cityName_));
  requestCityEmission();
}

// Cancels a request still running, so that one request at a time feeds the page. The handler is
// bound weakly, since the page owns the request and the request owns the handler.
void EmissionForAreaViewController::requestCityEmission() {
  if (api_ && api_->isRequesting()) api_->cancel();
  api_ = std::make_shared<KDMCityEmissionAPI>(LookupSupport::sessionId(), cityId_);
  api_->setSuccessBlock(platform::weakBind(
      this, [](EmissionForAreaViewController& page, const std::shared_ptr<KDMNetworkResponseBase>& response) {
        auto reply = std::dynamic_pointer_cast<KDMCityEmissionResponse>(response);
        // A reply of another type empties the office list and the standard, so nothing from an
        // earlier reply stays on screen.
        page.vehicleOffices_ = reply ? reply->vehicleOfficeArray : std::vector<std::shared_ptr<KDMEmissionVehicleOffice>>{};
        page.emissionStandardLabel_->setText(reply ? reply->emissionStandard.value_or("") : std::string());
        // Rows, row heights and the office header all depend on the new list, so the whole table
        // is reloaded.
        page.tableView_->reloadData();
      }));
  api_->setFailBlock([](const auto&) {});
  api_->startInEngine(LookupSupport::mainEngine());
}

int EmissionForAreaViewController::numberOfSectionsInTableView(platform::TableView& t) {
  (void)t;
  return 2;
}

int EmissionForAreaViewController::numberOfRowsInSection(platform::TableView& t, int section) {
  (void)t;
  return section == 0 ? 1 : static_cast<int>(vehicleOffices_.size());
}

// Fills both the visible cells and the measuring cell, so a row is measured with the texts it will
// show. A row out of range or an empty entry leaves the cell as it is.
void EmissionForAreaViewController::fillOffice(VehicleOfficeCell& cell, std::size_t row) {
  if (row >= vehicleOffices_.size() || !vehicleOffices_[row]) return;
  auto office = vehicleOffices_[row];
  cell.setOfficeName(office->Name.value_or(""));
  cell.setPhone(platform::format("联系电话：%@", office->Phone.value_or("")));
  // The handler holds the office itself rather than its row, so it still calls the right number
  // after a new reply has replaced the list.
  cell.callPhoneHandler = [office] { callOffice(*office); };
}

std::shared_ptr<platform::TableViewCell> EmissionForAreaViewController::cellForRowAtIndexPath(platform::TableView& t,
                                                                                              platform::IndexPath path) {
  if (path.section == 0) return headCell_;
  auto cell = std::dynamic_pointer_cast<VehicleOfficeCell>(t.dequeueReusableCellWithIdentifier(kVehicleOfficeCellIdentifier, path));
  // The sign is checked before the cast, because a negative row would turn into a huge unsigned
  // index.
  if (cell && path.row >= 0) fillOffice(*cell, static_cast<std::size_t>(path.row));
  return cell;
}

double EmissionForAreaViewController::heightForRowAtIndexPath(platform::TableView& t, platform::IndexPath path) {
  if (path.section == 0) return kHeadHeight;
  if (path.row < 0) return 0;
  // The texts go in first, as the fitting height depends on them and on the table's width. The row
  // gets one point more than that: a fitting height of 79 gives a row of 80.
  fillOffice(*modelCell_, static_cast<std::size_t>(path.row));
  return modelCell_->fittingHeight(t.bounds().width()) + 1;
}

double EmissionForAreaViewController::heightForHeaderInSection(platform::TableView& t, int section) {
  (void)t;
  // Uses the same condition as viewForHeaderInSection; the two must change together, or the table
  // would reserve space without a header or get a header without height.
  return section == 1 && !vehicleOffices_.empty() ? kOfficeHeaderHeight : 0;
}

std::shared_ptr<platform::View> EmissionForAreaViewController::viewForHeaderInSection(platform::TableView& t, int section) {
  (void)t;
  return section == 1 && !vehicleOffices_.empty() ? headerView_ : nullptr;
}

}  // namespace app
