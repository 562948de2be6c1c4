/*
 * Runs a two-list city picker whose data lives in model_. viewDidLoad connects both tables and
 * asks the model for its provinces; the completion reloads the province table. A tap on a province
 * stores the choice in the model, reloads the city table from it and slides that table in, while a
 * tap on a city passes its record to the opener's block. layoutLists places the views from the
 * page's bounds, lineLeft_ and tipsHeight_, so a change to either member shows after the next call
 * to it.
 */
#include "lookups/CitySelectViewController.h"

#include "lookups/CityCell.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/WeakBind.h"
#include "platform/ui/Window.h"
#include "ui/NoInfoView.h"
#include "ui/TaviProgressHUD.h"
#include "core/util/Palette.h"

namespace app {

using platform::Color;
using platform::Rect;

namespace {

constexpr int kNoNetworkEmptyState = 12;

}  // namespace

void CitySelectViewController::loadView() {
  const Rect screen = platform::screenBounds();
  auto root = platform::makeView<platform::View>(screen);
  root->setBackgroundColor(Color::white());
  tipsLabel_ = platform::makeView<platform::Label>(Rect::make(0, 0, screen.width(), 0));
  tipsLabel_->setFont(platform::Font::system(14));
  tipsLabel_->setTextColor(palette::plainText());
  tipsLabel_->setBackgroundColor(Color::rgb(255, 246, 232));
  tipsLabel_->setTextAlignment(platform::TextAlignment::Center);
  tipsLabel_->setNumberOfLines(0);
  tipsLabel_->setClipsToBounds(true);
  provinceTableView_ = platform::makeView<platform::TableView>(screen);
  cityTableView_ = platform::makeView<platform::TableView>(screen);
  separateLine_ = platform::makeView<platform::View>(Rect::make(0, 0, 0.5, screen.height()));
  separateLine_->setBackgroundColor(Color::rgb(222, 222, 222));
  // The order matters: the city table is added after the province table so that it covers it when
  // it slides in.
  root->addSubview(provinceTableView_);
  root->addSubview(cityTableView_);
  root->addSubview(separateLine_);
  root->addSubview(tipsLabel_);
  setView(root);
}

void CitySelectViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle("选择城市");
  const auto tips = model_ ? model_->tipsTitle() : std::nullopt;
  // An empty tips text counts as none; the bar then gets height 0 and the lists start at the top.
  const bool hasTips = tips && platform::utf16Length(*tips) != 0;
  tipsHeight_ = hasTips ? kTipsBarHeight : 0;
  tipsLabel_->setText(hasTips ? *tips : std::string());
  attachBackButton(*this);
  auto self = shared_from_this();
  for (const auto& table : {provinceTableView_, cityTableView_}) {
    table->registerClass<CityCell>(kCityCellIdentifier);
    table->setTableFooterView(platform::makeView<platform::View>(Rect::make(0, 0, 0, 0)));
    // These pointers share ownership with self while pointing at its data source and delegate
    // bases.
    table->setDataSource(std::shared_ptr<platform::TableViewDataSource>(self, this));
    table->setDelegate(std::shared_ptr<platform::TableViewDelegate>(self, this));
  }
  requestCityData();
  // Does the first layout too, with the city list shut and no animation.
  showOrHideCarSeriesTableView(false, false);
}

// The province table keeps the full width, and the city table takes what is right of the line.
// When shut on a 320-point page, the line sits at 319.5 and the city table starts at 320 with
// width 0.
void CitySelectViewController::layoutLists() {
  const Rect bounds = view()->bounds();
  const double width = bounds.width();
  const double height = std::max(0.0, bounds.height() - tipsHeight_);
  tipsLabel_->setFrame(Rect::make(0, 0, width, tipsHeight_));
  provinceTableView_->setFrame(Rect::make(0, tipsHeight_, width, height));
  separateLine_->setFrame(Rect::make(lineLeft_, tipsHeight_, 0.5, height));
  const double cityLeft = lineLeft_ + 0.5;
  cityTableView_->setFrame(Rect::make(cityLeft, tipsHeight_, std::max(0.0, width - cityLeft), height));
}

