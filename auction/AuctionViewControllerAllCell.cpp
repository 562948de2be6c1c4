// The car page's table: which sections and rows show for the page's mode and the car's report
// version, their cells and heights, the section headers and footers, and what a tap on a row
// opens. Every answer is chosen anew on each call from the car detail's report version: 0 lays the
// table out for a version 2 report (15 sections), any other value for version 3 (9 sections).
// Sections 0 to 5 hold the car's own detail in both layouts; the later ones its report.
#include <cstdio>

#include "auction/AuctionPageFooterView.h"
#include "auction/AuctionStateRows.h"
#include "auction/AuctionViewController.h"
#include "auction/BiddingCell.h"
#include "auction/CarPageAreaCell.h"
#include "auction/ChargeRulesPageMaker.h"
#include "auction/TenderCell.h"
#include "cardetail/BodyAndPainRepairImageCell.h"
#include "cardetail/CarDetailInBiddingCell.h"
#include "cardetail/CarDetailMyBoughtCell.h"
#include "cardetail/CarDetailMySoldCell.h"
#include "cardetail/CarGuideCell.h"
#include "cardetail/CarPageLayouts.h"
#include "cardetail/CarPageLook.h"
#include "cardetail/CarPhotoCell.h"
#include "cardetail/CarPhotoCellV3.h"
#include "cardetail/DamageDiagramImageCell.h"
#include "cardetail/ImportantTipCellWithNonCentralizedPayment.h"
#include "cardetail/ImportantTipFreeLabelCell.h"
#include "cardetail/InnerDamageImageCell.h"
#include "cardetail/KDMDamagePointImageBrowserViewController.h"
#include "cardetail/KDMImageBrowserViewController.h"
#include "cardetail/LevelDamageCell.h"
#include "cardetail/MapViewController.h"
#include "cardetail/OtherDamgeEntryCell.h"
#include "cardetail/OuterDamageImageCell.h"
#include "cardetail/PayRulesEntryCell.h"
#include "cardetail/SectionTitleView.h"
#include "cardetail/SkeletonDamageImageCell.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/WeakBind.h"
#include "ui/SharedViews.h"

namespace app {

namespace {

// blankWhiteCell() looks cells up under this name and also creates them with it, so a blank cell
// made once can be found again by a later lookup.
constexpr char kBlankWhiteCell[] = "blankWhiteCell";
constexpr double kSectionHeaderHeight = 45;
// Serves both as the height of section 2's row and as part of hoverButtonThreshold(), so changing
// it also moves the point where the floating price button appears.
constexpr double kBidAreaHeight = 270;
constexpr double kMySoldCarInfoHeight = 94;

// The text at `index`, or `fallback` past the end of the list.
std::string entry(const std::vector<std::string>& list, long index, const std::string& fallback = {}) {
  // The negative test comes before the cast because callers pass values such as path.row - 1. For
  // a list of 3, index -1 and index 3 both give the fallback, and index 2 gives the last text.
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return fallback;
  return list[static_cast<std::size_t>(index)];
}

// A missing or empty value shows as a single blank.
std::string orBlank(const std::string& text) { return text.empty() ? " " : text; }

// Takes the last top-level object of the layout and casts it to Cell. The result is null when the
// layout does not load or its last object is another type, so each user tests it before measuring
// or showing it.
template <class Cell>
std::shared_ptr<Cell> loadMeasuringCell(const char* layoutName) {
  auto objects = platform::LayoutRegistry::load(layoutName);
  return objects ? std::dynamic_pointer_cast<Cell>(objects->lastObject()) : nullptr;
}

// The order rows of the bought and sold cars, each under its own name.
constexpr const char* kAreaCellNames[] = {
    "MyBoughtCarArbitrationSimpleInfoCell", "MyBoughtCarArbitrationCompleteInfoCell",
    "MyBoughtCarCommonSimpleInfoCell", "MyBoughtCarCommonCompleteInfoCell", "MySoldCarInfoCell"};

// The cast makes the argument match the %lu in the formats whatever the width of size_t. snprintf
// cuts the text off at 95 bytes plus the terminator, so a longer format needs a larger buffer.
std::string formatCount(const char* format, std::size_t count) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, format, static_cast<unsigned long>(count));
  return buffer;
}

}  // namespace

// ---- registration and measuring ----

void AuctionViewController::registerAllCell() {
  registerCarPageLayouts();
  if (auto table = mainTableView()) {
    // Each layout name doubles as the reuse identifier, which is why the config methods dequeue by
    // kLayoutName. A new cell type has to be listed here before a row can ask for it.
    for (const char* name :
         {CarPhotoCell::kLayoutName, CarPhotoCellV3::kLayoutName, CarDetailInBiddingCell::kLayoutName,
          CarDetailMyBoughtCell::kLayoutName, CarDetailMySoldCell::kLayoutName, PayRulesEntryCell::kLayoutName,
          CarGuideCell::kLayoutName, SaleServiceStatementCell::kLayoutName,
          ImportantTipCellWithNonCentralizedPayment::kLayoutName, ImportantTipFreeLabelCell::kLayoutName,
          ImportantTipCellWithCentralizedPayment::kLayoutName, ConditionSummaryCell::kLayoutName,
          ReportInfoItemCell::kLayoutName, BodyAndPainRepairImageCell::kLayoutName, SpecialNoteCell::kLayoutName,
          LevelDamageCell::kLayoutName, SkeletonDamageImageCell::kLayoutName, OuterDamageImageCell::kLayoutName,
          InnerDamageImageCell::kLayoutName, OtherDamgeEntryCell::kLayoutName}) {
      table->registerNib(name, name);
    }
    table->registerClass<LineCell>(LineCell::kReuseIdentifier);
    registerAuctionStateRows(*table);
    for (const char* name : kAreaCellNames) {
      // The lambda keeps a copy of the pointer, not of the text. That holds because the names are
      // string literals, which outlive both the loop and the table.
      table->registerFactory(name, [name] { return std::make_shared<CarPageAreaCell>(name); });
    }
  }
  // These cells are never put in the table. One of a kind is filled with a row's text and laid out
  // to find that row's height, then refilled for the next row. They are loaded even when there is
  // no table yet.
  importantTipHeightCellWithCentralizedPayment_ =
      loadMeasuringCell<ImportantTipCellWithCentralizedPayment>(ImportantTipCellWithCentralizedPayment::kLayoutName);
  specialNoteHeighCell_ = loadMeasuringCell<SpecialNoteCell>(SpecialNoteCell::kLayoutName);
  conditionSummaryHeightCell_ = loadMeasuringCell<ConditionSummaryCell>(ConditionSummaryCell::kLayoutName);
  reportInfoItemHeightCell_ = loadMeasuringCell<ReportInfoItemCell>(ReportInfoItemCell::kLayoutName);
  saleServiceStatementHeightCell_ = loadMeasuringCell<SaleServiceStatementCell>(SaleServiceStatementCell::kLayoutName);
}

