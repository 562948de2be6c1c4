/*
 * Turns one brand into a sectioned table and reports the tapped series through a callback.
 * setModel() only stores the brand; reloadSeriesData() copies what the rows need into member
 * arrays and then reloads the table, so the callbacks read those arrays and not the model. Section
 * 0 is the brand, section 1 the row for all series, and the manufacturers follow from section 2.
 * Titles therefore sit at section - 1 and series lists at section - 2, and both arrays must be
 * filled in the same order. addMyTabelView() has to run before there is a table to show.
 */
#include "discovery/SeriesTableView.h"

#include "discovery/SeriesTableViewCell.h"
#include "discovery/SeriseTopTableViewCell.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "ui/SharedViews.h"
#include "core/util/Palette.h"

namespace app {

namespace {

using platform::Color;
using platform::IndexPath;
using platform::Rect;

// Used both for the header view and for the height given to the table; the two must agree for the
// bottom hairline to lie on the section's edge.
constexpr double kHeaderHeight = 35;
const Color kBackground = palette::pageGrey();
const Color kSelected = palette::selectedRowGrey();

// Makes a new view per call, because a view can sit in only one parent and each cell needs its
// own.
std::shared_ptr<platform::View> selectedBackground(const platform::TableViewCell& cell, Color colour) {
  auto view = platform::makeView<platform::View>(cell.frame());
  view->setBackgroundColor(colour);
  return view;
}

}  // namespace

// The label keeps 15 points free on both sides: on a screen 375 wide it starts at 15 and is 345
// wide. The bottom hairline covers 34.5 to 35, inside the header's height.
std::shared_ptr<platform::View> brandSectionHeader(const std::string& text, bool topLine) {
  const double width = platform::screenBounds().size.width;
  auto header = platform::makeView<platform::View>(Rect{0, 0, width, kHeaderHeight});
  header->setBackgroundColor(kBackground);
  auto label = platform::makeView<platform::Label>(Rect{15, 0, width - 30, kHeaderHeight});
  label->setText(text);
  label->setTextColor(Color::rgb(90, 90, 90));
  label->setFont(platform::Font::boldSystem(15));
  label->setBackgroundColor(Color::clear());
  header->addSubview(label);
  header->addSubview(std::make_shared<LineImageView>(Rect{0, kHeaderHeight - 0.5, width, 0.5}, "line-H"));
  if (topLine) header->addSubview(std::make_shared<LineImageView>(Rect{0, 0, width, 0.5}, "line-H"));
  return header;
}

std::shared_ptr<platform::View> brandLastSectionFooter(double width) {
  auto line = platform::makeView<platform::View>(Rect{0, 0, width, 0.5});
  line->setBackgroundColor(Color::rgb(217, 217, 217));
  return line;
}

SeriesTableView::SeriesTableView(Rect frame) : View(frame) {}

// Call it once for a panel, since each call adds another table, edge and shadow.
void SeriesTableView::addMyTabelView() {
  tableView_ = platform::makeView<platform::TableView>(bounds());
  tableView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
  tableView_->setBackgroundColor(kBackground);
  tableView_->setSeparatorColor(Color::rgb(222, 222, 222));
  tableView_->setTableFooterView(platform::makeView<platform::View>(Rect{0, 0, bounds().width(), 0}));
  tableView_->setSeparatorInset({0, 12, 0, 0});
  tableView_->setLayoutMargins({0, 12, 0, 0});
  tableView_->setDelaysContentTouches(false);
  tableView_->registerClass<SeriseTopTableViewCell>(SeriseTopTableViewCell::kReuseIdentifier);
  tableView_->registerClass<SeriesTableViewCell>(SeriesTableViewCell::kReuseIdentifier);
  // shared_from_this() needs an existing shared owner, which is why this work is not in the
  // constructor. The two pointers below share ownership with the panel while pointing at its data
  // source and delegate bases.
  auto self = std::static_pointer_cast<SeriesTableView>(shared_from_this());
  tableView_->setDataSource(std::shared_ptr<platform::TableViewDataSource>(self, this));
  tableView_->setDelegate(std::shared_ptr<platform::TableViewDelegate>(self, this));
  addSubview(tableView_);
  // The hairline along the left edge, and the shadow just left of the panel that moves with it.
  auto edge = platform::makeView<platform::View>(Rect{0, 0, 0.5, bounds().height()});
  edge->setBackgroundColor(Color::rgb(217, 217, 217));
  addSubview(edge);
  auto cover = platform::makeView<platform::ImageView>(Rect{-kCoverWidth, 0, kCoverWidth, bounds().height()});
  cover->setImage(platform::Image::named("SeriesViewCover"));
  cover->setBackgroundColor(Color::clear());
  addSubview(cover);
}

// The arrays are rebuilt before the table asks for counts and cells. Without a table the data is
// still prepared, and a table built later finds it.
void SeriesTableView::reloadSeriesData() {
  dealWithModel();
  if (tableView_) tableView_->reloadData();
}

// Without a model the panel falls back to an empty brand name, no logo and the single title "全部",
// leaving sections 0 and 1.
void SeriesTableView::dealWithModel() {
  brandImage_ = model_ ? model_->brandLogoPath : std::nullopt;
  brandName_ = model_ ? model_->brandName.value_or("") : "";
  // This first title belongs to section 1, so titleArr_ stays one longer than seriseAllArr_. With
  // two manufacturers there are three titles, two lists and four sections.
  titleArr_ = {"全部"};
  seriseAllArr_.clear();
  if (!model_) return;
  for (const auto& maker : model_->manufacturersArr) {
    // A manufacturer without a name keeps its section, under an empty title.
    titleArr_.push_back(maker->manufacturerName.value_or(""));
    seriseAllArr_.push_back(maker->seriesArr);
  }
}

// Gives null for the two fixed sections and for a path outside the lists. For a section below 2
// the cast wraps to a huge number, but the section test comes first and group is then not used.
// The pointer is borrowed from seriseAllArr_ and must not be kept past the next reload.
const CarSeriesModel* SeriesTableView::seriesAt(IndexPath path) const {
  const auto group = static_cast<std::size_t>(path.section - 2);
  if (path.section < 2 || group >= seriseAllArr_.size() || path.row < 0) return nullptr;
  const auto& series = seriseAllArr_[group];
  return static_cast<std::size_t>(path.row) < series.size() ? series[static_cast<std::size_t>(path.row)].get() : nullptr;
}

int SeriesTableView::numberOfSectionsInTableView(platform::TableView&) { return 2 + static_cast<int>(seriseAllArr_.size()); }

// A manufacturer with no series gives zero rows but keeps its section and header, so section
// numbers stay in step with the arrays.
int SeriesTableView::numberOfRowsInSection(platform::TableView&, int section) {
  if (section < 2) return 1;
  const auto group = static_cast<std::size_t>(section - 2);
  return group < seriseAllArr_.size() ? static_cast<int>(seriseAllArr_[group].size()) : 0;
}

std::shared_ptr<platform::TableViewCell> SeriesTableView::cellForRowAtIndexPath(platform::TableView& table, IndexPath path) {
  if (path.section == 0) {
    // Relies on the classes registered in addMyTabelView(): the identifier decides the cell type,
    // and the cast result is used without a null test.
    auto cell = std::dynamic_pointer_cast<SeriseTopTableViewCell>(
        table.dequeueReusableCellWithIdentifier(SeriseTopTableViewCell::kReuseIdentifier, path));
    cell->brandImageName(brandImage_);
    cell->brandName(brandName_);
    cell->setSelectedBackgroundView(selectedBackground(*cell, Color::white()));
    return cell;
  }
  auto cell = std::dynamic_pointer_cast<SeriesTableViewCell>(
      table.dequeueReusableCellWithIdentifier(SeriesTableViewCell::kReuseIdentifier, path));
  cell->setSelectedBackgroundView(selectedBackground(*cell, kSelected));
  // Cells are reused, so a highlight left from an earlier row is cleared here.
  cell->cellIsSelected(false);
  if (path.section == 1) {
    cell->seriesName("全部车系");
    // The empty text also removes a count that a reused cell may still show.
    cell->seriesCarCount("");
  } else if (const auto* series = seriesAt(path)) {
    cell->seriesName(series->seriesName.value_or(""));
    cell->seriesCarCount(series->carNum.value_or(""));
  }
  return cell;
}

double SeriesTableView::heightForRowAtIndexPath(platform::TableView&, IndexPath path) { return path.section == 0 ? 70 : 55; }

double SeriesTableView::heightForHeaderInSection(platform::TableView&, int section) { return section == 0 ? 0 : kHeaderHeight; }

// Must pick the same section as viewForFooterInSection(). With two manufacturers that is section
// 3; with none it is section 1, so the line closes the row for all series.
double SeriesTableView::heightForFooterInSection(platform::TableView& table, int section) {
  return section == numberOfSectionsInTableView(table) - 1 ? 0.5 : 0;
}

// Section 0 has no header. Section 1 takes title 0, "全部", and section 2 takes title 1, the first
// manufacturer.
std::shared_ptr<platform::View> SeriesTableView::viewForHeaderInSection(platform::TableView&, int section) {
  const auto title = static_cast<std::size_t>(section - 1);
  if (section < 1 || title >= titleArr_.size()) return nullptr;
  return brandSectionHeader(titleArr_[title], true);
}

std::shared_ptr<platform::View> SeriesTableView::viewForFooterInSection(platform::TableView& table, int section) {
  if (section != numberOfSectionsInTableView(table) - 1) return nullptr;
  return brandLastSectionFooter(bounds().width());
}

// The brand row and the row for all series are left out, so they show only their selected
// background. If the table gives no cell for the path, the cast yields null and nothing happens.
void SeriesTableView::didHighlightRowAtIndexPath(platform::TableView& table, IndexPath path) {
  if (path.section < 2) return;
  if (auto cell = std::dynamic_pointer_cast<SeriesTableViewCell>(table.cellForRowAtIndexPath(path))) cell->cellIsSelected(true);
}

void SeriesTableView::didUnhighlightRowAtIndexPath(platform::TableView& table, IndexPath path) {
  if (path.section < 2) return;
  if (auto cell = std::dynamic_pointer_cast<SeriesTableViewCell>(table.cellForRowAtIndexPath(path))) cell->cellIsSelected(false);
}

// The row is deselected first, so the selection does not linger even when no callback is set or
// the brand row was tapped.
void SeriesTableView::didSelectRowAtIndexPath(platform::TableView& table, IndexPath path) {
  table.deselectRowAtIndexPath(path, false);
  if (!seriesClicked_ || path.section == 0) return;
  if (path.section == 1) {
    // The id "0" stands for the whole brand.
    seriesClicked_("0", "全部车系");
    return;
  }
  const auto* series = seriesAt(path);
  if (!series) return;
  // A series without an id is reported under "0", the same id as the row for all series, and one
  // without a name under that row's text.
  seriesClicked_(series->seriesID.value_or("0"), series->seriesName.value_or("全部车系"));
}

}  // namespace app
