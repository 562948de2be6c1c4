/*
 * Shows the provinces and cities for one emission level at a time and keeps the lists it has
 * loaded. A tap on a level button goes through selectLevel, which switches the level, redraws from
 * the stored lists and then requests the level if nothing is stored for it. Replies fill two maps
 * keyed by level, and the table callbacks read them for the selected level. A reply for a level
 * that is no longer selected is therefore stored without a reload. loadView has to create the
 * table, buttons and marker before viewDidLoad selects the first level.
 */
#include "lookups/EmissionForAllAreaViewController.h"

#include "core/util/Palette.h"
#include "lookups/EmissionResultCityCell.h"
#include "lookups/LookupPageView.h"
#include "lookups/LookupSupport.h"
#include "platform/foundation/WeakBind.h"
#include "platform/ui/Window.h"
#include "ui/NoInfoView.h"
#include "ui/TaviProgressHUD.h"

namespace app {

using platform::Color;
using platform::ControlState;
using platform::Rect;

EmissionForAllAreaViewController::~EmissionForAllAreaViewController() {
  // Only this page's own requests: another page's level query keeps running.
  for (auto& [key, api] : apiDict_) {
    // setApi takes an empty pointer too, so an entry may hold no request.
    if (api) api->cancel();
  }
}

// Builds the button bar and the table by hand. The table's frame here is provisional: layoutPage
// places it below the bar once the root view is laid out.
void EmissionForAllAreaViewController::loadView() {
  const Rect screen = platform::screenBounds();
  auto root = platform::makeView<LookupPageView>(screen);
  root->setBackgroundColor(Color::white());
  auto bar = platform::makeView<platform::View>(Rect::make(0, 0, screen.width(), kButtonBarHeight));
  bar->setBackgroundColor(Color::white());
  const double w = screen.width() / 4;
  auto make = [&](const char* title, int column) {
    auto b = platform::Button::make();
    // The buttons stop 2 points short of the bar's bottom, which leaves that strip to the marker.
    b->setFrame(Rect::make(w * column, 0, w, kButtonBarHeight - 2));
    b->setTitle(title, ControlState::Normal);
    b->setTitleColor(palette::plainText(), ControlState::Normal);
    b->setTitleColor(palette::orange(), ControlState::Selected);
    b->titleLabel()->setFont(platform::Font::system(15));
    bar->addSubview(b);
    return b;
  };
  emission5Button_ = make("国五", 0);
  emission4Button_ = make("国四", 1);
  emission3Button_ = make("国三", 2);
  emission2Button_ = make("国二", 3);
  marker_ = platform::makeView<platform::View>(Rect::make(0, kButtonBarHeight - 2, w * 0.6, 2));
  marker_->setBackgroundColor(palette::orange());
  bar->addSubview(marker_);
  auto line = platform::makeView<platform::View>(Rect::make(0, kButtonBarHeight - 0.5, screen.width(), 0.5));
  line->setBackgroundColor(Color::rgb(222, 222, 222));
  bar->addSubview(line);
  tableView_ = platform::makeView<platform::TableView>(screen);
  tableView_->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
  root->addSubview(tableView_);
  // Added after the table, so the bar lies above it while the table still has its full-screen
  // frame.
  root->addSubview(bar);
  setView(root);
}

// Runs on each layout of the root view and inside selectLevel's animation, so it works from
// markerOffset_ alone and can be repeated at will.
void EmissionForAllAreaViewController::layoutPage() {
  const Rect bounds = view()->bounds();
  // The lower bound of 0 keeps the height from going negative when the page is shorter than the
  // bar.
  tableView_->setFrame(Rect::make(0, kButtonBarHeight, bounds.width(), std::max(0.0, bounds.height() - kButtonBarHeight)));
  // The marker takes 60% of a column. On a page 400 wide that is 60 points; at level 5 the offset
  // is 150, so the marker starts at 200 - 150 - 30 = 20 and is centred on 50, the middle of the
  // first column.
  const double w = bounds.width() * 0.6 / 4;
  // The offset is the constant of a constraint that holds the page's centre that far from the
  // marker's: level 5 (3/8 W) puts the marker under the first column, 国五's.
  marker_->setFrame(Rect::make(bounds.width() / 2 - markerOffset_ - w / 2, kButtonBarHeight - 2, w, 2));
}

void EmissionForAllAreaViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  if (auto root = std::dynamic_pointer_cast<LookupPageView>(view())) {
    // The page owns the root view and the view owns this handler. A weak binding avoids a cycle
    // that would keep both alive.
    root->onLayout = platform::weakBind(this, [](EmissionForAllAreaViewController& page) { page.layoutPage(); });
  }
  setTitle("限迁城市");
  attachBackButton(*this);
  tableView_->registerClass<EmissionResultCityCell>(kEmissionResultCityCellIdentifier);
  tableView_->setTableFooterView(platform::makeView<platform::View>(Rect::make(0, 0, 0, 0)));
  LookupSupport::serve(*tableView_, *this);
  const std::pair<std::shared_ptr<platform::Button>, int64_t> buttons[] = {
      {emission5Button_, 5}, {emission4Button_, 4}, {emission3Button_, 3}, {emission2Button_, 2}};
  for (const auto& [button, buttonLevel] : buttons) {
    // The level is copied into the handler, since the loop variable is gone by the time a button
    // is tapped.
    button->addTarget(this, platform::ControlEventTouchUpInside,
                      platform::weakBind(this, [level = buttonLevel](EmissionForAllAreaViewController& page,
                                                                     platform::Control&) {
                        page.selectLevel(level);
                      }));
  }
  // The stores are emptied before the first level is selected. Clearing apiDict_ afterwards would
  // drop the request just started, and the destructor could no longer cancel it.
  provinceArrayDict_.clear();
  cityArrayForEmissionDict_.clear();
  apiDict_.clear();
  emission5ButtonClicked();
}

