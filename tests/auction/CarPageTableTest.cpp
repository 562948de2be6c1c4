// The car page's table on a 375 x 667 screen, its models filled by hand: the layout by report
// version, mode, report type and flags (sections, rows, header and footer heights, fixed row
// heights) as one table of cases; measured rows; the report row names; what taps open; the
// floating price button's 491-point rule; the tender row's timer on scroll.
#include <gtest/gtest.h>

#include "auction/AuctionViewController.h"
#include "auction/BiddingCell.h"
#include "auction/ChargeRulesPageMaker.h"
#include "auction/TenderCell.h"
#include "cardetail/CarPhotoCell.h"
#include "cardetail/CarPhotoCellV3.h"
#include "cardetail/KDMDamagePointImageBrowserViewController.h"
#include "cardetail/KDMImageBrowserViewController.h"
#include "cardetail/LevelDamageCell.h"
#include "cardetail/MapViewController.h"
#include "cardetail/OtherDamgeEntryCell.h"
#include "cardetail/PayRulesEntryCell.h"
#include "cardetail/ReportInfoItemCell.h"
#include "cardetail/SectionTitleView.h"
#include "cardetail/DamageSectionNoteCell.h"
#include "platform/ui/Control.h"
#include "tests/support/PageTestBase.h"

namespace app::test {
namespace {

// Only the screen is replaced; every other option keeps the shared default. The scroll offsets
// used further down are picked for this size.
AppTestOptions onScreen() {
  auto options = defaultAppTestOptions();
  options.screen = platform::ScreenMetrics{375, 667, 2};
  return options;
}

// Gives `count` distinct values numbered from zero: texts("手续", 3) yields 手续0, 手续1, 手续2. A count
// of zero gives an empty list.
std::vector<std::string> texts(const std::string& stem, int count) {
  std::vector<std::string> list;
  for (int i = 0; i < count; ++i) list.push_back(stem + std::to_string(i));
  return list;
}

// Each call makes a new model, with `name` both in the URL and as the caption. A test that needs
// the same photo in two lists has to reuse the pointer instead of calling this twice.
std::shared_ptr<DamageImageModel> damagePhoto(const std::string& name) {
  auto model = std::make_shared<DamageImageModel>();
  model->imageUrl = "http://pictures.test/" + name + ".jpg";
  model->imageDetail = name;
  return model;
}

// The defaults describe the plain case, so a test names only what differs. Designated initializers
// must follow the declaration order, so reordering the fields breaks the initializers in the
// layout test.
struct Flags {
  bool isOldData = false;
  bool canCostRule = true;
  bool isCenter = true;
  bool isFee = false;
  bool isVirtual = false;
};

// Fixture that puts one car page in a navigation controller presented by the root page. Tests then
// call the page's table methods directly, or scroll its real table, and change its models in
// place.
class CarPageTableTest : public PageTestBase {
 protected:
  CarPageTableTest() : PageTestBase(onScreen()) {}