// Measures a cell from its current content, so the caller must fill it first; otherwise the height
// of the previously measured row comes back. A fitting height of 60 gives 61. A ReportInfoItemCell
// below its minimum gets exactly the minimum, without the extra point.
double AuctionViewController::getCellHeight(MeasuredCell& cell) {
  cell.setNeedsLayout();
  cell.layoutIfNeeded();
  const double fitting = cell.compressedFittingHeight();
  if (dynamic_cast<ReportInfoItemCell*>(&cell) && fitting < ReportInfoItemCell::kMinimumHeight) {
    return ReportInfoItemCell::kMinimumHeight;
  }
  return fitting + 1;
}

// The scroll offset beyond which didEndDisplayingCell() brings up the floating price button: the
// photo row, the bidding detail row and the 270 points of the bid area added together.
double AuctionViewController::hoverButtonThreshold() {
  return CarPhotoCell::cellHeight() + CarDetailInBiddingCell::cellHeight() + kBidAreaHeight;
}

// Zero means version 2, and any other value takes the version 3 path. The table methods below ask
// this on each call, so a change of reportVersion needs a table reload to keep counts, cells and
// heights in step.
bool AuctionViewController::isVersion2() const { return carDetailModel_->reportVersion == 0; }

// For old data on the bought-car page (controllerType_ 2), sections 0 to 2 stay and sections 3 to
// 14 lose their rows and headers. It is false for a version 3 report, so the version 3 methods
// need no check of their own.
bool AuctionViewController::hidesOldBoughtCarSections(int section) const {
  return isVersion2() && controllerType_ == 2 && isOldData_ && section > 2;
}

// Gives null when the table is gone. The config methods cast this result and pass a null on, and
// cellForRowAtIndexPath() finally replaces it with an empty cell.
std::shared_ptr<platform::TableViewCell> AuctionViewController::dequeue(const std::string& identifier,
                                                                       platform::IndexPath path) {
  auto table = mainTableView();
  return table ? table->dequeueReusableCellWithIdentifier(identifier, path) : nullptr;
}

// ---- the table's questions ----

int AuctionViewController::numberOfSectionsInTableView(platform::TableView&) { return isVersion2() ? 15 : 9; }

// Row count, cell and height are answered by three separate methods that must pick the same
// version and agree on each section. A row added in one of them has to be added in the other two.
int AuctionViewController::numberOfRowsInSection(platform::TableView&, int section) {
  return isVersion2() ? numberOfRowsInReportVersion2InSection(section) : numberOfRowsInReportVersion3InSection(section);
}

std::shared_ptr<platform::TableViewCell> AuctionViewController::cellForRowAtIndexPath(platform::TableView&,
                                                                                     platform::IndexPath path) {
  auto cell = isVersion2() ? cellForRowInReportVersion2AtIndexPath(path) : cellForRowInReportVersion3AtIndexPath(path);
  // The table gets a plain empty cell when a config method returns null, for example because the
  // cell could not be dequeued or had another type.
  return cell ? cell : std::make_shared<platform::TableViewCell>();
}

double AuctionViewController::heightForRowAtIndexPath(platform::TableView&, platform::IndexPath path) {
  return isVersion2() ? heightForRowInReportVersion2AtIndexPath(path) : heightForRowInReportVersion3AtIndexPath(path);
}

// The header height also decides whether a header view exists: viewForHeaderInSection() leads to
// methods that return null where this height is zero.
double AuctionViewController::heightForHeaderInSection(platform::TableView&, int section) {
  return isVersion2() ? heightForHeaderInReportVersion2InSection(section)
                      : heightForHeaderInReportVersion3InSection(section);
}

std::shared_ptr<platform::View> AuctionViewController::viewForHeaderInSection(platform::TableView&, int section) {
  return isVersion2() ? viewForHeaderInReportVersion2InSection(section) : viewForHeaderInReportVersion3InSection(section);
}

double AuctionViewController::heightForFooterInSection(platform::TableView&, int section) {
  return isVersion2() ? heightForFooterInReportVersion2InSection(section)
                      : heightForFooterInReportVersion3InSection(section);
}

std::shared_ptr<platform::View> AuctionViewController::viewForFooterInSection(platform::TableView&, int section) {
  // Only section 1's footer has a height; the others are not made.
  if (section != 1) return nullptr;
  // The view is loaded afresh on each call and is the same for both report versions. Only the
  // height differs: 12 for version 2 and 4 for version 3.
  auto objects = platform::LayoutRegistry::load(AuctionPageFooterView::kLayoutName);
  return objects ? objects->lastObject() : nullptr;
}

void AuctionViewController::didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath path) {
  // The selection is cleared first and without animation, so the row is no longer marked when the
  // user returns from whatever the tap opens.
  table.deselectRowAtIndexPath(path, false);
  if (isVersion2()) {
    selectRowInReportV2AtIndexPath(path);
  } else {
    selectRowInReportV3AtIndexPath(path);
  }
}

// Row 1 of section 3 is the charge rules entry, whose label turns orange while pressed.
// didUnhighlightRowAtIndexPath() tests the same path and puts the plain colour back, so the two
// conditions must change together.
void AuctionViewController::didHighlightRowAtIndexPath(platform::TableView& table, platform::IndexPath path) {
  if (path.section != 3 || path.row != 1) return;
  if (auto cell = std::dynamic_pointer_cast<PayRulesEntryCell>(table.cellForRowAtIndexPath(path)))
    cell->nameLabel()->setTextColor(carpage::orange());
}

void AuctionViewController::didUnhighlightRowAtIndexPath(platform::TableView& table, platform::IndexPath path) {
  if (path.section != 3 || path.row != 1) return;
  if (auto cell = std::dynamic_pointer_cast<PayRulesEntryCell>(table.cellForRowAtIndexPath(path)))
    cell->nameLabel()->setTextColor(carpage::plainText());
}

// ---- the floating price button and the tender row's timer ----

void AuctionViewController::willDisplayCell(platform::TableView&, platform::TableViewCell&, platform::IndexPath path) {
  // The bid area is coming on screen, so the floating button that stands in for it is hidden.
  // didEndDisplayingCell() shows it again once the area has scrolled away.
  if (path.section == 2 && hoverButtonView_) hoverButtonView_->setHidden(true);
}

void AuctionViewController::didEndDisplayingCell(platform::TableView& table, platform::TableViewCell& cell,
                                                 platform::IndexPath path) {
  if (path.section != 2 || !hoverButtonView_) return;
  const auto& detail = *carDetailModel_;
  // Bidding is open only when the state is 2 and this user may bid; either one missing leads to
  // the no-price form of the button.
  const bool bidding = detail.state == 2 && detail.canAuction;
  // A row also leaves the screen when it is pushed off the bottom edge. The offset test tells that
  // case from scrolling past the row, and the button stays hidden then.
  const bool pastTheBidArea = table.contentOffset().y > hoverButtonThreshold();
  if (bidding && dynamic_cast<BiddingCell*>(&cell) && pastTheBidArea) {
    hoverButtonView_->setCurrentPriceWith(detail.highPrice);
  }
  // The no-price text is set whatever the offset, while the price above is set only past the
  // threshold. In both cases it is the next line alone that makes the button visible.
  if (!bidding) hoverButtonView_->setNoPrice();
  if (pastTheBidArea) hoverButtonView_->setHidden(false);
}