// Gives null for a level outside 2 to 5, so callers test the result.
std::shared_ptr<platform::Button> EmissionForAllAreaViewController::levelButton(int64_t level) const {
  switch (level) {
    case 5: return emission5Button_;
    case 4: return emission4Button_;
    case 3: return emission3Button_;
    case 2: return emission2Button_;
    default: return nullptr;
  }
}

// The level is set first because reloadData makes the table callbacks read it. The request comes
// last: with a stored list it returns at once, and the reload has already shown that list.
void EmissionForAllAreaViewController::selectLevel(int64_t level) {
  selectedEmissionLevel_ = level;
  // The centres of four equal columns, from the page's centre: 3/8, 1/8, -1/8, -3/8 of the width.
  const double width = platform::screenBounds().width();
  // At a width of 400, level 5 gives 400 * 3/8 = 150 and level 2 gives 400 * -3/8 = -150.
  // layoutPage subtracts the offset from the centre, so a positive value moves the marker left.
  markerOffset_ = width * (static_cast<double>(2 * level - 7) / 8);
  platform::View::animate(0.2, platform::weakBind(this, [](EmissionForAllAreaViewController& page) { page.layoutPage(); }));
  tableView_->reloadData();
  for (int64_t each = 2; each <= 5; ++each) {
    if (auto button = levelButton(each)) button->setSelected(each == level);
  }
  requestCitiesWithEmissionLevel(level);
}

std::string EmissionForAllAreaViewController::storeKeyForEmissionLevel(int64_t level) { return std::to_string(level); }

// Null means that no reply has been stored for the level; an empty list means that a reply came
// without provinces. The pointer leads into the map, so a later setProvinceArray for the level
// changes what it shows.
const std::vector<std::string>* EmissionForAllAreaViewController::provinceArrayForEmissionLevel(int64_t level) const {
  auto found = provinceArrayDict_.find(storeKeyForEmissionLevel(level));
  return found == provinceArrayDict_.end() ? nullptr : &found->second;
}

void EmissionForAllAreaViewController::setProvinceArray(std::vector<std::string> provinces, int64_t level) {
  provinceArrayDict_[storeKeyForEmissionLevel(level)] = std::move(provinces);
}

const std::vector<std::string>* EmissionForAllAreaViewController::cityArrayForProvince(const std::string& province,
                                                                                      int64_t level) const {
  auto levelCities = cityArrayForEmissionDict_.find(storeKeyForEmissionLevel(level));
  if (levelCities == cityArrayForEmissionDict_.end()) return nullptr;
  auto found = levelCities->second.find(province);
  return found == levelCities->second.end() ? nullptr : &found->second;
}

// No value removes the province's entry, so cityArrayForProvince gives null for it and the row
// shows the province alone. An empty list is kept as an entry, but citiesOfRow returns the same
// empty list for both.
void EmissionForAllAreaViewController::setCityArray(std::optional<std::vector<std::string>> cities,
                                                    const std::string& province, int64_t level) {
  auto& levelCities = cityArrayForEmissionDict_[storeKeyForEmissionLevel(level)];
  if (cities) {
    levelCities[province] = std::move(*cities);
  } else {
    levelCities.erase(province);
  }
}

std::shared_ptr<KDMCitiesByEmissionAPI> EmissionForAllAreaViewController::apiForEmissionLevel(int64_t level) const {
  auto found = apiDict_.find(storeKeyForEmissionLevel(level));
  return found == apiDict_.end() ? nullptr : found->second;
}

void EmissionForAllAreaViewController::setApi(std::shared_ptr<KDMCitiesByEmissionAPI> api, int64_t level) {
  apiDict_[storeKeyForEmissionLevel(level)] = std::move(api);
}

