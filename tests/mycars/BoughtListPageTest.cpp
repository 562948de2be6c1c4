// The bought cars against scripted replies: the my-cars bought list (notice row, delivery button,
// paging, failures, picking), the row cell, the lists by delivery state and their two containers
// (a tab tap reloads, a swipe does not), and the after-sale menu.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "auction/AuctionViewController.h"
#include "core/KDMWebViewController.h"
#include "core/PageClassRegistry.h"
#include "core/session/UserManager.h"
#include "mycars/AfterSaleViewController.h"
#include "mycars/BoughtCarTableViewCell.h"
#include "mycars/BoughtCarsViewController.h"
#include "mycars/DeliveryScheduleSlideViewController.h"
#include "mycars/DeliveryScheduleViewController.h"
#include "mycars/MyCarViewController.h"
#include "mycars/MyCarsPages.h"
#include "platform/render/Render.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TestDriver.h"
#include "tests/support/PageTestBase.h"
#include "ui/NoInfoView.h"
#include "ui/ScrollViewRefresh.h"
#include "ui/TaviProgressHUD.h"

namespace app::test {
namespace {

using nlohmann::json;

// A part of the URL, searched for inside the full address. The my-cars bought list and the three
// lists by delivery state all ask this path and differ in the "after" value of their request, so
// one scripted reply serves them all.
constexpr char kBoughtPath[] = "MyCarBuy.ashx";

// The id decides how a car differs: odd ids are an Audi in a centre city, even ones a Buick
// elsewhere, multiples of 3 are old data and multiples of 5 partner cars. So 8001 has a delivery
// button, 8002 has none, and 8004 opens as old data. Keys in extra replace the defaults.
json boughtCar(int id, json extra = json::object()) {
  json c = {{"auctionId", std::to_string(id)},
            {"auctionTitle", id % 2 ? "奥迪A4L 2013款 35 TFSI 自动舒适型" : "别克君威 2012款 2.0L 精英版"},
            {"buyPrice", "12.35"},
            {"conditionGradeSmall", "B级"},
            {"plateType", "京N"},
            {"seatsNumber", "5"},
            {"year", "2013"},
            {"kilometers", "6.20"},
            {"draftTime", "2026-11-20 15:30"},
            {"isCenterCity", id % 2 ? 1 : 0},
            {"orderSerial", "DD" + std::to_string(id)},
            {"isOldData", id % 3 == 0 ? "1" : "0"},
            {"promotions", "0"},
            {"isLottery", 0},
            {"isPartner", id % 5 == 0 ? "1" : "0"}};
  for (auto& [k, v] : extra.items()) c[k] = v;
  return c;
}

// Ids run on from first, and splitPoint is the last one: boughtPage(8001, 20) ends at 8020, which
// the next page's request must send back. Extra replaces keys of the data object, such as index
// and currentPage for the scroll-back tests, not keys of the cars.
std::string boughtPage(int first, int count, json extra = json::object()) {
  json cars = json::array();
  for (int i = 0; i < count; ++i) cars.push_back(boughtCar(first + i));
  json data = {{"items", cars}, {"splitPoint", std::to_string(first + count - 1)}, {"currentPage", 0},
               {"index", 0}, {"ticks", "2026-12-12 20:00:00"}};
  for (auto& [k, v] : extra.items()) data[k] = v;
  return json{{"result", "0"}, {"data", data}}.dump();
}

class BoughtListPageTest : public PageTestBase {
 protected:
  BoughtListPageTest()
      : PageTestBase({.scriptedHttp = true, .dataFolderPrefix = "kdm-bought", .screen = platform::ScreenMetrics{375, 667, 2}}) {}
  void SetUp() override {
    PageTestBase::SetUp();
    // Puts the pages under their class names, which the after-sale test relies on when it makes
    // the menu by name.
    registerMyCarsPages();
    // The user is set directly, without a login request, so the request log holds just what the
    // pages send. Its vendorId comes back in the expected request.
    auto user = std::make_shared<KDMUser>();
    user->sessionId = "S-1";
    user->vendorId = "2001";
    UserManager::sharedInstance().setUser(user);
    // The pictures go to this folder under the working directory; it is made here so that
    // rendering has somewhere to write.
    std::filesystem::create_directories("mycars-pictures");
  }
  std::shared_ptr<platform::NavigationController> show(const std::shared_ptr<platform::ViewController>& page) {
    auto nav = platform::NavigationController::make(page);
    present(nav);
    // On return the first load has finished, so a reply must be scripted before the call. Tests
    // that look at a load still under way present the page themselves.
    runUntilIdle();
    return nav;
  }
  std::shared_ptr<MyCarViewController> openBoughtList(const std::string& firstReply) {
    // Rules of an earlier call are dropped, so each opened list meets just firstReply.
    http().clearRules();
    reply(kBoughtPath, firstReply);
    auto list = std::make_shared<MyCarViewController>();
    // The type must be set before the page is shown, because showing it starts the load.
    list->setType(2);
    nav_ = show(list);
    return list;
  }
  // The request's parameters travel as JSON text in one form field, "req"; this returns them
  // parsed and in the order sent.
  std::vector<json> boughtReqs() {
    std::vector<json> reqs;
    for (const auto& r : http().requests()) {
      if (r.absoluteUrl.find(kBoughtPath) == std::string::npos) continue;
      for (const auto& [k, v] : r.request.fields)
        if (k == "req") reqs.push_back(json::parse(v));
    }
    return reqs;
  }
  // The web page presented last, anywhere above the root page.
  std::shared_ptr<KDMWebViewController> webPage() {
    std::shared_ptr<KDMWebViewController> found;
    // Walks up the chain of presented pages and keeps the last match, so the topmost web page
    // wins. It looks at navigation controllers whose first page is a web page; a null result means
    // none is open.
    for (auto page = rootPage()->presentedViewController(); page; page = page->presentedViewController()) {
      if (auto nav = std::dynamic_pointer_cast<platform::NavigationController>(page)) {
        if (auto web = std::dynamic_pointer_cast<KDMWebViewController>(nav->viewControllers().front())) found = web;
      }
    }
    return found;
  }
  std::shared_ptr<BoughtCarTableViewCell> boughtRow(platform::TableView& table, int row, int section) {
    return std::dynamic_pointer_cast<BoughtCarTableViewCell>(
        table.cellForRowAtIndexPath(platform::IndexPath::forRow(row, section)));
  }
  // Gives "" both when there is no empty-state label and when its text is empty, so "" in the
  // tests means that no message is to be seen.
  std::string emptyText(platform::TableView& table) {
    auto text = std::dynamic_pointer_cast<platform::Label>(table.viewWithTag(kNoInfoTextTag));
    return text ? text->text() : "";
  }