void AuctionViewController::scrollViewDidScroll(platform::ScrollView& scrollView) {
  auto table = dynamic_cast<platform::TableView*>(&scrollView);
  // The section count is tested before section 2 is asked for its rows, since a table that is not
  // yet loaded may have fewer sections. The cast also ignores scroll views that are not tables.
  if (!table || table->numberOfSections() <= 2 || table->numberOfRowsInSection(2) == 0) return;
  // Any scroll of the table stops the timer of the tender row if that row is currently a
  // TenderCell; another cell type in the bid area fails the cast and is left alone. The call is
  // repeated for each scroll event.
  if (auto tender = std::dynamic_pointer_cast<TenderCell>(table->cellForRowAtIndexPath({2, 0}))) tender->cancleTimer();
}

// ---- sections 0 to 5 (both layouts) ----

int AuctionViewController::numberOfRowsInDetailSection(int section) {
  const auto& detail = *carDetailModel_;
  // Runs before the switch so that it overrides the cases for sections 3, 4 and 5. Sections 0 to 2
  // are never hidden by it.
  if (hidesOldBoughtCarSections(section)) return 0;
  switch (section) {
    case 0:
    case 1:
    case 2: return 1;
    // Both rows or none: row 0 is the spacer line and row 1 the charge rules entry. The tap and
    // highlight methods rely on the entry being row 1. The sold-car page (controllerType_ 3) has
    // neither.
    case 3: return controllerType_ != 3 && PayRulesEntryCell::isShouldShow(detail.canCostRule) ? 2 : 0;
    case 4: return CarGuideCell::isShouldShow(detail.reportType) ? 1 : 0;
    case 5:
      if (controllerType_ == 3) return 0;
      // The two extra rows are blank ones above and below the statements. With 7 titles there are
      // 9 rows: row 0 and row 8 are blank, and rows 1 to 7 show titles 0 to 6.
      if (detail.isCenter) return static_cast<int>(saleServiceTitleArray_.size()) + 2;
      // Row 0 is the payment tip and row 1 the free label. A car that has a fee and is not virtual
      // shows the tip alone.
      return detail.isFee && !detail.isVirtual ? 1 : 2;
    default: return 0;
  }
}

// Follows the same choices as cellForDetailRow(): by report version in section 0, by page mode in
// sections 1 and 2, and by isCenter in section 5. A height taken from another branch than the cell
// would clip or stretch the row.
double AuctionViewController::heightForDetailRow(platform::IndexPath path) {
  const auto& detail = *carDetailModel_;
  switch (path.section) {
    case 0: return isVersion2() ? CarPhotoCell::cellHeight() : CarPhotoCellV3::cellHeight();
    case 1:
      if (controllerType_ == 2) return CarDetailMyBoughtCell::cellHeight();
      if (controllerType_ == 3) return CarDetailMySoldCell::cellHeight();
      return CarDetailInBiddingCell::cellHeight();
    case 2: return controllerType_ == 3 ? kMySoldCarInfoHeight : kBidAreaHeight;
    // Row 0 is the spacer line, thicker in version 2 (12) than in version 3 (4); row 1 is the
    // charge rules entry.
    case 3: return path.row == 0 ? (isVersion2() ? 12 : 4) : PayRulesEntryCell::cellHeight();
    case 4: return CarGuideCell::cellHeight();
    case 5:
      if (detail.isCenter) {
        if (path.row == 0) return 5;
        // The last row is the title count plus 1 because row 0 is blank too: with 7 titles it is
        // row 8. Rows between the two blanks are measured from their text.
        if (path.row == static_cast<int>(saleServiceTitleArray_.size()) + 1) return 12;
        return configSaleServiceStatementHeightCellAtIndexPath(path);
      }
      return path.row == 0 ? ImportantTipCellWithNonCentralizedPayment::cellHeight()
                           : ImportantTipFreeLabelCell::cellHeight();
    default: return 0;
  }
}

// Picks the cell for a section both layouts share. Section 0 depends on the report version, and
// sections 1 and 2 on controllerType_: 2 is the bought-car page, 3 the sold-car page, and other
// values get the bidding cells.
std::shared_ptr<platform::TableViewCell> AuctionViewController::cellForDetailRow(platform::IndexPath path) {
  switch (path.section) {
    case 0: return isVersion2() ? configCarPhotoCellAtIndexPath(path) : configCarPhotoCellV3AtIndexPath(path);
    case 1:
      if (controllerType_ == 2) return configCarDetailMyBoughtCellAtIndexPath(path);
      if (controllerType_ == 3) return configCarDetailMySoldCellAtIndexPath(path);
      return configCarDetailInBiddingCellAtIndexPath(path);
    case 2:
      if (controllerType_ == 2) return cellAtBoughtCarInfoArea(path);
      if (controllerType_ == 3) return configMysoldCarInfoCellAtIndexPath(path);
      return cellAtBidArea(path);
    case 3: return path.row == 0 ? configLineCellAtIndexPath(path) : configPayRulesEntryCellAtIndexPath(path);
    case 4: return configCarGuideCellAtIndexPath(path);
    case 5: return configSaleServiceStatementCellAtIndexPath(path);
    default: return nullptr;
  }
}

// Builds a plain title header with its picture button hidden. The version 2 damage sections build
// their own header instead, because they may need that button.
std::shared_ptr<platform::View> AuctionViewController::sectionTitleView(const std::string& title) {
  auto objects = platform::LayoutRegistry::load(SectionTitleView::kLayoutName);
  auto header = objects ? std::dynamic_pointer_cast<SectionTitleView>(objects->lastObject()) : nullptr;
  if (!header) return nullptr;
  header->setTitleLabelText(title);
  header->hideLookPicButton();
  return header;
}

// ---- version 2 ----

int AuctionViewController::numberOfRowsInReportVersion2InSection(int section) {
  if (section <= 5) return numberOfRowsInDetailSection(section);
  // Needed again here because the first line sends only sections 0 to 5 through the shared method,
  // which has its own check. For an old bought car this empties sections 6 to 14.
  if (hidesOldBoughtCarSections(section)) return 0;
  const long type = carDetailModel_->reportType;
  const auto& report = *carReportModel_;
  switch (section) {
    case 6: return 1;
    // The row count comes from the list of names here and in section 9, but from the data in
    // section 8. Cells pair name and value by index, and a list that runs short gives a blank
    // instead of reading past its end.
    case 7: return static_cast<int>(registerNames().size());
    // Report type 0 shows both this section and the next, type 1 only this one, type 2 only the
    // next and type 3 neither. The header heights repeat the same tests, and both places must
    // change together.
    case 8: return type == 2 || type == 3 ? 0 : static_cast<int>(report.formalityDataArray.size());
    case 9: return type == 1 || type == 3 ? 0 : static_cast<int>(conditionIntroduceNameArray_.size());
    // From here on the answer of isShouldShow() is used directly as the number of rows in the
    // section.
    case 10: return BodyAndPainRepairImageCell::isShouldShow(type, report.fiveImageArray);
    case 11: return SpecialNoteCell::isShouldShow(type);
    case 12: return SkeletonDamageImageCell::isShouldShow(type);
    case 13: return OuterDamageImageCell::isShouldShow(type);
    case 14: return InnerDamageImageCell::isShouldShow(type);
    default: return 0;
  }
}