  // A car page in `mode`, its models filled for a report of `version` (2 or 3) and `reportType`,
  // shown in a navigation controller without loading anything.
  std::shared_ptr<AuctionViewController> show(int version, unsigned long mode, long reportType, Flags flags = {}) {
    auto page = std::make_shared<AuctionViewController>();
    page->setControllerType(99);  // no mode's set-up: nothing is requested
    // The navigation controller is presented while the page still has type 99, so whatever
    // presentation triggers runs without a real mode.
    navigation_ = platform::NavigationController::make(page);
    present(navigation_);
    // Row names and cell classes are prepared by hand, before the mode is set and before the
    // reload below starts asking for rows.
    page->constructAllTitleAndNameArray();
    page->registerAllCell();
    // The mode under test is set only after presentation; setting it earlier would let the mode's
    // own set-up run.
    page->setControllerType(mode);
    page->setIsOldData(flags.isOldData);
    // These are references to the page's own models, so the values take effect without being
    // handed back. Tests change the same objects later.
    auto& d = *page->carDetailModel();
    // Zero selects the version 2 layout and any other value version 3, so every `version` except 3
    // falls back to version 2 here.
    d.reportVersion = version == 3 ? 1 : 0;
    d.reportType = reportType;
    d.auctionName = "大众帕萨特 2012款 1.8TSI DSG尊荣版";
    d.startPrice = "8.00";
    d.highPrice = "9.35";
    d.canCostRule = flags.canCostRule;
    d.isCenter = flags.isCenter;
    d.isFee = flags.isFee;
    d.isVirtual = flags.isVirtual;
    // With state 2 this is the bidding case, the one in which the floating button carries the
    // current price.
    d.canAuction = true;
    d.state = 2;
    d.marketName = "北京旧机动车交易市场";
    d.lat = "39.85";
    d.lng = "116.30";
    // The ids, fee, source type and transfer flag from here on are read back by the charge rules
    // tap test, so change them together with its expectations.
    d.tvaid = "4101";
    d.publishID = "31001";
    d.buyerAgentFee = "300";
    d.carSourceType = "1";
    d.isAgentTransfer = true;
    auto& r = *page->carReportModel();
    r.summaryString = "车况良好";
    // Types 0 and 1 are filled as used cars, 2 and 3 as new ones. A test needing another pairing
    // overrides isNewCar after this call.
    r.isNewCar = reportType >= 2;
    // The value counts match the row counts in the layout cases: 23 registration rows for a used
    // car, 10 for a new one, then 7 formality and 14 condition rows.
    r.registerDataArray = texts("登记", reportType >= 2 ? 10 : 23);
    r.formalityDataArray = texts("手续", 7);
    r.conditionIntroduceDataArray = texts("工况", 14);
    // The repair row depends on this list: with the first or the fifth entry missing or empty, the
    // row and its header disappear.
    r.fiveImageArray = {"http://p.test/l.jpg", "http://p.test/s.jpg", "http://p.test/o.jpg", "http://p.test/i.jpg",
                        "http://p.test/r.jpg"};
    // The small and the big pictures run in parallel, one big picture for each small one; the
    // browser is given the big list.
    r.topImageArray = texts("http://p.test/top", 18);
    r.topImageArray_Big = texts("http://p.test/big", 18);
    // The version 3 lists are filled for version 2 pages as well, so a test can switch
    // reportVersion on a live page and find data there. Seven summary values go with nine expected
    // rows, the first 5 points high and the last 12.
    r.v3SummaryArray = texts("概要", 7);
    r.v3ConditionAndAttachmentArray = texts("检查", 16);
    // The reload comes after the models are complete, so the table is built from them; draining
    // the queue then lets the pending work finish before a test looks at the page.
    page->mainTableView()->reloadData();
    runUntilIdle();
    return page;
  }

  // The browser the page has presented (a page in a navigation stack presents through it).
  std::shared_ptr<platform::NavigationController> presented(AuctionViewController& page) {
    // Asks the page, then its navigation controller, then the root page. The root page is
    // presenting navigation_ itself, so that one is ruled out, or every call would report a
    // browser. The result is also null when what is presented is not a navigation controller.
    auto shown = page.presentedViewController();
    if (!shown) shown = navigation_->presentedViewController();
    if (!shown && rootPage()->presentedViewController() != navigation_) shown = rootPage()->presentedViewController();
    return std::dynamic_pointer_cast<platform::NavigationController>(shown);
  }
  void closeBrowser() {
    advance(1);  // the presentation's animation ends
    // The cast gives both elements one type, which the braced list needs. Skipping navigation_
    // dismisses only the browser and leaves the car page up for the next tap.
    for (auto& page : {rootPage(), std::static_pointer_cast<platform::ViewController>(navigation_)}) {
      if (auto browser = page->presentedViewController(); browser && browser != navigation_) {
        browser->dismissViewControllerAnimated(false);
      }
    }
    advance(1);
  }