  // Answers the request to `path` that waits for an answer.
  void answerPending(const std::string& path, platform::ScriptedReply answer) {
    // Answers the first waiting request that matches and returns at once, so the loop does not go
    // on over requests that the answer may have changed.
    for (const auto& operation : http().pending()) {
      if (operation->request().url.find(path) != std::string::npos) {
        http().answer(operation, std::move(answer));
        return;
      }
    }
    // Marks the test as failed but lets it run on, so the checks that follow still report.
    ADD_FAILURE() << "no request to " << path << " waits";
  }
  std::size_t boughtRequests() {
    std::size_t n = 0;
    for (const auto& r : http().requests()) n += r.absoluteUrl.find(kBoughtPath) != std::string::npos ? 1 : 0;
    return n;
  }

  std::shared_ptr<platform::NavigationController> nav_;
};

TEST_F(BoughtListPageTest, TheNoticeWrapsAtTheScreenWidthLess44Points) {
  // The same list is opened at three screen widths; the notice should get 276, 331 and 370 points.
  for (const double width : {320.0, 375.0, 414.0}) {
    SCOPED_TRACE(width);
    // Set before the page is built, so that its views are made and laid out for this width.
    platform::environment().setScreen(platform::ScreenMetrics{width, 667, 2});
    auto list = openBoughtList(boughtPage(8001, 2));
    auto label = list->cautionLabel();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->preferredMaxLayoutWidth(), width - 44);
    EXPECT_EQ(label->frame().width(), width - 44);
    const auto drawn = label->layoutInWidth(label->frame().width());
    EXPECT_LE(drawn.size.width, width - 44);
    // The label's real frame must break the text into as many lines as the intended width does; a
    // narrower frame could add a line that the row height does not count.
    EXPECT_EQ(drawn.lines.size(), label->layoutInWidth(width - 44).lines.size());
    // The row is as tall as the notice laid out so, with its margins.
    const double height = list->heightForRowAtIndexPath(*list->tableView(), platform::IndexPath::forRow(0, 0));
    // The text height is rounded up to a whole point, then the label's top margin is added twice
    // and half a point, one pixel at scale 2, on top. The 1e-9 keeps a height that is whole but
    // for rounding noise from growing by a point: 48.0000000001 stays 48.
    EXPECT_EQ(height, std::ceil(drawn.size.height - 1e-9) + 2 * label->frame().y() + 0.5);
    // The next round presents a new list from the root page, so this one has to be gone first.
    nav_->dismissViewControllerAnimated(false);
    runUntilIdle();
  }
  // The screen belongs to the shared environment, so the width the fixture asked for is put back.
  platform::environment().setScreen(platform::ScreenMetrics{375, 667, 2});
}

TEST_F(BoughtListPageTest, BoughtListShowsTheNoticeRowAndPagesTheCars) {
  auto list = openBoughtList(boughtPage(8001, 20));
  EXPECT_EQ(list->title(), "拍到的车");
  ASSERT_EQ(boughtReqs().size(), 1u);
  // The first load asks for page 1 with an empty split point and no car to return to. The "after"
  // of "0" asks for the whole bought list; the lists by delivery state send "1", "2" or "3".
  EXPECT_EQ(boughtReqs()[0], (json{{"vendorId", "2001"}, {"pageSize", "20"}, {"splitPoint", ""},
                                   {"currentPublishId", "0"}, {"currentPage", "1"}, {"after", "0"}}));
  auto table = list->tableView();
  // The notice has a section of its own, so car rows are counted from 0 in section 1 and their
  // index matches the data array.
  ASSERT_EQ(table->numberOfSections(), 2);
  EXPECT_EQ(table->numberOfRowsInSection(0), 1) << "the notice row";
  EXPECT_EQ(table->numberOfRowsInSection(1), 20);
  auto notice = list->cautionView();
  ASSERT_TRUE(notice);
  EXPECT_EQ(table->cellForRowAtIndexPath(platform::IndexPath::forRow(0, 0)), notice);
  EXPECT_GT(list->heightForRowAtIndexPath(*table, platform::IndexPath::forRow(0, 0)), 40);

  auto centre = boughtRow(*table, 0, 1);  // 8001: a centre city
  ASSERT_TRUE(centre);
  EXPECT_EQ(centre->carNameLabel()->text(), "奥迪A4L 2013款 35 TFSI 自动舒适型");
  EXPECT_EQ(centre->priceLabel()->text(), "应付12.35万 B级");
  EXPECT_EQ(centre->registrationLabel()->text(), "2013年上牌6.20万公里");
  EXPECT_EQ(centre->statusLabel()->text(), "2026-11-20 15:30");
  EXPECT_FALSE(centre->deliveryScheduleButtonDown()->isHidden());
  EXPECT_EQ(centre->deliveryScheduleButtonDown()->titleForState(platform::ControlState::Normal), "交付进度");
  // The second row is 8002, an even id and so outside the centre cities.
  auto elsewhere = boughtRow(*table, 1, 1);
  ASSERT_TRUE(elsewhere);
  EXPECT_TRUE(elsewhere->deliveryScheduleButtonDown()->isHidden()) << "no delivery progress outside the centre cities";
  EXPECT_FALSE(elsewhere->deliveryScheduleButtonDown()->isEnabled());
  // Twenty cars fill a page of 20, so more may follow; the 19 of the next page are fewer than
  // asked for and close load-more.
  EXPECT_FALSE(refreshControl(*table)->noMoreDataForLoaded());
  EXPECT_TRUE(platform::renderWindowToPng(window(), "mycars-pictures/bought-list.png"));

  reply(kBoughtPath, boughtPage(8021, 19));
  list->loadMore();
  runUntilIdle();
  // The split point is taken from the first reply, whose last car is 8020.
  EXPECT_EQ(boughtReqs().back()["splitPoint"], "8020");
  EXPECT_EQ(boughtReqs().back()["currentPage"], "2");
  EXPECT_EQ(list->dataArr().size(), 39u);
  EXPECT_TRUE(refreshControl(*table)->noMoreDataForLoaded());

  // A row opens the car page in my-bought mode with the record's old-data flag; the bought list
  // does not load again when it comes back.
  list->didSelectRowAtIndexPath(*table, platform::IndexPath::forRow(3, 1));
  runUntilIdle();
  auto carPage = std::dynamic_pointer_cast<AuctionViewController>(nav_->viewControllers().back());
  ASSERT_TRUE(carPage);
  // Row 3 of the car section is 8004. The id is a multiple of 3, so its record carries the
  // old-data flag that the car page must take over.
  EXPECT_EQ(carPage->controllerType(), 2u);
  EXPECT_EQ(carPage->auctionId(), "8004");
  EXPECT_TRUE(carPage->isOldData());
  // Lets go of the test's reference so that the pop can free the page.
  carPage.reset();
  nav_->popViewControllerAnimated(false);
  runUntilIdle();
  EXPECT_EQ(boughtReqs().size(), 2u) << "the bought list loads once";
}

TEST_F(BoughtListPageTest, ScrollBackCountsRowsUnderTheNoticeRow) {
  auto list = openBoughtList(boughtPage(8001, 20));
  // Names the car to come back to. With it set, the reload asks for page "0" instead of "1" and
  // leaves it to the host to say in which page and row the car is.
  list->setCurrentPublishId("8004");
  reply(kBoughtPath, boughtPage(8001, 20, {{"index", 3}, {"currentPage", 1}}));
  list->reloadFromFirstPage();
  runUntilIdle();
  EXPECT_EQ(boughtReqs().back()["currentPage"], "0");
  EXPECT_EQ(boughtReqs().back()["currentPublishId"], "8004");
  auto table = list->tableView();
  const double noticeHeight = list->heightForRowAtIndexPath(*table, platform::IndexPath::forRow(0, 0));
  // The reply's index 3 is the row of 8004 (8001 + 3). The offset adds the notice row's height,
  // since that row lies above the cars; without it the list would stop short by one notice.
  EXPECT_DOUBLE_EQ(table->contentOffset().y, noticeHeight + 3 * MyCarViewController::kRowHeight);
  // The page number comes from the reply, so the next load-more goes on from where the host placed
  // the car.
  EXPECT_EQ(list->currentPage(), 1);
  EXPECT_FALSE(refreshControl(*table)->noMoreDataForLoaded()) << "a full page keeps load-more open";
}

TEST_F(BoughtListPageTest, DeliveryButtonAndNoticeRowOpenTheirWebPages) {
  auto list = openBoughtList(boughtPage(8001, 5));
  auto table = list->tableView();
  // The third car, 8003, has an odd id, so its button is shown; the order number in the web
  // address must be this row's "DD8003".
  auto row = boughtRow(*table, 2, 1);  // 8003
  ASSERT_TRUE(row);
  row->deliveryScheduleDownButton();
  advance(1);  // the push-like presentation ends
  auto web = webPage();
  ASSERT_TRUE(web);
  EXPECT_NE(web->url().find("Order/DeliverySchedule.aspx?orderid=DD8003"), std::string::npos) << web->url();
  EXPECT_EQ(web->title(), "交付进度");
  nav_->dismissViewControllerAnimated(false);
  advance(1);
  // The later check that nothing opens means something only if no web page is left over from here.
  ASSERT_FALSE(webPage());

  // A button's row read after a reload that left fewer rows: nothing past them opens.
  reply(kBoughtPath, boughtPage(8001, 2));
  list->reloadFromFirstPage();
  runUntilIdle();
  ASSERT_EQ(list->dataArr().size(), 2u);
  // Row 4 existed in the list of five but not in the two cars loaded now, so the row number must
  // be checked against the current data before use.
  list->openDeliveryProgressOfRow(4);
  advance(1);
  EXPECT_FALSE(webPage()) << "a row no longer there opens nothing";

  // The notice row is selected like any other row, but leads to the rules page.
  list->didSelectRowAtIndexPath(*table, platform::IndexPath::forRow(0, 0));
  runUntilIdle();
  web = webPage();
  ASSERT_TRUE(web);
  EXPECT_NE(web->url().find("HtmlPage/DisputeRules.html"), std::string::npos) << web->url();
  EXPECT_EQ(web->title(), "争议处理细则");
}

TEST_F(BoughtListPageTest, PickingFromTheBoughtListHandsTheRecord) {
  http().clearRules();
  reply(kBoughtPath, boughtPage(8001, 3));
  // Built by hand instead of through openBoughtList, so that the picking callback is in place
  // before the page is shown.
  auto list = std::make_shared<MyCarViewController>();
  list->setType(2);
  std::shared_ptr<KDMNetworkModelBase> picked;
  list->setMyCarInfo([&picked](const std::shared_ptr<KDMNetworkModelBase>& record) { picked = record; });
  nav_ = show(list);
  list->didSelectRowAtIndexPath(*list->tableView(), platform::IndexPath::forRow(1, 1));
  runUntilIdle();
  // The callback hands over the base record type, so the test casts it; null would mean that
  // nothing, or another kind of record, was picked.
  auto item = std::dynamic_pointer_cast<CarListPost_BoughtCarItem>(picked);
  ASSERT_TRUE(item);
  EXPECT_EQ(item->auctionId, "8002");
  EXPECT_EQ(nav_->viewControllers().size(), 1u) << "picking opens no car page";
  // The notice row still leads to the dispute rules.
  list->didSelectRowAtIndexPath(*list->tableView(), platform::IndexPath::forRow(0, 0));
  runUntilIdle();
  ASSERT_TRUE(webPage());
  EXPECT_EQ(webPage()->title(), "争议处理细则");
}

TEST_F(BoughtListPageTest, BoughtListFailuresAndBadReplies) {
  // A null overlay means the message is not checked. A refusal by the host shows its message over
  // the normal empty state, while replies that cannot be read show the failed state. In the last
  // case the fields have swapped types and index 9 points past the single row, yet that row must
  // still load.
  struct Case {
    std::string body;
    const char* overlay;
    const char* emptyState;
    std::size_t rows;
  } cases[] = {
      {R"({"result":"-1","message":"x"})", "服务器返回异常", "您还没有拍到的车", 0},
      {"<html>busy</html>", nullptr, "加载失败，请点击屏幕重新加载", 0},
      // A list that did not arrive is a failure, not "no cars".
      {R"({"result":"0","data":{"items":"none","splitPoint":"1"}})", nullptr, "加载失败，请点击屏幕重新加载", 0},
      {R"({"result":"0","data":{"items":[{"auctionId":8001,"auctionTitle":7,"isCenterCity":"1"}],"index":9}})", nullptr, "", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    // The list of the round before is still presented and has to go before a new one can be shown.
    if (rootPage()->presentedViewController()) {
      rootPage()->dismissViewControllerAnimated(false);
      runUntilIdle();
    }
    auto list = openBoughtList(c.body);
    if (c.overlay) {
      EXPECT_TRUE(driver().findByText(c.overlay));
    }
    EXPECT_EQ(emptyText(*list->tableView()), c.emptyState);
    EXPECT_EQ(list->dataArr().size(), c.rows);
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 1) << "the notice row always shows";
    EXPECT_FALSE(list->isPullingDown());
    // Gives the message time to go away, so the next round does not find this one's text.
    advance(5);
  }
  // After the loop nav_ still holds the last case's list, whose title was sent as the number 7 and
  // whose centre-city flag as the text "1".
  auto numberAsText = std::dynamic_pointer_cast<CarListPost_BoughtCarItem>(
      std::dynamic_pointer_cast<MyCarViewController>(nav_->viewControllers().front())->dataArr().front());
  ASSERT_TRUE(numberAsText);
  EXPECT_EQ(numberAsText->auctionTitle, "7");
  EXPECT_TRUE(numberAsText->isCenterCity);
}

TEST_F(BoughtListPageTest, RowCellShowsWhatItIsGiven) {
  BoughtCarTableViewCell::registerLayout();
  auto cell = std::make_shared<BoughtCarTableViewCell>();
  cell->awakeFromNib();
  struct Plate {
    const char* plate;
    bool plateShown;
  } plates[] = {{"0", false}, {"京N", true}};
  // The two labels take turns: plate "0" stands for a car without plates and shows "未上牌" in place
  // of the plate.
  for (const auto& c : plates) {
    cell->licensePlate(c.plate, 5);
    EXPECT_EQ(!cell->licensePlateLabel()->isHidden(), c.plateShown) << c.plate;
    EXPECT_EQ(cell->noLicenseLabel()->isHidden(), c.plateShown) << c.plate;
    if (!c.plateShown) {
      EXPECT_EQ(cell->noLicenseLabel()->text(), "未上牌");
    }
  }
  struct Registration {
    const char* year;
    const char* expected;
  } registrations[] = {{"2013", "2013年上牌6.2万公里"}, {"未上牌", "未上牌6.2万公里"}, {"", "未上牌6.2万公里"}};
  // A year gets "年上牌" after it, while an empty year and the ready-made "未上牌" both end in the same
  // text, so the words are not doubled.
  for (const auto& c : registrations) {
    cell->registration(c.year, "6.2");
    EXPECT_EQ(cell->registrationLabel()->text(), c.expected);
  }
  struct Badge {
    int64_t lottery;
    const char* coupon;
    const char* text;  // nullptr: no badge
  } badges[] = {{1, "50", "可抽奖"}, {0, "50", "可用50"}, {0, "0", nullptr}, {2, "50", nullptr}, {1, "0", "可抽奖"}};
  // Lottery 1 wins over a coupon. A coupon shows when lottery is 0 and the coupon is not "0";
  // lottery 2 shows nothing, even with a coupon of 50.
  for (const auto& c : badges) {
    cell->isLottery(c.lottery, c.coupon);
    EXPECT_EQ(cell->lotteryLabel()->isHidden(), c.text == nullptr) << c.lottery << c.coupon;
    if (c.text) {
      EXPECT_EQ(cell->lotteryLabel()->text(), c.text);
    }
  }
  // Hidden is untappable; a reused cell shown again is tappable again.
  int taps = 0;
  // The callback is given once, before the button is hidden and shown, so the tap counted below
  // also proves that hiding did not drop it.
  cell->setDeliverySchedule([&taps] { ++taps; });
  cell->deliveryScheduleButtonHidden(true);
  EXPECT_FALSE(cell->deliveryScheduleButtonDown()->isEnabled());
  cell->deliveryScheduleButtonHidden(false);
  EXPECT_TRUE(cell->deliveryScheduleButtonDown()->isEnabled());
  EXPECT_FALSE(cell->deliveryScheduleButtonDown()->isHidden());
  cell->deliveryScheduleDownButton();
  EXPECT_EQ(taps, 1);
  // A completed delivery's button is orange and the badge goes.
  cell->setType(2);
  cell->isLottery(1, "0");
  cell->deliveryScheduleButtonText("客户经理");
  EXPECT_TRUE(cell->lotteryLabel()->isHidden());
  EXPECT_EQ(cell->deliveryScheduleButtonDown()->titleForState(platform::ControlState::Normal), "客户经理");
  EXPECT_EQ(cell->deliveryScheduleButtonDown()->titleColorForState(platform::ControlState::Normal),
            platform::Color::rgb(255, 132, 0));
  // The status text only in a plain row without a lottery.
  cell->auctionStatus("交易成功");
  EXPECT_TRUE(cell->auctionStatusLabel()->isHidden());
  // The same cell goes back to the plain type, as a reused cell would, and the status text must
  // then appear, in the failure colour for "交易失败".
  cell->setType(0);
  cell->auctionStatus("交易失败");
  EXPECT_FALSE(cell->auctionStatusLabel()->isHidden());
  EXPECT_EQ(cell->auctionStatusLabel()->textColor(), platform::Color::rgb(247, 98, 73));
}

// The time bought shows whole beside the button on every screen width, the narrowest too.
TEST_F(BoughtListPageTest, TheBuyTimeShowsWholeBesideTheButtonAtEveryWidth) {
  for (const double width : {320.0, 375.0, 414.0}) {
    SCOPED_TRACE(width);
    auto cell = std::make_shared<BoughtCarTableViewCell>();
    cell->awakeFromNib();
    // With seconds this text has 19 characters, three more than the times in the scripted cars, so
    // it is the harder one to fit.
    cell->clinchDealTime("2026-12-07 16:27:08");
    // No table sizes this cell, so the test sets the frame and asks for the layout itself; the
    // bounds read below would otherwise not be those of this width.
    cell->setFrame({0, 0, width, BoughtCarTableViewCell::kRowHeight});
    cell->layoutIfNeeded();
    const auto& time = *cell->statusLabel();
    const double needed = time.layoutInWidth(0).size.width;
    // The label may shrink its font to fit, so the text's full width is compared after scaling:
    // 140 points at a scale of 0.8 take 112. The 1e-6 allows for rounding.
    EXPECT_LE(needed * time.effectiveFontScale(), time.bounds().width() + 1e-6) << "cut: " << needed;
    // Fitting by shrinking has a floor: below three quarters of its size the text would count as
    // too small.
    EXPECT_GE(time.effectiveFontScale(), 0.75);
    // Both frames are turned into the cell's coordinates first, because views inside different
    // parents cannot be compared directly.
    const auto timeFrame = time.convertRectToView(time.bounds(), cell.get());
    const auto button = cell->deliveryScheduleButtonDown()->convertRectToView(
        cell->deliveryScheduleButtonDown()->bounds(), cell.get());
    EXPECT_LE(timeFrame.maxX(), button.minX()) << "under the button";
  }
}

// ---- the lists by delivery state ----

std::string afterOf(const platform::HttpRequest& request) {
  for (const auto& [k, v] : request.fields)
    if (k == "req") return json::parse(v).value("after", "<none>");
  return "<none>";
}

TEST_F(BoughtListPageTest, DeliveryStateListsAskByTheirStateAndFillTheirButtons) {
  // The page's type and the host's state are numbered differently: type 1 asks for "3" and type 2
  // for "2". Type 2, the completed deliveries, is also the one whose button leads to the manager
  // and not to the delivery progress.
  struct Case {
    int64_t type;
    const char* after;
    const char* button;
    const char* empty;
  } cases[] = {{0, "1", "交付进度", "您目前没有交付中的车"},
               {1, "3", "交付进度", "您目前没有仲裁的车"},
               {2, "2", "客户经理", "您目前没有交付完成的车"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    if (rootPage()->presentedViewController()) {
      rootPage()->dismissViewControllerAnimated(false);
      runUntilIdle();
    }
    http().clearRules();
    // Lets an overlay of the previous round run out; otherwise the check for the loading text
    // could find the old one.
    advance(5);
    auto list = std::make_shared<BoughtCarsViewController>();
    list->setType(c.type);
    // Presented without show(), which would run until idle. No reply is scripted at this point, so
    // the first load stays waiting and its overlay can be looked at.
    nav_ = platform::NavigationController::make(list);
    present(nav_);
    // Only the first list covers its first load with the overlay.
    EXPECT_EQ(driver().findByText("努力加载中...") != nullptr, c.type == 0);
    // The first answer is an empty list, to see the empty text of this state; the refresh below
    // then brings cars.
    answerPending(kBoughtPath, platform::ScriptedReply::withBody(
                                   json{{"result", "0"}, {"data", {{"items", json::array()}}}}.dump()));
    runUntilIdle();
    auto sent = http().lastRequest(kBoughtPath);
    ASSERT_TRUE(sent);
    EXPECT_EQ(afterOf(sent->request), c.after);
    EXPECT_EQ(emptyText(*list->tableView()), c.empty);

    reply(kBoughtPath, boughtPage(9001, 20));
    list->refreshData();
    runUntilIdle();
    // These lists have no notice row, so the first car is row 0 of section 0.
    auto row = boughtRow(*list->tableView(), 0, 0);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->deliveryScheduleButtonDown()->titleForState(platform::ControlState::Normal), c.button);
    EXPECT_FALSE(row->deliveryScheduleButtonDown()->isHidden()) << "every state shows its button";
    row->deliveryScheduleDownButton();
    advance(1);
    // The manager page is pushed onto the stack while the delivery progress is presented over it,
    // so each needs its own way back before the next round.
    if (c.type == 2) {
      ASSERT_EQ(nav_->viewControllers().size(), 2u);
      EXPECT_EQ(nav_->viewControllers().back()->title(), "我的客户经理");
      nav_->popViewControllerAnimated(false);
      runUntilIdle();
    } else {
      ASSERT_TRUE(webPage());
      EXPECT_NE(webPage()->url().find("orderid=DD9001"), std::string::npos);
      nav_->dismissViewControllerAnimated(false);
      advance(1);
    }
  }
}

TEST_F(BoughtListPageTest, DeliveryStateListPagesScrollsBackAndReloadsOnReturn) {
  reply(kBoughtPath, boughtPage(9001, 20));
  auto list = std::make_shared<BoughtCarsViewController>();
  list->setType(0);
  nav_ = show(list);
  EXPECT_FALSE(refreshControl(*list->tableView())->noMoreDataForLoaded());
  // The second page also carries a place to scroll to, index 5, and its own page number.
  reply(kBoughtPath, boughtPage(9021, 20, {{"index", 5}, {"currentPage", 2}}));
  list->loadNextPageData();
  runUntilIdle();
  EXPECT_EQ(list->dataArr().size(), 40u);
  // The index counts from the top of the whole list, not from the rows just added: the offset is 5
  // rows although the new page starts at row 20. No notice height is added here.
  EXPECT_DOUBLE_EQ(list->tableView()->contentOffset().y, 5 * BoughtCarTableViewCell::kRowHeight);
  EXPECT_EQ(list->currentPage(), 2) << "the reply's page";
  reply(kBoughtPath, boughtPage(9041, 19));
  list->loadNextPageData();
  runUntilIdle();
  // 40 + 19 rows; the page is one short of 20, so load-more closes.
  EXPECT_EQ(list->dataArr().size(), 59u);
  EXPECT_TRUE(refreshControl(*list->tableView())->noMoreDataForLoaded());

  // A load-more while a reload runs is ignored.
  http().clearRules();
  // With the rules cleared the reload gets no answer and stays under way, which is the state the
  // next call must respect.
  list->refreshData();
  // Counted after refreshData, so the reload's own request is already in it and any growth would
  // come from the load-more.
  const auto before = http().requests().size();
  list->loadNextPageData();
  EXPECT_EQ(http().requests().size(), before);

  // A transport failure keeps the rows; an open car page and the return reload from page one.
  answerPending(kBoughtPath, platform::ScriptedReply::failure(platform::HttpError::Kind::CannotConnect));
  runUntilIdle();
  EXPECT_TRUE(driver().findByText("网络不给力呀"));
  EXPECT_EQ(list->dataArr().size(), 59u);
  // Row 7 is still 9008 (9001 + 7), because the failed reload left the old rows in place.
  list->openRow(7);
  runUntilIdle();
  auto carPage = std::dynamic_pointer_cast<AuctionViewController>(nav_->viewControllers().back());
  ASSERT_TRUE(carPage);
  EXPECT_EQ(carPage->controllerType(), 2u);
  EXPECT_EQ(carPage->auctionId(), "9008");
  carPage.reset();
  // Scripted before the pop, since coming back starts the reload at once.
  reply(kBoughtPath, boughtPage(9001, 3));
  nav_->popViewControllerAnimated(false);
  runUntilIdle();
  EXPECT_EQ(list->dataArr().size(), 3u) << "back from the car page: the first page again";
  EXPECT_EQ(afterOf(http().lastRequest(kBoughtPath)->request), "1");
}

TEST_F(BoughtListPageTest, DeliveryStateListFailuresWhileEmpty) {
  // Unlike the my-cars bought list, a refusal here leaves neither message nor empty text.
  // Unreadable replies offer a retry, and a true empty list shows the text of its state.
  struct Case {
    std::string body;
    const char* emptyText;  // "" for none
    bool retry;             // the failed state's tap loads again
  } cases[] = {
      {R"({"result":"-1","message":"x"})", "", false},
      {"<html>busy</html>", "加载失败，请点击屏幕重新加载", true},
      {R"(["not","a","dictionary"])", "加载失败，请点击屏幕重新加载", true},
      {R"({"result":"0","data":{"items":"none"}})", "加载失败，请点击屏幕重新加载", true},
      {R"({"result":"0","data":{"items":[]}})", "您目前没有仲裁的车", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    if (rootPage()->presentedViewController()) {
      rootPage()->dismissViewControllerAnimated(false);
      runUntilIdle();
    }
    http().clearRules();
    reply(kBoughtPath, c.body);
    auto list = std::make_shared<BoughtCarsViewController>();
    // Type 1 is the arbitration list, which is why the empty case expects "仲裁".
    list->setType(1);
    nav_ = show(list);
    EXPECT_TRUE(list->dataArr().empty());
    EXPECT_FALSE(list->isPullingDown());
    EXPECT_FALSE(driver().findByText("服务器返回异常")) << "a refusal ends the load without a message";
    EXPECT_EQ(emptyText(*list->tableView()), c.emptyText);
    // Without rows there is nothing to load more of, so load-more is closed in the failed cases
    // too.
    EXPECT_TRUE(refreshControl(*list->tableView())->noMoreDataForLoaded());
    const std::size_t sent = boughtRequests();
    if (c.retry) {
      // The good reply takes the place of the bad one before the tap, so the retry can succeed;
      // the tap must cost exactly one request and clear the failed state.
      reply(kBoughtPath, boughtPage(9001, 3));
      auto retry = list->tableView()->viewWithTag(kNoInfoButtonTag);
      ASSERT_TRUE(retry);
      ASSERT_TRUE(driver().tap(*retry));
      runUntilIdle();
      EXPECT_EQ(boughtRequests(), sent + 1);
      EXPECT_EQ(list->dataArr().size(), 3u);
      EXPECT_EQ(emptyText(*list->tableView()), "");
    }
    advance(5);
  }
}

TEST_F(BoughtListPageTest, SlideScheduleLoadsThreeListsATabTapReloadsASwipeDoesNot) {
  // All three lists ask the same path, so this one reply fills each of them with six cars.
  reply(kBoughtPath, boughtPage(9001, 6));
  auto schedule = std::make_shared<DeliveryScheduleSlideViewController>();
  nav_ = show(schedule);
  EXPECT_EQ(schedule->title(), "交付进度");
  std::vector<std::string> afters;
  // The order sent is the order of the tabs: delivering asks with "1", arbitration with "3" and
  // completed with "2".
  for (const auto& r : http().requests()) afters.push_back(afterOf(r.request));
  EXPECT_EQ(afters, (std::vector<std::string>{"1", "3", "2"})) << "the three lists load at once";
  ASSERT_TRUE(schedule->deliveriedController()->tableView());
  EXPECT_EQ(schedule->deliveriedController()->dataArr().size(), 6u);
  EXPECT_TRUE(schedule->barView()->segmentAtIndex(0)->isSelected());
  EXPECT_TRUE(platform::renderWindowToPng(window(), "mycars-pictures/delivery-schedule.png"));

  const double width = platform::screenBounds().size.width;
  auto requests = [this] { return boughtRequests(); };
  std::size_t before = requests();
  ASSERT_TRUE(driver().tap(*schedule->barView()->segmentAtIndex(2)));
  // Checked before the queue runs, while the reload is still waiting for its reply.
  EXPECT_TRUE(driver().findByText("努力加载中...")) << "a tab tap reloads its list under the overlay";
  runUntilIdle();
  EXPECT_EQ(schedule->type(), 2);
  // Each list is one screen wide, so the third tab lies at twice the width, 750 points on this
  // 375-point screen.
  EXPECT_DOUBLE_EQ(schedule->scrollView()->contentOffset().x, 2 * width);
  ASSERT_EQ(requests(), before + 1);
  EXPECT_EQ(afterOf(http().requests().back().request), "2");
  ASSERT_TRUE(driver().tap(*schedule->barView()->segmentAtIndex(2)));
  runUntilIdle();
  EXPECT_EQ(requests(), before + 1) << "the selected tab again does nothing";

  // Swiping: the tab follows the page once it is fully reached, without a reload.
  before = requests();
  struct Swipe {
    double x;
    // The steps build on each other, starting from tab 2. At 1.5 screens the tab is already 1; 0.5
    // and 0.01 keep it, and 0 itself switches to tab 0. On the way back 0.99 still keeps 0, until
    // a full screen gives 1.
    int64_t type;
  } swipes[] = {{1.5 * width, 1}, {0.5 * width, 1}, {0.01 * width, 1}, {0, 0}, {0.99 * width, 0}, {width, 1}};
  for (const auto& s : swipes) {
    // Moves the scroll view without touching the tab bar, as a finger would, so the tab has to
    // follow from the offset.
    schedule->scrollView()->setContentOffset({s.x, 0});
    EXPECT_EQ(schedule->type(), s.type) << s.x;
    EXPECT_TRUE(schedule->barView()->segmentAtIndex(static_cast<long>(s.type))->isSelected()) << s.x;
  }
  runUntilIdle();
  EXPECT_EQ(requests(), before) << "a swipe reloads nothing";

  // Back from a page pushed over it, every list starts again.
  before = requests();
  // The row is opened from one list alone, yet the return reloads all three, hence the three new
  // requests.
  schedule->arbitrationController()->openRow(0);
  runUntilIdle();
  ASSERT_EQ(nav_->viewControllers().size(), 2u);
  nav_->popViewControllerAnimated(false);
  runUntilIdle();
  EXPECT_EQ(requests(), before + 3);
}

TEST_F(BoughtListPageTest, SwapScheduleShowsOneListAndATabOnlySwapsIt) {
  reply(kBoughtPath, boughtPage(9001, 4));
  auto schedule = std::make_shared<DeliveryScheduleViewController>();
  nav_ = show(schedule);
  EXPECT_EQ(schedule->title(), "交付进度");
  EXPECT_EQ(schedule->currentSelectionController(), schedule->deliveryingController());
  // Laying out the three lists' views loads each once.
  EXPECT_EQ(http().requests().size(), 3u);
  ASSERT_TRUE(schedule->barView()->segmentAtIndex(1));
  ASSERT_TRUE(driver().tap(*schedule->barView()->segmentAtIndex(1)));
  runUntilIdle();
  EXPECT_EQ(schedule->currentSelectionController(), schedule->arbitrationController());
  // A view without a parent is out of the window, though the controller and its loaded cars stay
  // for the way back.
  EXPECT_FALSE(schedule->deliveryingController()->view()->superview()) << "the old list leaves";
  EXPECT_EQ(http().requests().size(), 3u) << "a tab swaps the lists without a reload";
  // The rows come from the load made when the page was laid out, since the tap sent nothing.
  EXPECT_EQ(schedule->arbitrationController()->dataArr().size(), 4u);
  ASSERT_TRUE(driver().tap(*schedule->barView()->segmentAtIndex(0)));
  runUntilIdle();
  EXPECT_EQ(schedule->currentSelectionController(), schedule->deliveryingController());
}

TEST_F(BoughtListPageTest, AfterSaleMenuLeadsToManagersAndTheSchedule) {
  reply(kBoughtPath, boughtPage(9001, 2));
  // Made through the class-name registry that SetUp filled; an unknown name or another class would
  // give null here.
  auto menu = std::dynamic_pointer_cast<AfterSaleViewController>(makePageOfClass("AfterSaleViewController"));
  ASSERT_TRUE(menu) << "home opens the menu by its class name";
  nav_ = show(menu);
  EXPECT_EQ(menu->title(), "售后服务");
  auto table = menu->tableView();
  ASSERT_EQ(table->numberOfSections(), 2);
  const char* titles[] = {"我的客户经理", "车辆交付进度"};
  for (int section = 0; section < 2; ++section) {
    EXPECT_EQ(table->numberOfRowsInSection(section), 1);
    auto cell = std::dynamic_pointer_cast<AfterSaleTableViewCell>(
        table->cellForRowAtIndexPath(platform::IndexPath::forRow(0, section)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->nameLabel()->text(), titles[section]);
  }
  EXPECT_TRUE(platform::renderWindowToPng(window(), "mycars-pictures/after-sale.png"));

  // The second section is tapped first. Its page loads the three lists from the reply scripted at
  // the start, so each has two cars.
  ASSERT_TRUE(table->tapRowAtIndexPath(platform::IndexPath::forRow(0, 1)));
  runUntilIdle();
  auto schedule = std::dynamic_pointer_cast<DeliveryScheduleSlideViewController>(nav_->viewControllers().back());
  ASSERT_TRUE(schedule);
  EXPECT_EQ(schedule->deliveryingController()->dataArr().size(), 2u);
  nav_->popViewControllerAnimated(false);
  runUntilIdle();
  // Tapped after the schedule is popped, so the stack must hold the menu and the manager page: two
  // in all.
  ASSERT_TRUE(table->tapRowAtIndexPath(platform::IndexPath::forRow(0, 0)));
  runUntilIdle();
  ASSERT_EQ(nav_->viewControllers().size(), 2u);
  EXPECT_EQ(nav_->viewControllers().back()->title(), "我的客户经理");
}

}  // namespace
}  // namespace app::test