// Serves sections 0 to 5 from the shared method and sections 6 to 14 from the report. In sections
// 7 to 9 one cell type shows a name and value pair, and the lists passed here must be the ones
// used for counting and measuring.
std::shared_ptr<platform::TableViewCell> AuctionViewController::cellForRowInReportVersion2AtIndexPath(
    platform::IndexPath path) {
  if (path.section <= 5) return cellForDetailRow(path);
  const auto& report = *carReportModel_;
  switch (path.section) {
    case 6: return configConditionSummaryCellAtIndexPath(path);
    case 7: return configReportInfoItemCell(registerNames(), report.registerDataArray, path.row);
    case 8: return configReportInfoItemCell(formalityNames(), report.formalityDataArray, path.row);
    case 9: return configReportInfoItemCell(conditionIntroduceNameArray_, report.conditionIntroduceDataArray, path.row);
    case 10: return configBodyAndPainRepairCellAtIndexPath(path);
    case 11: {
      // Row 0 is the special note; the rows after it are the damage levels, from important to
      // slight.
      if (path.row > 0) return configLevelDamageCellAtIndexPath(path);
      auto cell = std::dynamic_pointer_cast<SpecialNoteCell>(dequeue(SpecialNoteCell::kLayoutName, path));
      if (cell) cell->setSpecialNoteWith(specialNoteText());
      return cell;
    }
    case 12:
    case 13:
    case 14: return configDamageDiagramCellAtIndexPath(path);
    default: return nullptr;
  }
}

// Where a height depends on text, the measuring cell receives exactly the text the visible cell
// will show, including the blank that replaces an empty one. If the two texts differ, the row is
// measured for the wrong content.
double AuctionViewController::heightForRowInReportVersion2AtIndexPath(platform::IndexPath path) {
  if (path.section <= 5) return heightForDetailRow(path);
  const auto& report = *carReportModel_;
  switch (path.section) {
    case 6:
      // Without a measuring cell the row collapses to zero height. The same happens to the special
      // note below, while the name and value rows fall back to their minimum height.
      if (!conditionSummaryHeightCell_) return 0;
      conditionSummaryHeightCell_->setContentLabelTextWithString(orBlank(report.summaryString));
      return getCellHeight(*conditionSummaryHeightCell_);
    case 7: return reportInfoItemHeight(report.registerDataArray, path.row);
    case 8: return reportInfoItemHeight(report.formalityDataArray, path.row);
    case 9: return reportInfoItemHeight(report.conditionIntroduceDataArray, path.row);
    case 10: return BodyAndPainRepairImageCell::cellHeight();
    case 11:
      if (path.row > 0) return LevelDamageCell::cellHeight();
      if (!specialNoteHeighCell_) return 0;
      specialNoteHeighCell_->setSpecialNoteWith(specialNoteText());
      return getCellHeight(*specialNoteHeighCell_);
    case 12:
    case 13:
    case 14: return DamageDiagramImageCell::cellHeight();
    default: return 0;
  }
}

double AuctionViewController::heightForHeaderInReportVersion2InSection(int section) {
  if (section <= 3) return 0;
  // Hides the headers of an old bought car along with their rows, so no titles are left standing
  // over empty sections.
  if (hidesOldBoughtCarSections(section)) return 0;
  const long type = carDetailModel_->reportType;
  switch (section) {
    case 4: return CarGuideCell::headerHeightWithReportType(type);
    // The sold-car page has no rows in section 5, so it gets no header there either.
    case 5: return controllerType_ == 3 ? 0 : kSectionHeaderHeight;
    case 6:
    case 7: return kSectionHeaderHeight;
    case 8: return type == 2 || type == 3 ? 0 : kSectionHeaderHeight;
    case 9: return type == 1 || type == 3 ? 0 : kSectionHeaderHeight;
    // Takes the report type and the image list, the same arguments as the row count of section 10,
    // so header and row can depend on the same facts.
    case 10: return BodyAndPainRepairImageCell::headerHeightWithReportType(type, carReportModel_->fiveImageArray);
    case 11: return SpecialNoteCell::headerHeightWithReportType(type);
    case 12:
    case 13:
    case 14: return DamageDiagramImageCell::headerHeightWithReportType(type);
    default: return 0;
  }
}

std::shared_ptr<platform::View> AuctionViewController::viewForHeaderInReportVersion2InSection(int section) {
  // The height is the single test for whether a header exists, so the conditions on report type
  // and page mode are not repeated here.
  if (section < 4 || heightForHeaderInReportVersion2InSection(section) <= 0) return nullptr;
  // The titles start with section 4: section 4 takes entry 0 and section 11 takes entry 7. A
  // missing entry gives an empty title.
  if (section <= 11) return sectionTitleView(entry(sectionTitleArray_, section - 4));
  const auto& report = *carReportModel_;
  const char* format = section == 12 ? "骨架可见损伤（%lu）" : section == 13 ? "外观可见损伤（%lu）" : "内饰可见损伤（%lu）";
  // Sections 12, 13 and 14 stand for skeleton, exterior and interior damage. The chosen list
  // supplies the count in the title and decides whether the header offers its picture button.
  const StringArray& urls =
      section == 12 ? report.skeleDetectArray : section == 13 ? report.outerDetectArray : report.innerDetectArray;
  auto objects = platform::LayoutRegistry::load(SectionTitleView::kLayoutName);
  auto header = objects ? std::dynamic_pointer_cast<SectionTitleView>(objects->lastObject()) : nullptr;
  if (!header) return nullptr;
  header->setTitleLabelText(formatCount(format, urls.size()));
  // With no pictures the title shows a count of 0, the button is hidden and no click handler is
  // set, so the browser cannot be opened on an empty list from here.
  if (urls.empty()) {
    header->hideLookPicButton();
    return header;
  }
  // Only the section number is captured, not the local references to the report, which would be
  // out of date or dangling by the time of a click. The lists are read again from the page's
  // current report when the queued block runs. Both steps bind the page weakly, so neither the
  // header nor the queue keeps it alive.
  header->setLookPicButtonClicked(platform::weakBind(this, [section](AuctionViewController& self) {
    platform::mainQueue().async(platform::weakBind(&self, [section](AuctionViewController& page) {
      const auto& r = *page.carReportModel_;
      if (section == 12) {
        page.openImageBrowser(r.skeleDetectArray, r.skeleDetectDetailArray, r.skeleDetectLevelArray, 0);
      } else if (section == 13) {
        page.openImageBrowser(r.outerDetectArray, r.outerDetectDetailArray, r.outerDetectLevelArray, 0);
      } else {
        page.openImageBrowser(r.innerDetectArray, r.innerDetectDetailArray, r.innerDetectLevelArray, 0);
      }
    }));
  }));
  return header;
}

// Only section 1 has a footer. A height given to any other section would also need a view in
// viewForFooterInSection().
double AuctionViewController::heightForFooterInReportVersion2InSection(int section) { return section == 1 ? 12 : 0; }