  // Replaced by each show(). A test that shows several pages in a loop dismisses the current one
  // before asking for the next.
  std::shared_ptr<platform::NavigationController> navigation_;
};

// ---- the layout matrix ----

struct FixedHeight {
  // A row whose exact height is checked. Rows not listed only have to be higher than zero.
  int section;
  int row;
  double height;
};

// One expected layout. The length of `rows` is also the expected number of sections, 15 for
// version 2 and 9 for version 3, and `headers` must be just as long because both are indexed by
// section. Only section 1 may have a footer; all others are expected to have none.
struct LayoutCase {
  const char* name;
  int version;
  unsigned long mode;
  long reportType;
  Flags flags;
  std::vector<int> rows;
  std::vector<double> headers;
  double footerOfSection1;
  std::vector<FixedHeight> fixed;
};

// Calls the data source and delegate methods directly for every section and row of each case. The
// mode shows in the first rows: section 1 is 94 points high in modes 0 and 1, 110 in mode 2 and 85
// in mode 3, while section 2 drops from 270 to 94 in mode 3.
TEST_F(CarPageTableTest, LayoutByReportVersionModeReportTypeAndFlags) {
  // With isCenter false, section 5 changes from nine rows to one row of 193 points, and the
  // virtual flag adds a second of 30. With canCostRule false, section 3 has no rows.
  const Flags plain{};
  const Flags tipsWithFee{.canCostRule = false, .isCenter = false, .isFee = true};
  const Flags tipsVirtual{.isCenter = false, .isFee = true, .isVirtual = true};
  const Flags oldData{.isOldData = true};
  // How report types read in the version 2 rows: types 1 and 3 have the place row in section 4 and
  // nothing from section 9 on, types 0 and 2 the reverse. New cars, types 2 and 3, have no rows in
  // section 8. Old data in mode 2 empties everything after section 2.
  const LayoutCase cases[] = {
      {"v2 live used car, centralised payment", 2, 0, 0, plain,
       {1, 1, 1, 2, 0, 9, 1, 23, 7, 14, 1, 4, 1, 1, 1},
       {0, 0, 0, 0, 0, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45}, 12,
       {{0, 0, 127}, {1, 0, 94}, {2, 0, 270}, {3, 0, 12}, {3, 1, 50}, {5, 0, 5}, {5, 8, 12}, {10, 0, 227},
        {11, 1, 55}, {11, 3, 55}, {12, 0, 228}, {14, 0, 228}}},
      {"v2 live used car to see, tips with a fee, no charge rules", 2, 0, 1, tipsWithFee,
       {1, 1, 1, 0, 1, 1, 1, 23, 7, 0, 0, 0, 0, 0, 0},
       {0, 0, 0, 0, 45, 45, 45, 45, 45, 0, 0, 0, 0, 0, 0}, 12,
       {{4, 0, 284}, {5, 0, 193}}},
      {"v2 my bid new car, virtual fee adds the free line", 2, 1, 2, tipsVirtual,
       {1, 1, 1, 2, 0, 2, 1, 10, 0, 14, 1, 4, 1, 1, 1},
       {0, 0, 0, 0, 0, 45, 45, 45, 0, 45, 45, 45, 45, 45, 45}, 12,
       {{1, 0, 94}, {2, 0, 270}, {5, 0, 193}, {5, 1, 30}}},
      {"v2 live new car to see", 2, 0, 3, plain,
       {1, 1, 1, 2, 1, 9, 1, 10, 0, 0, 0, 0, 0, 0, 0},
       {0, 0, 0, 0, 45, 45, 45, 45, 0, 0, 0, 0, 0, 0, 0}, 12,
       {{4, 0, 284}}},
      {"v2 bought, old data: only the car's own rows", 2, 2, 1, oldData,
       {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 12,
       {{1, 0, 110}, {2, 0, 270}}},
      {"v2 bought, new data", 2, 2, 0, plain,
       {1, 1, 1, 2, 0, 9, 1, 23, 7, 14, 1, 4, 1, 1, 1},
       {0, 0, 0, 0, 0, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45}, 12,
       {{1, 0, 110}, {2, 0, 270}}},
      {"v2 sold: no charge rules, no statement", 2, 3, 1, plain,
       {1, 1, 1, 0, 1, 0, 1, 23, 7, 0, 0, 0, 0, 0, 0},
       {0, 0, 0, 0, 45, 0, 45, 45, 45, 0, 0, 0, 0, 0, 0}, 12,
       {{1, 0, 85}, {2, 0, 94}}},
      {"v3 live", 3, 0, 0, plain,
       {1, 1, 1, 2, 0, 9, 9, 16, 2},
       {0, 0, 0, 0, 0, 45, 45, 45, 0}, 4,
       {{0, 0, 250}, {1, 0, 94}, {2, 0, 270}, {3, 0, 4}, {3, 1, 50}, {6, 0, 5}, {6, 8, 12}, {8, 0, 4}, {8, 1, 50}}},
      {"v3 bought, old data changes nothing", 3, 2, 1, oldData,
       {1, 1, 1, 2, 1, 9, 9, 16, 2},
       {0, 0, 0, 0, 45, 45, 45, 45, 0}, 4,
       {{1, 0, 110}, {4, 0, 284}}},
      {"v3 sold", 3, 3, 3, plain,
       {1, 1, 1, 0, 1, 0, 9, 16, 2},
       {0, 0, 0, 0, 45, 0, 45, 45, 0}, 4,
       {{1, 0, 85}, {2, 0, 94}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = show(c.version, c.mode, c.reportType, c.flags);
    auto& table = *page->mainTableView();
    // Stops the test on a wrong count, since the loop below asks the page about every expected
    // section.
    ASSERT_EQ(page->numberOfSectionsInTableView(table), static_cast<int>(c.rows.size()));
    for (int s = 0; s < static_cast<int>(c.rows.size()); ++s) {
      SCOPED_TRACE("section " + std::to_string(s));
      EXPECT_EQ(page->numberOfRowsInSection(table, s), c.rows[static_cast<std::size_t>(s)]);
      EXPECT_EQ(page->heightForHeaderInSection(table, s), c.headers[static_cast<std::size_t>(s)]);
      EXPECT_EQ(page->heightForFooterInSection(table, s), s == 1 ? c.footerOfSection1 : 0);
      // Building each cell as well as measuring it catches a row that is counted but has no cell
      // behind it.
      for (int r = 0; r < c.rows[static_cast<std::size_t>(s)]; ++r) {
        EXPECT_GT(page->heightForRowAtIndexPath(table, {s, r}), 0) << "row " << r;
        EXPECT_TRUE(page->cellForRowAtIndexPath(table, {s, r})) << "row " << r;
      }
    }
    for (const auto& f : c.fixed) {
      EXPECT_EQ(page->heightForRowAtIndexPath(table, {f.section, f.row}), f.height)
          << "row " << f.row << " of section " << f.section;
    }
    // The root page must be free again before the next case presents its own navigation
    // controller.
    navigation_->dismissViewControllerAnimated(false);
    runUntilIdle();
  }
}

// The version is changed on the model with no reload in between, and the answers must change at
// once. A section count or layout cached by the page would fail here.
TEST_F(CarPageTableTest, TheLayoutFollowsTheReportVersionOnEveryCall) {
  auto page = show(2, 0, 0);
  auto& table = *page->mainTableView();
  EXPECT_EQ(page->numberOfSectionsInTableView(table), 15);
  page->carDetailModel()->reportVersion = 1;
  EXPECT_EQ(page->numberOfSectionsInTableView(table), 9);
  EXPECT_EQ(page->numberOfRowsInSection(table, 6), 9) << "the version 3 summary";
  page->carDetailModel()->reportVersion = 7;  // any value but 0 is version 3
  EXPECT_EQ(page->numberOfSectionsInTableView(table), 9);
}

// ---- measured rows and row names ----

TEST_F(CarPageTableTest, ReportRowsAreAtLeast55AndGrowWithTheirValue) {
  auto page = show(2, 0, 0);
  auto& table = *page->mainTableView();
  auto& report = *page->carReportModel();
  // Row 0 has a short value, row 1 one that needs several lines, and after the resize row 5 has
  // none. A missing value must measure like a short one, 55, instead of reading past the end of
  // the list.
  report.registerDataArray[0] = "短";
  report.registerDataArray[1] = std::string(60 * 3, 'x') + "很长的一段车辆信息说明文字，多行显示，很长的一段车辆信息说明文字";
  report.registerDataArray.resize(2);  // the rest missing: a blank each
  EXPECT_EQ(page->heightForRowAtIndexPath(table, {7, 0}), 55);
  EXPECT_EQ(page->heightForRowAtIndexPath(table, {7, 5}), 55);
  const double tall = page->heightForRowAtIndexPath(table, {7, 1});
  EXPECT_GT(tall, 55);
  // Repeats the measurement on the page's own sizing cell: the row height is that cell's fitting
  // height plus 1. The height is taken first, because this call changes the text in the cell.
  page->reportInfoItemHeightCell()->setContentLabelTextWithString(report.registerDataArray[1]);
  EXPECT_EQ(tall, page->reportInfoItemHeightCell()->compressedFittingHeight() + 1);

  // The special note: a missing note shows a blank, a note its text.
  report.specialNote = "";
  // Serves only as the baseline for the long note; its exact height is not fixed here.
  auto missing = page->heightForRowAtIndexPath(table, {11, 0});
  report.specialNote = std::string(400, 'y');
  EXPECT_GT(page->heightForRowAtIndexPath(table, {11, 0}), missing);
}

TEST_F(CarPageTableTest, AReportWithoutANoteOrRepairPhotosShowsTheirEmptyForms) {
  auto page = show(2, 0, 0);
  auto& table = *page->mainTableView();
  auto& report = *page->carReportModel();
  struct NoteCase {
    std::string note;
    std::string text;
  };
  // The label is the prefix with one trailing space, then the note. An empty note is replaced by a
  // single space, which is why the first expected text ends in two.
  for (const NoteCase& c : {NoteCase{"", "特别说明:  "}, NoteCase{"右后门做过漆", "特别说明: 右后门做过漆"}}) {
    SCOPED_TRACE(c.note);
    report.specialNote = c.note;
    auto cell = std::dynamic_pointer_cast<SpecialNoteCell>(page->cellForRowAtIndexPath(table, {11, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->noteLabel()->text(), c.text);
  }

  // A list of the five pictures lacking the first or the fifth, as an empty list does, hides
  // the repair row and its header.
  struct RepairCase {
    const char* name;
    std::vector<std::string> five;
    int rows;
  };
  // Only the complete list gives a row. A lone first picture and a list of four both lack the
  // fifth, and an empty string counts as missing just as a short list does.
  const RepairCase repairs[] = {
      {"all five", {"l.jpg", "s.jpg", "o.jpg", "i.jpg", "r.jpg"}, 1},
      {"no list", {}, 0},
      {"the first only", {"l.jpg"}, 0},
      {"four", {"l.jpg", "s.jpg", "o.jpg", "i.jpg"}, 0},
      {"an empty fifth", {"l.jpg", "s.jpg", "o.jpg", "i.jpg", ""}, 0},
  };
  for (const auto& c : repairs) {
    SCOPED_TRACE(c.name);
    // The list is swapped on the same page without a reload, so row count and header height must
    // both be worked out from the current list.
    report.fiveImageArray = c.five;
    EXPECT_EQ(page->numberOfRowsInSection(table, 10), c.rows);
    EXPECT_EQ(page->heightForHeaderInSection(table, 10), c.rows ? 45 : 0);
    EXPECT_EQ(page->numberOfRowsInSection(table, 12), 1) << "the diagram rows show, without their pictures";
  }
}

TEST_F(CarPageTableTest, RowNamesFollowTheReportTypeAndTheCarsDocuments) {
  struct Case {
    const char* name;
    long reportType;
    bool isNewCar;
    bool isLost;
    int section;
    int row;
    const char* text;
    bool lastRow;
  };
  // Rows count from zero, so row 22 is the last of 23 and row 13 the last of 14. The re-issue row
  // is inserted at row 6 when documents are lost, so the supplement moves from row 6 to row 7 and
  // row 6 is no longer the last.
  const Case cases[] = {
      {"used car registration", 0, false, false, 7, 22, "车主个性化配置", true},
      {"new car registration", 2, true, false, 7, 3, "车牌状态", false},
      {"used car, nothing lost", 0, false, false, 8, 2, "过户票", false},
      {"new car, nothing lost", 1, true, false, 8, 2, "原始购车发票", false},
      {"used car, documents lost: the re-issue cost row", 0, false, true, 8, 6, "补办手续费用", false},
      {"used car, nothing lost: no re-issue cost row", 0, false, false, 8, 6, "车辆补充说明", true},
      {"working condition", 0, false, false, 9, 13, "车辆补充说明", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = show(2, 0, c.reportType);
    auto& report = *page->carReportModel();
    // Overrides what show() derived from the type. The new car case needs this: it uses type 1,
    // because types 2 and 3 have no rows in section 8, and show() fills type 1 as a used car.
    report.isNewCar = c.isNewCar;
    report.isLost = c.isLost;
    // The lost case has one more value, for the extra row, so that values and names stay aligned.
    report.formalityDataArray = texts("手续", c.isLost ? 8 : 7);
    auto& table = *page->mainTableView();
    auto cell = std::dynamic_pointer_cast<ReportInfoItemCell>(page->cellForRowAtIndexPath(table, {c.section, c.row}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->nameLabel()->text(), c.text);
    // The separator is hidden only on the last row of a section.
    EXPECT_EQ(cell->lineImageView()->isHidden(), c.lastRow);
    navigation_->dismissViewControllerAnimated(false);
    runUntilIdle();
  }
}

TEST_F(CarPageTableTest, DamageLevelRowsAndHeaders) {
  auto page = show(2, 0, 0);
  auto& report = *page->carReportModel();
  report.importantDetectArray = {"http://p.test/a.jpg", "http://p.test/b.jpg"};
  report.importantLevelArray = {"2", "2"};
  report.slightDetectArray = {"http://p.test/c.jpg"};  // photos without tags
  auto& table = *page->mainTableView();
  auto important = std::dynamic_pointer_cast<LevelDamageCell>(page->cellForRowAtIndexPath(table, {11, 1}));
  auto slight = std::dynamic_pointer_cast<LevelDamageCell>(page->cellForRowAtIndexPath(table, {11, 3}));
  ASSERT_TRUE(important && slight);
  EXPECT_EQ(important->titleLabel()->text(), "重要损伤 (2)");
  EXPECT_EQ(important->lookLabel()->textColor(), platform::Color::rgb(255, 132, 0));
  EXPECT_EQ(important->selectionStyle(), platform::TableViewCellSelectionStyle::Default);
  // The title counts photos, so one untagged photo still gives (1), but the row is grey and not
  // selectable. The important row, with a tag for each photo, is orange and selectable.
  EXPECT_EQ(slight->titleLabel()->text(), "轻微损伤 (1)");
  EXPECT_EQ(slight->lookLabel()->textColor(), platform::Color::rgb(180, 180, 180));
  EXPECT_EQ(slight->selectionStyle(), platform::TableViewCellSelectionStyle::None);

  // Header titles count their photos in full-width brackets, and the picture button is hidden at
  // zero: the skeleton header has two photos and a button, the outer one none.
  report.skeleDetectArray = {"http://p.test/s1.jpg", "http://p.test/s2.jpg"};
  auto skeleton = std::dynamic_pointer_cast<SectionTitleView>(page->viewForHeaderInSection(table, 12));
  auto outer = std::dynamic_pointer_cast<SectionTitleView>(page->viewForHeaderInSection(table, 13));
  ASSERT_TRUE(skeleton && outer);
  EXPECT_EQ(skeleton->titleLabel()->text(), "骨架可见损伤（2）");
  EXPECT_FALSE(skeleton->lookPicButton()->isHidden());
  EXPECT_EQ(outer->titleLabel()->text(), "外观可见损伤（0）");
  EXPECT_TRUE(outer->lookPicButton()->isHidden());
  skeleton->pressLookPicButton();
  EXPECT_FALSE(presented(*page)) << "the header hands its presentation to the main queue";
  runUntilIdle();
  auto shown = presented(*page);
  ASSERT_TRUE(shown);
  auto browser = std::dynamic_pointer_cast<KDMImageBrowserViewController>(shown->topViewController());
  ASSERT_TRUE(browser);
  EXPECT_EQ(browser->imagesURLArray(), report.skeleDetectArray);
  closeBrowser();
  // A section without damage photos has the plain title, with no count.
  auto place = std::dynamic_pointer_cast<SectionTitleView>(page->viewForHeaderInSection(table, 6));
  ASSERT_TRUE(place);
  EXPECT_EQ(place->titleLabel()->text(), "车况摘要");

  // Missing pictures of the five (a short list) hide the repair row.
  report.fiveImageArray = {"http://p.test/l.jpg", "", "", ""};
  EXPECT_EQ(page->numberOfRowsInSection(table, 10), 0);
  EXPECT_EQ(page->heightForHeaderInSection(table, 10), 0);
  EXPECT_TRUE(page->cellForRowAtIndexPath(table, {14, 0})) << "the interior diagram with no picture";
}

// ---- taps ----

TEST_F(CarPageTableTest, TapsOpenChargeRulesMapAndBrowsers) {
  std::optional<ChargeRulesPageArguments> chargeRules;
  // Replaces the charge rules page with an empty controller and keeps a copy of the arguments, so
  // the test sees what the car page passes on without needing the real page.
  setChargeRulesPageMaker([&chargeRules](const ChargeRulesPageArguments& arguments) {
    chargeRules = arguments;
    return std::make_shared<platform::ViewController>();
  });
  // Report type 1 is used because its layout has both the charge rules row in section 3 and the
  // place row in section 4.
  auto page = show(2, 0, 1);
  auto& table = *page->mainTableView();

  page->didSelectRowAtIndexPath(table, {3, 1});
  runUntilIdle();
  ASSERT_TRUE(chargeRules);
  EXPECT_EQ(chargeRules->tvaid, "4101");
  EXPECT_TRUE(chargeRules->isProductType);
  EXPECT_TRUE(chargeRules->isAgentTransfer);
  EXPECT_EQ(chargeRules->selfPayFee, "300");
  EXPECT_EQ(chargeRules->carSourceType, "1");
  EXPECT_EQ(chargeRules->publishid, "31001");
  // Two controllers: the car page at the root and the one just pushed. Popping back to the root
  // makes the next tap start from the car page again.
  EXPECT_EQ(navigation_->viewControllers().size(), 2u);
  navigation_->popToRootViewControllerAnimated(false);
  runUntilIdle();

  page->didSelectRowAtIndexPath(table, {4, 0});
  runUntilIdle();
  auto map = std::dynamic_pointer_cast<MapViewController>(navigation_->topViewController());
  ASSERT_TRUE(map) << "the place opens the map in the version 2 layout";
  EXPECT_EQ(map->marketName(), "北京旧机动车交易市场");
  EXPECT_EQ(map->lat(), "39.85");
  EXPECT_EQ(map->lng(), "116.30");
  navigation_->popToRootViewControllerAnimated(false);
  runUntilIdle();

  // A damage level with photos opens them; one without opens nothing.
  auto& report = *page->carReportModel();
  // Photo, caption and level are parallel lists with one entry per photo. Section 11 holds the
  // note in row 0, then important, general and slight, so row 2 has a photo here and row 3 has
  // none.
  report.generalDetectArray = {"http://p.test/g.jpg"};
  report.generalDetectDetailArray = {"左前门划痕"};
  report.generalLevelArray = {"1"};
  page->didSelectRowAtIndexPath(table, {11, 3});
  runUntilIdle();
  EXPECT_FALSE(presented(*page));
  page->didSelectRowAtIndexPath(table, {11, 2});
  runUntilIdle();
  auto shown = presented(*page);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->modalTransitionStyle(), platform::ModalTransitionStyle::CrossDissolve);
  EXPECT_EQ(shown->modalPresentationStyle(), platform::ModalPresentationStyle::OverCurrentContext);
  auto browser = std::dynamic_pointer_cast<KDMImageBrowserViewController>(shown->topViewController());
  ASSERT_TRUE(browser);
  EXPECT_EQ(browser->imagesURLArray(), report.generalDetectArray);
  closeBrowser();

  // Version 3: the place opens nothing; the other damages open their browser when there are any.
  page->carDetailModel()->reportVersion = 1;
  page->didSelectRowAtIndexPath(table, {4, 0});
  page->didSelectRowAtIndexPath(table, {8, 1});
  runUntilIdle();
  EXPECT_EQ(navigation_->viewControllers().size(), 1u);
  EXPECT_FALSE(presented(*page));
  // One damage text and one photo are added; the entry then reads (1) and the same tap that did
  // nothing before opens the browser.
  report.v3OtherDamageArray = {"划痕"};
  report.v3OtherPicArray = {damagePhoto("other")};
  auto entry = std::dynamic_pointer_cast<OtherDamgeEntryCell>(page->cellForRowAtIndexPath(table, {8, 1}));
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->nameLabel()->text(), "其他损伤(1)");
  page->didSelectRowAtIndexPath(table, {8, 1});
  runUntilIdle();
  shown = presented(*page);
  ASSERT_TRUE(shown);
  EXPECT_TRUE(std::dynamic_pointer_cast<KDMDamagePointImageBrowserViewController>(shown->topViewController()));
}

TEST_F(CarPageTableTest, ChargeRuleEntryHighlightsOrange) {
  auto page = show(2, 0, 0);
  auto& table = *page->mainTableView();
  // Taken from the table, not built by the page, so it is the displayed cell that the highlight
  // call recolours. By the first layout case this row spans 515 to 565 points (127 + 94 + 12 + 270
  // + 12, then 50), so it is on the 667-point screen unscrolled.
  auto entry = std::dynamic_pointer_cast<PayRulesEntryCell>(table.cellForRowAtIndexPath({3, 1}));
  ASSERT_TRUE(entry);
  page->didHighlightRowAtIndexPath(table, {3, 1});
  EXPECT_EQ(entry->nameLabel()->textColor(), platform::Color::rgb(255, 132, 0));
  page->didUnhighlightRowAtIndexPath(table, {3, 1});
  EXPECT_EQ(entry->nameLabel()->textColor(), platform::Color::rgb(93, 93, 93));
}

TEST_F(CarPageTableTest, PhotoStripTapsOpenTheirBrowsers) {
  auto page = show(2, 0, 0);
  auto& table = *page->mainTableView();
  auto& report = *page->carReportModel();
  struct Case {
    int photos;
    const char* firstCaption;
  };
  // The caption's total is the photo count only for the short strip: four photos give 1/4, but
  // five already give 1/18.
  for (const Case c : {Case{4, "(1/4)左前45度"}, Case{5, "(1/18)左前45度"}}) {
    SCOPED_TRACE(c.photos);
    report.topImageArray = texts("http://p.test/top", c.photos);
    report.topImageArray_Big = texts("http://p.test/big", c.photos);
    auto strip = std::dynamic_pointer_cast<CarPhotoCell>(page->cellForRowAtIndexPath(table, {0, 0}));
    ASSERT_TRUE(strip);
    strip->didSelectItemAtIndexPath(*strip->imageCollectionView(), {0, 0});
    runUntilIdle();
    auto shown = presented(*page);
    ASSERT_TRUE(shown);
    auto browser = std::dynamic_pointer_cast<KDMImageBrowserViewController>(shown->topViewController());
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->imagesURLArray(), report.topImageArray_Big);
    EXPECT_EQ(browser->titleLabel()->text(), c.firstCaption);
    closeBrowser();
  }

  // Version 3 with five procedure photos, the main photo and two condition photos.
  page->carDetailModel()->reportVersion = 1;
  CarPhotoCellV3::Models procedures, conditions, combined;
  for (int i = 0; i < 5; ++i) procedures.push_back(damagePhoto("proc" + std::to_string(i)));
  for (int i = 0; i < 2; ++i) conditions.push_back(damagePhoto("cond" + std::to_string(i)));
  // The strip holds the procedure photos in reverse, then the main photo, then the conditions.
  // Items 0 to 4 are procedures 4 to 0, item 5 is the main photo, and items 6 and 7 are conditions
  // 0 and 1.
  for (int i = 4; i >= 0; --i) combined.push_back(procedures[static_cast<std::size_t>(i)]);
  combined.push_back(damagePhoto("main"));
  combined.insert(combined.end(), conditions.begin(), conditions.end());
  report.v3ProcedurePicArray = procedures;
  report.v3ConditionPicArray = conditions;
  report.v3ProcedureAndConditionArray = combined;
  // One flag for each of the eight strip items, in the same order; the two condition photos at the
  // end differ from the rest.
  report.v3ProcedureAndConditionCloseWordFlagArray = {"hidden", "hidden", "hidden", "hidden", "hidden",
                                                      "hidden", "close",  "close"};
  // The browser's URLs and captions stay in forward order, unlike the strip, so an item has to be
  // converted to a page.
  report.v3ProcedurePicUrlArray = texts("http://p.test/proc", 5);
  report.v3ProcedurePicDetailArrayWithNum = texts("手续", 5);
  // The displayed strip is still the version 2 cell until the table reloads; without this the cast
  // below would fail.
  table.reloadData();
  auto strip = std::dynamic_pointer_cast<CarPhotoCellV3>(table.cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(strip);
  struct Tap {
    long item;
    const char* opens;  // "" nothing
    long page;
  };
  // Item 0 is procedure 4, so its browser starts on page 4. Item 6 is the first condition, six
  // minus the five procedures and the main photo, so its browser starts on page 0. The main photo
  // opens nothing.
  for (const Tap t : {Tap{5, "", 0}, Tap{0, "KDMImageBrowserViewController", 4},
                      Tap{6, "KDMDamagePointImageBrowserViewController", 0}}) {
    SCOPED_TRACE(t.item);
    strip->didSelectItemAtIndexPath(*strip->imageCollectionView(), {0, static_cast<int>(t.item)});
    runUntilIdle();
    auto shown = presented(*page);
    if (!*t.opens) {
      EXPECT_FALSE(shown);
      continue;
    }
    ASSERT_TRUE(shown);
    auto top = shown->topViewController();
    EXPECT_EQ(top->className(), t.opens);
    if (auto b = std::dynamic_pointer_cast<KDMImageBrowserViewController>(top)) {
      EXPECT_EQ(b->currentPage(), t.page);
    }
    if (auto b = std::dynamic_pointer_cast<KDMDamagePointImageBrowserViewController>(top)) {
      EXPECT_EQ(b->currentPage(), t.page);
    }
    closeBrowser();
  }

}

// ---- the floating price button and the tender row ----

TEST_F(CarPageTableTest, PriceButtonShowsOnlyPast491Points) {
  EXPECT_EQ(AuctionViewController::hoverButtonThreshold(), 491);
  struct Case {
    const char* name;
    unsigned state;
    bool canAuction;
    bool priced;
  };
  // The button appears past the threshold in all three cases; the price is on it only when the
  // state is 2 and the user may bid.
  const Case cases[] = {{"bidding", 2, true, true}, {"waiting", 1, true, false}, {"may not bid", 2, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = show(2, 0, 0);
    // show() does not set up the button, so it is done here, before any scrolling.
    page->configHoverButton();
    auto& detail = *page->carDetailModel();
    detail.state = c.state;
    detail.canAuction = c.canAuction;
    auto table = page->mainTableView();
    table->reloadData();
    runUntilIdle();
    auto button = page->hoverButtonView();
    ASSERT_TRUE(button->isHidden());
    // By the first layout case the bidding row starts at 127 + 94 + 12 = 233 and ends at 503. At
    // 450 its last 53 points remain, and 450 is below the 491 threshold; at 600 both are passed.
    table->setContentOffset({0, 450});  // the bidding row is partly on screen
    runUntilIdle();
    EXPECT_TRUE(button->isHidden());
    table->setContentOffset({0, 600});
    runUntilIdle();
    EXPECT_FALSE(button->isHidden()) << "the bidding row has left the screen";
    const auto title = button->button()->attributedTitleForState(platform::ControlState::Normal);
    // A button without a price has no title for the normal state, which is compared as an empty
    // string. The amount is the highPrice set by show().
    EXPECT_EQ(title ? title->string() : "", c.priced ? "9.35万\n当前价" : "");
    table->setContentOffset({0, 100});
    runUntilIdle();
    EXPECT_TRUE(button->isHidden()) << "the bidding row is back";
    navigation_->dismissViewControllerAnimated(false);
    runUntilIdle();
  }
}

TEST_F(CarPageTableTest, ScrollingStopsTheTenderRowsHeldStep) {
  auto page = show(2, 0, 0);
  auto& detail = *page->carDetailModel();
  detail.state = 0;  // tender period, no tender yet
  auto table = page->mainTableView();
  table->reloadData();
  runUntilIdle();
  // In state 0 the row in section 2 is a tender cell, where the bidding states have another. The
  // reload above is needed for the table to swap it.
  auto tender = std::dynamic_pointer_cast<TenderCell>(table->cellForRowAtIndexPath({2, 0}));
  ASSERT_TRUE(tender);
  // Stands in for a price step button being held down: a repeating timer that does nothing when it
  // fires.
  tender->setPriceStepTimer(platform::Timer::scheduled(0.1, true, [](platform::Timer&) {}));
  // Keeps its own hold on the timer, so it can still be examined after the cell has let go of it.
  auto timer = tender->priceStepTimer();
  table->setContentOffset({0, 20});
  runUntilIdle();
  // Both halves matter: the cell must drop the timer, and the timer itself must be invalidated. A
  // small scroll of 20 points is enough to cause this.
  EXPECT_FALSE(tender->priceStepTimer());
  EXPECT_FALSE(timer->isValid());
}

}  // namespace
}  // namespace app::test
