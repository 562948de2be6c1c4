/*
 * Builds a two-entry menu as a table with one row per section, so the section number alone picks
 * the title, the icon and the page to open. viewDidLoad fills the title and icon lists before it
 * connects the table, because the section count is the size of titleArr_. A tap goes through
 * didSelectRowAtIndexPath to openSection, which pushes the chosen page onto the navigation
 * controller.
 */
#include "mycars/AfterSaleViewController.h"

#include "core/BackButtonHandling.h"
#include "core/FullScreenTable.h"
#include "mycars/DeliveryScheduleSlideViewController.h"
#include "mycars/MyCarsPages.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "ui/SharedViews.h"
#include "core/util/Palette.h"

namespace app {

namespace {

constexpr double kAfterSaleHeaderHeight = 12;
constexpr double kAfterSaleHairline = 0.5;

}  // namespace

AfterSaleTableViewCell::AfterSaleTableViewCell()
    : afterSaleIcon_(platform::makeView<platform::ImageView>()), nameLabel_(platform::makeView<platform::Label>()) {
  nameLabel_->setFont(platform::Font::system(15));
  nameLabel_->setTextColor(platform::Color::rgb(51, 51, 51));
  afterSaleIcon_->setContentMode(platform::ContentMode::ScaleAspectFit);
  setBackgroundColor(platform::Color::white());
  contentView()->addSubview(afterSaleIcon_);
  contentView()->addSubview(nameLabel_);
}

void AfterSaleTableViewCell::registerLayout() {
  platform::LayoutRegistry::registerLayout(kLayoutName, [] {
    platform::LayoutObjects objects;
    objects.topLevel.push_back(std::make_shared<AfterSaleTableViewCell>());
    return objects;
  });
}

void AfterSaleTableViewCell::setNameText(const std::string& text) { nameLabel_->setText(text); }

void AfterSaleTableViewCell::setIconImageView(const std::string& imageName) {
  afterSaleIcon_->setImage(platform::Image::named(imageName));
}

// The icon is centred by height: with a content height of 50, (50 - 24) / 2 puts its top at 13. It
// ends at x = 39, the name starts at 50, and taking 60 off the width leaves 10 free on the right.
void AfterSaleTableViewCell::layoutSubviews() {
  platform::TableViewCell::layoutSubviews();
  const double height = contentView()->bounds().size.height;
  afterSaleIcon_->setFrame({15, (height - 24) / 2, 24, 24});
  nameLabel_->setFrame({50, 0, contentView()->bounds().size.width - 60, height});
}

AfterSaleViewController::AfterSaleViewController() : BaseViewController(kLayoutName) {}

void AfterSaleViewController::registerLayout() {
  platform::LayoutRegistry::registerLayout(kLayoutName, [] {
    platform::LayoutObjects objects;
    auto [view, table] = FullScreenTable::make({.tableColor = palette::pageGrey()});
    objects.outlets = {{"view", view}, {"tableView", table}};
    objects.topLevel = {view};
    return objects;
  });
  // The row's layout is registered along with the page's, since viewDidLoad gives the table that
  // layout by name; one call before the page is built covers both.
  AfterSaleTableViewCell::registerLayout();
}

void AfterSaleViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  attachBackButton(*this);
  setTitle("售后服务");
  // Both lists are indexed by section and must keep the same order. A further entry also needs a
  // branch in openSection, and the closing footer, tied to section 1, has to move to the new last
  // section.
  titleArr_ = {"我的客户经理", "车辆交付进度"};
  iconArr_ = {"AfterSaleCustomerManager", "AfterSaleDeliverySchedule"};
  auto table = outlet<platform::TableView>("tableView");
  tableView_ = table;
  if (!table) return;
  table->setRowHeight(kRowHeight);
  // No separator lines under the last row.
  table->setTableFooterView(platform::makeView<platform::View>(platform::Rect{0, 0, table->bounds().size.width, 0}));
  table->registerNib(AfterSaleTableViewCell::kLayoutName, AfterSaleTableViewCell::kLayoutName);
  table->setSeparatorColor(platform::Color::rgb(222, 222, 222));
  table->setSeparatorInset({0, 0, 0, 0});
  table->setLayoutMargins({0, 0, 0, 0});
  // shared_from_this requires the controller to be owned by a shared_ptr already. The two pointers
  // made from it share that ownership while pointing at the data source and delegate bases.
  auto self = std::static_pointer_cast<AfterSaleViewController>(shared_from_this());
  table->setDataSource(std::shared_ptr<platform::TableViewDataSource>(self, this));
  table->setDelegate(std::shared_ptr<platform::TableViewDelegate>(self, this));
  table->reloadData();
}