// Starts a request only if the level has no provinces stored and no request running. An empty
// reply doesn't count as stored, so selecting that level again asks again, as it does after a
// failure.
void EmissionForAllAreaViewController::requestCitiesWithEmissionLevel(int64_t level) {
  if (const auto* cached = provinceArrayForEmissionLevel(level); cached && !cached->empty()) return;
  if (auto running = apiForEmissionLevel(level); running && running->isRequesting()) return;
  auto api = std::make_shared<KDMCitiesByEmissionAPI>(LookupSupport::sessionId(), level);
  api->setSuccessBlock(platform::weakBind(
      this, [level](EmissionForAllAreaViewController& page, const std::shared_ptr<KDMNetworkResponseBase>& response) {
        removeNoInfoView(*page.tableView_);
        std::vector<std::string> provinces;
        if (auto reply = std::dynamic_pointer_cast<KDMCitiesByEmissionResponse>(response)) {
          for (const auto& province : reply->provinceArray) {
            if (!province) continue;
            // A missing name becomes an empty string and still makes a row. If two provinces share
            // a name, both rows stay but show the cities of the later one, since cities are stored
            // by name.
            const std::string name = province->ProvinceName.value_or("");
            provinces.push_back(name);
            std::vector<std::string> cities;
            for (const auto& city : province->Citys) {
              if (city) cities.push_back(city->value.value_or(""));
            }
            // A province whose one city bears its own name shows alone.
            if (cities.size() == 1 && cities.front() == name) {
              page.setCityArray(std::nullopt, name, level);
            } else {
              page.setCityArray(std::move(cities), name, level);
            }
          }
        }
        // The province list decides both the row count and whether the level counts as loaded, so
        // it is stored after the cities its rows look up.
        page.setProvinceArray(std::move(provinces), level);
        // The user may have moved to another level while this one loaded. Its lists then wait in
        // the maps until selectLevel reloads the table.
        if (page.selectedEmissionLevel_ == level) page.tableView_->reloadData();
      }));
  api->setFailBlock(platform::weakBind(this, [level](EmissionForAllAreaViewController& page, const auto&) {
    TaviProgressHUD::showInfoWithStatus("网络不给力", TaviProgressHUDMaskType::None);
    // The retry is bound weakly as well, because the table's view holds it after this callback
    // ends. It goes back through the same checks, and the finished request doesn't block it.
    showNoInfoViewOfType(*page.tableView_, kFailedState,
                         platform::weakBind(&page, [level](EmissionForAllAreaViewController& self) {
                           self.requestCitiesWithEmissionLevel(level);
                         }));
  }));
  // Stored before the start, so that a second tap finds the running request and the destructor can
  // cancel it. It replaces the level's earlier, finished request.
  setApi(api, level);
  api->startInEngine(LookupSupport::mainEngine());
}

// Returns a copy, and an empty list for a row out of range, a level not loaded or a province
// without stored cities. The cell and its height both use it, so they are worked out from the same
// cities.
std::vector<std::string> EmissionForAllAreaViewController::citiesOfRow(int row) const {
  const auto* provinces = provinceArrayForEmissionLevel(selectedEmissionLevel_);
  if (!provinces || row < 0 || row >= static_cast<int>(provinces->size())) return {};
  const auto* cities = cityArrayForProvince((*provinces)[row], selectedEmissionLevel_);
  return cities ? *cities : std::vector<std::string>{};
}

int EmissionForAllAreaViewController::numberOfRowsInSection(platform::TableView& t, int section) {
  (void)t, (void)section;
  const auto* provinces = provinceArrayForEmissionLevel(selectedEmissionLevel_);
  return provinces ? static_cast<int>(provinces->size()) : 0;
}

std::shared_ptr<platform::TableViewCell> EmissionForAllAreaViewController::cellForRowAtIndexPath(platform::TableView& t,
                                                                                                 platform::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<EmissionResultCityCell>(
      t.dequeueReusableCellWithIdentifier(kEmissionResultCityCellIdentifier, path));
  const auto* provinces = provinceArrayForEmissionLevel(selectedEmissionLevel_);
  if (!cell || !provinces || path.row < 0 || path.row >= static_cast<int>(provinces->size())) return cell;
  cell->setProvince((*provinces)[path.row], citiesOfRow(path.row));
  // Set on each fill, because a reused cell may have been the last row before. With 3 provinces,
  // row 2 is the last.
  cell->setIsLastCell(path.row == static_cast<int>(provinces->size()) - 1);
  return cell;
}

double EmissionForAllAreaViewController::heightForRowAtIndexPath(platform::TableView& t, platform::IndexPath path) {
  (void)t;
  return EmissionResultCityCell::cellHeightForCities(citiesOfRow(path.row));
}

}  // namespace app