void AuctionViewController::selectRowInReportV2AtIndexPath(platform::IndexPath path) {
  // Row 0 of this section is the spacer line, so tapping it opens nothing.
  if (path.section == 3 && path.row == 1) {
    openChargeRules();
  } else if (path.section == 4) {
    openMap();
  } else if (path.section == 11 && path.row >= 1 && path.row <= 3) {
    const auto& r = *carReportModel_;
    // Rows 1, 2 and 3 mean important, general and slight damage, in the order of the table in
    // configLevelDamageCellAtIndexPath(). A level without pictures ignores the tap, and the
    // browser otherwise starts at the first picture.
    if (path.row == 1 && !r.importantDetectArray.empty()) {
      openImageBrowser(r.importantDetectArray, r.importantDetectDetailArray, r.importantLevelArray, 0);
    } else if (path.row == 2 && !r.generalDetectArray.empty()) {
      openImageBrowser(r.generalDetectArray, r.generalDetectDetailArray, r.generalLevelArray, 0);
    } else if (path.row == 3 && !r.slightDetectArray.empty()) {
      openImageBrowser(r.slightDetectArray, r.slightDetectDetailArray, r.slightLevelArray, 0);
    }
  }
}

// ---- version 3 ----

int AuctionViewController::numberOfRowsInReportVersion3InSection(int section) {
  if (section <= 5) return numberOfRowsInDetailSection(section);
  switch (section) {
    // The two extra rows are the blank first and last ones. With 3 summary titles there are 5
    // rows, and rows 1 to 3 carry text.
    case 6: return static_cast<int>(conditionSummaryTitleArrayV3_.size()) + 2;
    case 7: return static_cast<int>(conditionIntroduceNameArrayV3_.size());
    // Row 0 is a spacer line and row 1 the entry for other damage. Both are present even when
    // there is no such damage; the entry then shows a count of 0.
    case 8: return 2;
    default: return 0;
  }
}

// Sections 0 to 5 share their cells with version 2. Of the report's three sections, the summary
// reuses the sale service cell and section 7 reuses the name and value cell, so a change to either
// cell type affects both layouts.
std::shared_ptr<platform::TableViewCell> AuctionViewController::cellForRowInReportVersion3AtIndexPath(
    platform::IndexPath path) {
  if (path.section <= 5) return cellForDetailRow(path);
  switch (path.section) {
    case 6: return configConditionSummaryCellInV3AtIndexPath(path);
    case 7:
      return configReportInfoItemCell(conditionIntroduceNameArrayV3_, carReportModel_->v3ConditionAndAttachmentArray,
                                      path.row);
    case 8: return path.row == 0 ? configLineCellAtIndexPath(path) : configOtherDamageCellAtIndexPath(path);
    default: return nullptr;
  }
}

double AuctionViewController::heightForRowInReportVersion3AtIndexPath(platform::IndexPath path) {
  if (path.section <= 5) return heightForDetailRow(path);
  switch (path.section) {
    case 6: {
      if (path.row == 0) return 5;
      // With 3 titles this is row 4, the blank row at the bottom. The same sum appears in
      // configConditionSummaryCellInV3AtIndexPath() and must stay equal to it.
      if (path.row == static_cast<int>(conditionSummaryTitleArrayV3_.size()) + 1) return 12;
      if (!saleServiceStatementHeightCell_) return 0;
      // Row 1 shows summary entry 0. This measuring cell is shared with the rows of section 5, so
      // its content has to be set before each measurement.
      saleServiceStatementHeightCell_->setContent(entry(carReportModel_->v3SummaryArray, path.row - 1));
      return getCellHeight(*saleServiceStatementHeightCell_);
    }
    case 7: return reportInfoItemHeight(carReportModel_->v3ConditionAndAttachmentArray, path.row);
    case 8: return path.row == 0 ? 4 : OtherDamgeEntryCell::cellHeight();
    default: return 0;
  }
}

// Section 8 has no header and falls to the default, as do sections 0 to 3. Section 5 loses its
// header on the sold-car page, where it has no rows.
double AuctionViewController::heightForHeaderInReportVersion3InSection(int section) {
  switch (section) {
    case 4: return CarGuideCell::headerHeightWithReportType(carDetailModel_->reportType);
    case 5: return controllerType_ == 3 ? 0 : kSectionHeaderHeight;
    case 6:
    case 7: return kSectionHeaderHeight;
    default: return 0;
  }
}

std::shared_ptr<platform::View> AuctionViewController::viewForHeaderInReportVersion3InSection(int section) {
  if (section < 4 || section > 7 || heightForHeaderInReportVersion3InSection(section) <= 0) return nullptr;
  // Section 4 takes title 0 and section 7 takes title 3.
  return sectionTitleView(entry(sectionTitleArrayV3_, section - 4));
}

double AuctionViewController::heightForFooterInReportVersion3InSection(int section) { return section == 1 ? 4 : 0; }

void AuctionViewController::selectRowInReportV3AtIndexPath(platform::IndexPath path) {
  if (path.section == 3 && path.row == 1) {
    openChargeRules();
  } else if (path.section == 8 && !carReportModel_->v3OtherDamageArray.empty()) {
    // The damage list decides whether there is anything to open, and the picture list is what the
    // browser receives, starting at its first page.
    auto browser = std::make_shared<KDMDamagePointImageBrowserViewController>(carReportModel_->v3OtherPicArray);
    browser->setPageIndex(0);
    presentBrowser(browser);
  }
}

// ---- filling the detail rows ----

std::shared_ptr<platform::TableViewCell> AuctionViewController::configCarPhotoCellAtIndexPath(platform::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<CarPhotoCell>(dequeue(CarPhotoCell::kLayoutName, path));
  if (!cell) return nullptr;
  // The image list is set before the reload, so the collection view is rebuilt from this car's
  // pictures and not from those of the cell's earlier use.
  cell->setImageArray(carReportModel_->topImageArray);
  cell->reloadCollectionView();
  cell->setTapImageBlock(platform::weakBind(this, [](AuctionViewController& self, int index) {
    const auto& report = *self.carReportModel_;
    // The cell shows the small pictures, while the browser opens the big ones at the same index,
    // so both lists need the same order. Exactly 4 small pictures select the first set of
    // captions, and any other number the second.
    const auto& captions = report.topImageArray.size() == 4 ? self.picDetailArray1_ : self.picDetailArray2_;
    self.openImageBrowser(report.topImageArray_Big, captions, {}, index);
  }));
  return cell;
}