std::shared_ptr<platform::TableViewCell> AfterSaleViewController::cellForRowAtIndexPath(platform::TableView& table,
                                                                                       platform::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<AfterSaleTableViewCell>(
      table.dequeueReusableCellWithIdentifier(AfterSaleTableViewCell::kLayoutName, path));
  if (!cell) cell = std::make_shared<AfterSaleTableViewCell>();
  // A negative section is raised to 0 before the cast, which would otherwise wrap it to a huge
  // index. A section beyond either list skips that setter.
  const auto section = static_cast<std::size_t>(std::max(0, path.section));
  if (section < titleArr_.size()) cell->setNameText(titleArr_[section]);
  if (section < iconArr_.size()) cell->setIconImageView(iconArr_[section]);
  auto selected = platform::makeView<platform::View>(cell->bounds());
  selected->setBackgroundColor(palette::selectedRowGrey());
  cell->setSelectedBackgroundView(selected);
  return cell;
}

double AfterSaleViewController::heightForHeaderInSection(platform::TableView&, int section) {
  return section == 0 ? kAfterSaleHeaderHeight : 0;
}

// Only section 1, the last, has a footer, just high enough for the closing line that
// viewForFooterInSection supplies.
double AfterSaleViewController::heightForFooterInSection(platform::TableView&, int section) {
  return section == 1 ? kAfterSaleHairline : 0;
}

std::shared_ptr<platform::View> AfterSaleViewController::viewForHeaderInSection(platform::TableView&, int section) {
  const double width = platform::screenBounds().size.width;
  auto header = platform::makeView<platform::View>(platform::Rect{0, 0, width, section == 0 ? kAfterSaleHeaderHeight : 0});
  header->setBackgroundColor(palette::pageGrey());
  // In the first header the line's top is at 12 - 0.5 = 11.5, so it lies along the bottom edge,
  // directly above the first row.
  header->addSubview(platform::makeView<LineImageView>(
      platform::Rect{0, kAfterSaleHeaderHeight - kAfterSaleHairline, width, kAfterSaleHairline}, "line-H"));
  return header;
}

std::shared_ptr<platform::View> AfterSaleViewController::viewForFooterInSection(platform::TableView&, int section) {
  if (section != 1) return nullptr;
  const double width = platform::screenBounds().size.width;
  return platform::makeView<LineImageView>(platform::Rect{0, 0, width, kAfterSaleHairline}, "line-H");
}

void AfterSaleViewController::didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath path) {
  // Deselecting before the push keeps the row from still being highlighted when the user comes
  // back.
  table.deselectRowAtIndexPath(path, true);
  if (path.row == 0) openSection(path.section);
}

// Does nothing when the page is in no navigation stack, or for a section other than 0 and 1.
void AfterSaleViewController::openSection(int section) {
  auto nav = navigationController();
  if (!nav) return;
  if (section == 0) {
    nav->pushViewController(customerManagerListPage(), true);
  } else if (section == 1) {
    nav->pushViewController(std::make_shared<DeliveryScheduleSlideViewController>(), true);
  }
}

}  // namespace app