void CitySelectViewController::requestCityData() {
  if (!model_) return;
  model_->requestProvincesAndCitiesWithCompletion(
      platform::weakBind(this, [](CitySelectViewController& self) {
        auto& table = *self.provinceTableView_;
        // An empty province list is treated as a failed request: the notice and the empty state
        // appear, and the empty state's callback asks again. A later reply with provinces removes
        // that state.
        if (self.model_ && !self.model_->provinceArray().empty()) {
          removeNoInfoView(table);
        } else {
          TaviProgressHUD::showInfoWithStatus("网络不给力", TaviProgressHUDMaskType::None);
          showNoInfoViewOfType(table, kNoNetworkEmptyState,
                               platform::weakBind(&self, [](CitySelectViewController& page) {
                                 page.requestCityData();
                               }));
        }
        table.reloadData();
      }));
}

void CitySelectViewController::showOrHideCarSeriesTableView(bool show, bool animated) {
  // Recorded before the check for a loaded view, so a call made earlier still sets the position
  // the next layout uses.
  lineLeft_ = show ? kCityListShownOffset : platform::screenBounds().width() - 0.5;
  if (!isViewLoaded()) return;
  if (animated) {
    platform::View::animate(0.2, [this] { layoutLists(); });
  } else {
    layoutLists();
  }
}

int CitySelectViewController::numberOfRowsInSection(platform::TableView& t, int section) {
  (void)section;
  if (!model_) return 0;
  // Both tables share this data source and are told apart by address; the city table has no rows
  // while the model returns no selected cities.
  if (&t == provinceTableView_.get()) return static_cast<int>(model_->provinceArray().size());
  const auto* cities = model_->selectedCities();
  return cities ? static_cast<int>(cities->size()) : 0;
}

std::shared_ptr<platform::TableViewCell> CitySelectViewController::cellForRowAtIndexPath(platform::TableView& t,
                                                                                         platform::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<CityCell>(t.dequeueReusableCellWithIdentifier(kCityCellIdentifier, path));
  if (!cell || !model_) return cell;
  if (&t == provinceTableView_.get()) {
    const auto& provinces = model_->provinceArray();
    if (path.row >= 0 && path.row < static_cast<int>(provinces.size())) cell->setName(provinces[path.row]);
  } else if (const auto* cities = model_->selectedCities();
             cities && path.row >= 0 && path.row < static_cast<int>(cities->size())) {
    const auto& city = (*cities)[path.row];
    // A null city record or a missing name shows as an empty row, which keeps row numbers equal to
    // positions in the list.
    cell->setName(city ? city->cityName.value_or("") : "");
  }
  return cell;
}

double CitySelectViewController::heightForRowAtIndexPath(platform::TableView& t, platform::IndexPath path) {
  (void)t, (void)path;
  return kRowHeight;
}

void CitySelectViewController::didSelectRowAtIndexPath(platform::TableView& t, platform::IndexPath path) {
  if (!model_) return;
  if (&t == provinceTableView_.get()) {
    const auto& provinces = model_->provinceArray();
    if (path.row < 0 || path.row >= static_cast<int>(provinces.size())) return;
    // Must come before the reload, since the city rows are read through selectedCities().
    model_->setSelectedProvince(provinces[path.row]);
    cityTableView_->reloadData();
    showOrHideCarSeriesTableView(true, true);
    return;
  }
  const auto* cities = model_->selectedCities();
  if (!cities || path.row < 0 || path.row >= static_cast<int>(cities->size())) return;
  if (completeSelectionWith_) {
    auto block = completeSelectionWith_;  // the opener may close the page from inside
    block((*cities)[path.row]);
  }
}

void CitySelectViewController::scrollViewDidEndDragging(platform::ScrollView& s, bool willDecelerate) {
  (void)willDecelerate;
  // Dragging the province list slides the city list shut again; a drag in the city list changes
  // nothing.
  if (&s == provinceTableView_.get()) showOrHideCarSeriesTableView(false, true);
}

}  // namespace app