std::shared_ptr<platform::TableViewCell> AuctionViewController::configCarPhotoCellV3AtIndexPath(
    platform::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<CarPhotoCellV3>(dequeue(CarPhotoCellV3::kLayoutName, path));
  if (!cell) return nullptr;
  auto& report = *carReportModel_;
  // All values are handed over before reloadCollectionView(), and the titles are updated after it,
  // since they depend on the image the strip is at.
  cell->setConfigPicArray(report.v3ConfigPicArray);
  cell->setConditionPicArray(report.v3ConditionPicArray);
  cell->setProcedurePicArray(report.v3ProcedurePicArray);
  cell->setProcedureAndConditionArray(report.v3ProcedureAndConditionArray);
  cell->setIsWater(report.v3IsWaterCar);
  // Which collection is shown and whether the main photo should be centred are kept in the report.
  // The blocks at the end of this method write changes back, so a reused cell or a reloaded table
  // picks up where the user left off.
  cell->setCollectionType(report.collectionType);
  cell->setIsNeedPutMainPicCenter(report.isNeedPutMainPicCenter);
  cell->setCloseWordFlagArray(report.v3ProcedureAndConditionCloseWordFlagArray);
  cell->setCarLevel(carDetailModel_->carLevel);
  cell->reloadCollectionView();
  // The button title follows the flag of the current image. An image without a flag, such as one
  // past the end of the list, counts as "hidden".
  cell->updateDamagePointAndCloseButtonTitle(
      entry(report.v3ProcedureAndConditionCloseWordFlagArray, cell->getCurrentImageItem(), "hidden"));
  cell->updateFunctionButtonTitle();
  cell->updateCarLevelAndWater();

  // The cell stores the blocks set below. A shared pointer to the cell inside them would form a
  // cycle and the cell would never be freed, so they hold it weakly and lock it at each use.
  std::weak_ptr<CarPhotoCellV3> weakCell = cell;
  cell->setTapImageBlock(platform::weakBind(this, [weakCell](AuctionViewController& self, long item,
                                                             unsigned long type) {
    const auto& r = *self.carReportModel_;
    std::shared_ptr<platform::ViewController> opened;
    // As the user pages through the browser, the strip behind it is moved along. If the cell has
    // been freed in the meantime, nothing happens.
    auto follow = [weakCell](long page) {
      if (auto strip = weakCell.lock()) strip->scrollToImageAtIndex(page);
    };
    if (type == 2) {
      auto browser = std::make_shared<KDMImageBrowserViewController>(r.v3ConfigPicUrlArray,
                                                                     r.v3ConfigPicDetailArrayWithNum, StringArray{});
      // Pages count from 0 and the pictures of this collection from item 1, so item 1 opens page
      // 0.
      browser->setPageIndex(item - 1);
      browser->setDidScrollToImageBlock(follow);
      opened = browser;
    } else if (type == 0) {
      // The strip holds the procedure photos in reverse order, then the main photo, then the
      // condition photos. With 3 procedure photos, items 0, 1 and 2 open procedure pages 2, 1 and
      // 0, item 3 is the main photo and opens nothing, and items 4 and 5 open condition pages 0
      // and 1.
      const long procedures = static_cast<long>(r.v3ProcedurePicArray.size());
      if (item == procedures) return;  // the main photo
      if (item > procedures) {
        auto browser = std::make_shared<KDMDamagePointImageBrowserViewController>(r.v3ConditionPicArray);
        browser->setPageIndex(item - procedures - 1);
        browser->setDidScrollToImageBlock(follow);
        opened = browser;
      } else {
        auto browser = std::make_shared<KDMImageBrowserViewController>(
            r.v3ProcedurePicUrlArray, r.v3ProcedurePicDetailArrayWithNum, StringArray{});
        browser->setPageIndex(procedures - 1 - item);
        browser->setDidScrollToImageBlock(follow);
        opened = browser;
      }
    }
    // Stays null for a type other than 0 and 2, and then no browser is presented.
    if (opened) self.presentBrowser(opened);
  }));
  cell->setCloseWordBlock(platform::weakBind(this, [weakCell](AuctionViewController& self, long item,
                                                              unsigned long type) {
    // A reference into the report, not a copy: the toggled flag has to outlive this cell, because
    // the next fill of the strip reads it from there.
    auto& flags = self.carReportModel_->v3ProcedureAndConditionCloseWordFlagArray;
    // Only the strip of type 0 has these flags. The range test also covers items that have no
    // flag, so the index below is valid.
    if (type != 0 || item < 0 || static_cast<std::size_t>(item) >= flags.size()) return;
    auto& flag = flags[static_cast<std::size_t>(item)];
    // "close" becomes "open", and any other value, "open" included, becomes "close".
    flag = flag == "close" ? "open" : "close";
    if (auto strip = weakCell.lock()) {
      // The cell is given the changed list before its button title, so that both show the same
      // state without a reload of the strip.
      strip->setCloseWordFlagArray(flags);
      strip->updateDamagePointAndCloseButtonTitle(flag);
    }
  }));
  cell->setChangeCollectionType(platform::weakBind(
      this, [](AuctionViewController& self, unsigned long type) { self.carReportModel_->collectionType = type; }));
  cell->setChangeIsNeedPutMainPicCenter(platform::weakBind(
      this, [](AuctionViewController& self, bool flag) { self.carReportModel_->isNeedPutMainPicCenter = flag; }));
  return cell;
}

std::shared_ptr<platform::TableViewCell> AuctionViewController::configCarDetailInBiddingCellAtIndexPath(
    platform::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<CarDetailInBiddingCell>(dequeue(CarDetailInBiddingCell::kLayoutName, path));
  if (!cell) return nullptr;
  const auto& detail = *carDetailModel_;
  cell->setAuctionNameWithName(detail.auctionName);
  // The version 3 strip shows the car's grade itself.
  cell->setYearMileColorWithYear(detail.registDate, detail.mile, detail.carColor, isVersion2() ? detail.carLevel : "",
                                 detail.carPlaceCity);
  // Above state 1 the user's own tender price is passed along with the starting price. The two
  // methods called here differ only in the case of one letter, so take care when editing either
  // call.
  if (detail.state > 1) {
    cell->setstartLabelWithIsOut(detail.isOut, detail.startPrice, detail.myTenderPrice);
  } else {
    cell->setStartLabelWithIsOut(detail.isOut, detail.startPrice);
  }
  cell->setPromotionFeeWithFee(detail.promotionFee, detail.isLottery);
  return cell;
}

std::shared_ptr<platform::TableViewCell> AuctionViewController::configLineCellAtIndexPath(platform::IndexPath path) {
  return dequeue(LineCell::kReuseIdentifier, path);
}

std::shared_ptr<platform::TableViewCell> AuctionViewController::configPayRulesEntryCellAtIndexPath(
    platform::IndexPath path) {
  auto cell = dequeue(PayRulesEntryCell::kLayoutName, path);
  if (cell) cell->setSelectedBackgroundView(carpage::greySelectedBackground(cell->frame()));
  return cell;
}

// The address and coordinates come from the car detail but the parking number from the report, so
// the row needs both models filled. The whole row opens the map through openMap().
std::shared_ptr<platform::TableViewCell> AuctionViewController::configCarGuideCellAtIndexPath(platform::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<CarGuideCell>(dequeue(CarGuideCell::kLayoutName, path));
  if (!cell) return nullptr;
  const auto& detail = *carDetailModel_;
  cell->setAddressWith("看车地点：" + detail.marketName);
  cell->setParkingNumWith(carReportModel_->parkingNumber);
  cell->setMapImageWithLat(detail.lat, detail.lng);
  return cell;
}

std::shared_ptr<platform::TableViewCell> AuctionViewController::blankWhiteCell() {
  auto table = mainTableView();
  // Asks without an index path and copes with a null answer, since registerAllCell() does not
  // register this name. The cell is then built by hand with the same identifier, and with
  // selection off because the blank rows do nothing when tapped.
  auto cell = table ? table->dequeueReusableCellWithIdentifier(kBlankWhiteCell) : nullptr;
  if (!cell) {
    cell = std::make_shared<platform::TableViewCell>(platform::TableViewCellStyle::Default, kBlankWhiteCell);
    cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  }
  return cell;
}

// Fills the visible cell and the measuring cell alike, which keeps the measured height in line
// with what is shown. Row numbers start at 1 because row 0 is blank, so row 1 belongs to title 0.
void AuctionViewController::fillSaleServiceStatement(SaleServiceStatementCell& cell, int row) {
  const auto& d = *carDetailModel_;
  switch (row) {
    // A fixed request to pay within 5 hours of receiving the payment notice; the other rows are
    // filled from the car detail.
    case 1: cell.setContent("请您在接到付款通知后5小时内付款"); break;
    case 2: cell.setContent(d.placeAddress); break;
    case 3:
      cell.setTransferTypeLabelWith(d.isRelocation, d.vendorCityName, d.plateStrFirstWord, d.transferType,
                                    d.carPlaceCity);
      break;
    case 4:
      cell.setAddressLabelWithAddressString(d.transferAdr, d.isAgentTransfer, d.vendorCityName, d.transferType,
                                            d.plateStrFirstWord);
      break;
    case 5: cell.setTransferIntroduceLabelWithIsVuvizo(d.isVuvizoLiveAuction, d.isAgentTransfer); break;
    case 6: cell.setSpecialItemWithArray(d.specialItems); break;
    case 7: cell.setPublishNumWith(d.publishNum); break;
    // Leaves the cell's content as it was. An eighth title would need a case of its own here, or
    // its row would keep whatever text a reused cell last held.
    default: break;
  }
}

std::shared_ptr<platform::TableViewCell> AuctionViewController::configSaleServiceStatementCellAtIndexPath(
    platform::IndexPath path) {
  const auto& d = *carDetailModel_;
  if (d.isCenter) {
    // The same two positions that heightForDetailRow() gives the heights 5 and 12. They are
    // handled first, so path.row - 1 below always points at a title within the list.
    if (path.row == 0 || path.row == static_cast<int>(saleServiceTitleArray_.size()) + 1) return blankWhiteCell();
    auto cell = std::dynamic_pointer_cast<SaleServiceStatementCell>(dequeue(SaleServiceStatementCell::kLayoutName, path));
    if (!cell) return nullptr;
    cell->setTitle(entry(saleServiceTitleArray_, path.row - 1));
    fillSaleServiceStatement(*cell, path.row);
    return cell;
  }
  if (path.row == 0) {
    auto table = mainTableView();
    auto cell = std::dynamic_pointer_cast<ImportantTipCellWithNonCentralizedPayment>(
        table ? table->dequeueReusableCellWithIdentifier(ImportantTipCellWithNonCentralizedPayment::kLayoutName) : nullptr);
    // This lookup passes no index path and may find nothing to reuse, in which case a new cell is
    // loaded straight from the layout. Only if that fails too does the row end up empty.
    if (!cell) {
      cell = loadMeasuringCell<ImportantTipCellWithNonCentralizedPayment>(ImportantTipCellWithNonCentralizedPayment::kLayoutName);
    }
    if (!cell) return nullptr;
    cell->setPayTypeSelectWithType(d.payTypeSelect, d.carDemand, d.isRelocation, d.carSourceType,
                                   d.expectTransferExpired, d.documentProvided, d.publishNum);
    return cell;
  }
  // Row 1, the free label, is shown as the layout defines it and takes nothing from the car.
  return dequeue(ImportantTipFreeLabelCell::kLayoutName, path);
}

// Expects a text row of a centralized payment car. heightForDetailRow() has already answered for
// the two blank rows, for which the fill step would do nothing.
double AuctionViewController::configSaleServiceStatementHeightCellAtIndexPath(platform::IndexPath path) {
  if (!saleServiceStatementHeightCell_) return 0;
  fillSaleServiceStatement(*saleServiceStatementHeightCell_, path.row);
  return getCellHeight(*saleServiceStatementHeightCell_);
}

// ---- filling the report rows ----

std::shared_ptr<platform::TableViewCell> AuctionViewController::configConditionSummaryCellAtIndexPath(
    platform::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<ConditionSummaryCell>(dequeue(ConditionSummaryCell::kLayoutName, path));
  if (cell) cell->setContentLabelTextWithString(orBlank(carReportModel_->summaryString));
  return cell;
}

// Report types 0 and 1 share one list of names and the other types use a second one. Its length is
// also the row count of section 7, and registerDataArray must follow the order of whichever list
// is chosen.
const AuctionViewController::StringArray& AuctionViewController::registerNames() const {
  const long type = carDetailModel_->reportType;
  return type == 0 || type == 1 ? registerNameArray_big_small_ : registerNameArray_new_;
}

// Two flags select one of four lists: isNewCar picks the pair, and isLost picks the list within
// it. With isNewCar false and isLost true the result is formalityNameArray2_. The row count of
// section 8 comes from the data, so a name missing from the list leaves an empty label.
const AuctionViewController::StringArray& AuctionViewController::formalityNames() const {
  const auto& report = *carReportModel_;
  if (report.isNewCar) return report.isLost ? formalityNameArray_ : formalityNameArray_no_cost_;
  return report.isLost ? formalityNameArray2_ : formalityNameArray_no_cost2_;
}

// Shared by sections 7 to 9 of version 2 and section 7 of version 3. It pairs the name and the
// value at the same index, so the two lists have to be in the same order.
std::shared_ptr<platform::TableViewCell> AuctionViewController::configReportInfoItemCell(const StringArray& names,
                                                                                        const StringArray& values,
                                                                                        int row) {
  auto table = mainTableView();
  auto cell = std::dynamic_pointer_cast<ReportInfoItemCell>(
      table ? table->dequeueReusableCellWithIdentifier(ReportInfoItemCell::kLayoutName) : nullptr);
  if (!cell) return nullptr;
  cell->setNameLabelTextWithString(entry(names, row));
  // The last name has no line below it. Adding 1 to the row avoids subtracting from a size that
  // may be 0. Both branches are needed, because a reused cell keeps the line state of its previous
  // row.
  if (static_cast<std::size_t>(row) + 1 == names.size()) {
    cell->hideLine();
  } else {
    cell->showLine();
  }
  cell->setContentLabelTextWithString(orBlank(entry(values, row)));
  return cell;
}

// Only the value is set before measuring, with the same blank for a missing text as in
// configReportInfoItemCell(). Without a measuring cell the minimum height keeps the row visible.
double AuctionViewController::reportInfoItemHeight(const StringArray& values, int row) {
  if (!reportInfoItemHeightCell_) return ReportInfoItemCell::kMinimumHeight;
  reportInfoItemHeightCell_->setContentLabelTextWithString(orBlank(entry(values, row)));
  return getCellHeight(*reportInfoItemHeightCell_);
}

std::shared_ptr<platform::TableViewCell> AuctionViewController::configBodyAndPainRepairCellAtIndexPath(
    platform::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<BodyAndPainRepairImageCell>(dequeue(BodyAndPainRepairImageCell::kLayoutName, path));
  if (!cell) return nullptr;
  // One list serves several sections: entries 0 and 4 are shown side by side here, and entries 1
  // to 3 are the diagrams of sections 12 to 14. A missing entry gives an empty address.
  const auto& five = carReportModel_->fiveImageArray;
  cell->setLeftImageWithUrlString(entry(five, 0));
  cell->setRightImageWithUrlString(entry(five, 4));
  return cell;
}

// Used for both the visible cell and the measuring cell, so the height is always taken from the
// text that is shown.
std::string AuctionViewController::specialNoteText() const {
  const auto& note = carReportModel_->specialNote;
  // A report without a note keeps the row's caption, with a blank where the note would be.
  return "特别说明: " + (note.empty() ? std::string(" ") : note);
}

std::shared_ptr<platform::TableViewCell> AuctionViewController::configLevelDamageCellAtIndexPath(
    platform::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<LevelDamageCell>(dequeue(LevelDamageCell::kLayoutName, path));
  if (!cell) return nullptr;
  const auto& r = *carReportModel_;
  // The members are references into the report, which avoids copying the lists. The table is local
  // to this call and must not be kept beyond it.
  struct Level {
    const char* image;
    const char* format;
    const StringArray& urls;
    const StringArray& tags;
  };
  const Level levels[] = {{"circle_red", "重要损伤 (%lu)", r.importantDetectArray, r.importantLevelArray},
                          {"circle_orange", "一般损伤 (%lu)", r.generalDetectArray, r.generalLevelArray},
                          {"circle_green", "轻微损伤 (%lu)", r.slightDetectArray, r.slightLevelArray}};
  // Row 1 is the first level, so 1 is taken off after the row is held between 1 and 3. Row 2 gives
  // index 1, and a row of 5 would give index 2 instead of reading past the table.
  const Level& level = levels[std::min(std::max(path.row, 1), 3) - 1];
  cell->setSelectedBackgroundView(carpage::greySelectedBackground(cell->frame()));
  cell->setCircleImageWithImageName(level.image, formatCount(level.format, level.urls.size()));
  // A level with tags gets an orange label and can be highlighted; one without is greyed out. Both
  // branches set both properties, because a reused cell may come from a row in the other state.
  if (!level.tags.empty()) {
    cell->lookLabel()->setTextColor(carpage::orange());
    cell->setSelectionStyle(platform::TableViewCellSelectionStyle::Default);
  } else {
    cell->lookLabel()->setTextColor(carpage::disabledText());
    cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  }
  // Row 3 is the last of the levels and has no line below it. The other branch restores the line
  // on a reused cell.
  if (path.row == 3) {
    cell->hideLine();
  } else {
    cell->showLine();
  }
  return cell;
}

std::shared_ptr<platform::TableViewCell> AuctionViewController::configDamageDiagramCellAtIndexPath(
    platform::IndexPath path) {
  // Each section has its own layout, but the three cell types share DamageDiagramImageCell as a
  // base, so one cast and one setter serve all of them.
  const char* name = path.section == 12   ? SkeletonDamageImageCell::kLayoutName
                     : path.section == 13 ? OuterDamageImageCell::kLayoutName
                                          : InnerDamageImageCell::kLayoutName;
  auto cell = std::dynamic_pointer_cast<DamageDiagramImageCell>(dequeue(name, path));
  // Section 12 takes entry 1, section 13 entry 2 and section 14 entry 3; entries 0 and 4 belong to
  // section 10.
  if (cell) cell->setDamageViewImageWithUrlString(entry(carReportModel_->fiveImageArray, path.section - 11));
  return cell;
}

std::shared_ptr<platform::TableViewCell> AuctionViewController::configConditionSummaryCellInV3AtIndexPath(
    platform::IndexPath path) {
  if (path.row == 0 || path.row == static_cast<int>(conditionSummaryTitleArrayV3_.size()) + 1) return blankWhiteCell();
  auto cell = std::dynamic_pointer_cast<SaleServiceStatementCell>(dequeue(SaleServiceStatementCell::kLayoutName, path));
  if (!cell) return nullptr;
  // Title and text use the same index, so row 1 shows title 0 with summary entry 0. A summary
  // shorter than the titles leaves the text empty but keeps the row.
  cell->setTitle(entry(conditionSummaryTitleArrayV3_, path.row - 1));
  cell->setContent(entry(carReportModel_->v3SummaryArray, path.row - 1));
  return cell;
}

std::shared_ptr<platform::TableViewCell> AuctionViewController::configOtherDamageCellAtIndexPath(
    platform::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<OtherDamgeEntryCell>(dequeue(OtherDamgeEntryCell::kLayoutName, path));
  if (!cell) return nullptr;
  // A reused cell may already have a background view, which is then only recoloured; otherwise one
  // is made to the cell's frame.
  if (auto background = cell->selectedBackgroundView()) {
    background->setBackgroundColor(carpage::selectedRowGrey());
  } else {
    cell->setSelectedBackgroundView(carpage::greySelectedBackground(cell->frame()));
  }
  const std::size_t count = carReportModel_->v3OtherDamageArray.size();
  cell->nameLabel()->setText(formatCount("其他损伤(%lu)", count));
  // Without other damage the row does not react visibly to a touch.
  // selectRowInReportV3AtIndexPath() tests the same list, so nothing opens either.
  cell->setSelectionStyle(count > 0 ? platform::TableViewCellSelectionStyle::Default
                                    : platform::TableViewCellSelectionStyle::None);
  return cell;
}

// ---- what taps open ----

void AuctionViewController::openChargeRules() {
  const auto& d = *carDetailModel_;
  // The values are passed by position, so their order must match the members of the parameter
  // type. A swap between two values of the same type would go unnoticed by the compiler.
  auto page = makeChargeRulesPage({d.tvaid, d.isCenter, d.isAgentTransfer, d.buyerAgentFee, d.carSourceType, d.publishID});
  auto navigation = navigationController();
  // Nothing is pushed unless both the page and a navigation controller exist, so a tap on a page
  // shown outside a navigation stack has no effect.
  if (page && navigation) navigation->pushViewController(page, true);
}

void AuctionViewController::openMap() {
  const auto& d = *carDetailModel_;
  auto map = std::make_shared<MapViewController>();
  // The position and the name are set before the push, so the map page has them when it appears.
  map->setLng(d.lng);
  map->setLat(d.lat);
  map->setMarketName(d.marketName);
  if (auto navigation = navigationController()) navigation->pushViewController(map, true);
}

void AuctionViewController::presentBrowser(const std::shared_ptr<platform::ViewController>& browser) {
  auto navigation = platform::NavigationController::make(browser);
  navigation->setModalTransitionStyle(platform::ModalTransitionStyle::CrossDissolve);
  navigation->setModalPresentationStyle(platform::ModalPresentationStyle::OverCurrentContext);
  // carPages_ holds weak pointers, so it does not keep a closed browser alive. Entries whose
  // browser has gone are removed before the new one is added, which stops the list from growing
  // with each picture opened.
  std::erase_if(carPages_, [](const auto& page) { return page.expired(); });
  carPages_.push_back(navigation);
  presentViewController(navigation, true);
}

// Callers pass three lists that belong together by index; the photo row passes no tags at all. The
// page must be set before presentBrowser() so that the browser opens on the tapped picture.
void AuctionViewController::openImageBrowser(const StringArray& urls, const StringArray& titles,
                                             const StringArray& tags, long page) {
  auto browser = std::make_shared<KDMImageBrowserViewController>(urls, titles, tags);
  browser->setPageIndex(page);
  presentBrowser(browser);
}

}  // namespace app
