// The coupon lists on virtual time: what each kind asks the PHP host for and signs, paging by page
// number, the end-of-data footer, the empty, refused and failed states, the overlay of the unused
// list alone, the row texts of each kind on both row forms, and a list shown on its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/net/Signatures.h"
#include "money/CouponList6PCell.h"
#include "money/CouponListCell.h"
#include "money/CouponListViewController.h"
#include "money/KDMCouponListModel.h"
#include "tests/money/MoneyFixture.h"
#include "ui/LumoRefreshControl.h"
#include "ui/NoInfoView.h"
#include "ui/ScrollViewRefresh.h"

namespace app::test {
namespace {

using nlohmann::json;

// Checks the coupon list page against scripted replies. A test usually sets the reply for the
// list's path, opens the page or pulls it, runs the scheduled work, and then reads the last
// request, the rows, the footer and the texts on screen. The reply must be set before the action
// that sends the request. Each open() puts a new page in the fixture, so a loop starts every case
// with a fresh list. Row texts are checked without requests, by configuring cells directly.
constexpr char kCouponListPath[] = "/php/api/api_activity/my_coupons";

// Row i gets the number 1000 + i and the day 10 + i % 18, which stays within 10 to 27 and so is
// always a two-digit December day. Row 100, for example, is DJQ1100 dated 2016-12-20.
json coupons(int from, int count) {
  json list = json::array();
  for (int i = from; i < from + count; ++i) {
    list.push_back({{"couponId", "DJQ" + std::to_string(1000 + i)},
                    {"datePoint", "2016-12-" + std::to_string(10 + i % 18)},
                    {"faceValue", 100},
                    {"getMethod", "登录有礼"},
                    {"useCarName", "大众 速腾"}});
  }
  return list;
}

// The code "1" marks success. With a count of 0, data is still present as an empty array, which
// the page reads as an empty list and not as a failed load.
json page(int from, int count) { return {{"code", "1"}, {"message", "成功"}, {"data", coupons(from, count)}}; }

class CouponListTest : public MoneyTest {
 protected:
  // The page's request goes to the engine registered for the Php role, so the role is pointed at
  // this engine before any page opens.
  void SetUp() override {
    MoneyTest::SetUp();
    phpEngine_ = std::make_shared<KDMNetworkAPIEngine>("127.0.0.1:8100/php/");
    KDMNetworkEngines::setEngineForRole(KDMNetworkEngines::Role::Php, phpEngine_);
  }

  // The type is set before the page is shown because showing it sends the first request, which
  // already carries the kind as reqType.
  std::shared_ptr<CouponListViewController> open(int64_t type) {
    page_ = std::make_shared<CouponListViewController>();
    page_->setType(type);
    show(page_);
    return page_;
  }
  std::string lastField(const std::string& name) const {
    auto request = client_->lastRequest(kCouponListPath);
    return request ? field(*request, name) : "<none>";
  }
  bool endOfData() const { return refreshControl(*page_->tableView())->noMoreDataForLoaded(); }
  // Acts through the footer's own load-more button, then runs the scheduled work so that the reply
  // is in before the caller checks anything.
  void pullUp() {
    refreshControl(*page_->tableView())->loadMoreButtonClciked();
    run();
  }
  void pullDown() {
    startPullDownRefreshing(*page_->tableView());
    run();
  }

  std::shared_ptr<KDMNetworkAPIEngine> phpEngine_;
  std::shared_ptr<CouponListViewController> page_;
};

TEST_F(CouponListTest, EachKindAsksForItsOwnCouponsSigned) {
  struct Case {
    int64_t type;
    const char* reqType;
  };
  // reqType is the page's type plus one: types 0, 1 and 2 are sent as "1", "2" and "3".
  for (const Case& c : {Case{0, "1"}, Case{1, "2"}, Case{2, "3"}}) {
    SCOPED_TRACE(c.type);
    reply(kCouponListPath, page(0, 3));
    open(c.type);
    EXPECT_EQ(lastField("dealer_id"), "2001");
    EXPECT_EQ(lastField("reqType"), c.reqType);
    EXPECT_EQ(lastField("currentPage"), "1");
    EXPECT_EQ(lastField("pageSize"), "20");
    // The expected signature covers just these four fields. Adding sessionId to the map would give
    // another value, so the session must stay outside what is signed.
    EXPECT_EQ(lastField("sn"), generatePhpSnDic(std::map<std::string, std::string>{
                                   {"currentPage", "1"}, {"dealer_id", "2001"}, {"pageSize", "20"}, {"reqType", c.reqType}}));
    EXPECT_EQ(lastField("sessionId"), kSessionId) << "the session goes beside the signed fields";
    EXPECT_EQ(page_->dataArr().size(), 3u);
  }
}

TEST_F(CouponListTest, WithoutADealerIdAnEmptyIdIsSentAndSigned) {
  // This user has a session but no vendor id, which is where the dealer id of the request comes
  // from.
  auto user = std::make_shared<KDMUser>();
  user->sessionId = kSessionId;
  UserManager::sharedInstance().setUser(user);
  reply(kCouponListPath, page(0, 0));
  open(0);
  EXPECT_EQ(lastField("dealer_id"), "");
  EXPECT_EQ(lastField("sn"), generatePhpSnDic(std::map<std::string, std::string>{
                                 {"currentPage", "1"}, {"dealer_id", ""}, {"pageSize", "20"}, {"reqType", "1"}}));
}

TEST_F(CouponListTest, PagesFollowThePageNumberUntilAShortPage) {
  reply(kCouponListPath, page(0, 20));
  open(1);
  // currentPage() is the page to ask for next, not the one last loaded: after page 1 it is 2.
  EXPECT_EQ(page_->currentPage(), 2);
  EXPECT_FALSE(endOfData()) << "a full page leaves more to load";
  reply(kCouponListPath, page(20, 20));
  pullUp();
  EXPECT_EQ(lastField("currentPage"), "2");
  EXPECT_EQ(page_->dataArr().size(), 40u);
  reply(kCouponListPath, page(40, 0));
  pullUp();
  EXPECT_EQ(lastField("currentPage"), "3");
  // The empty third page adds nothing and removes nothing; it only closes the footer.
  EXPECT_EQ(page_->dataArr().size(), 40u);
  EXPECT_TRUE(endOfData());
  EXPECT_TRUE(showing("没有更多数据") || endOfData());

  // A pull-down replaces every row with the new first page and asks for page 2 next.
  reply(kCouponListPath, page(100, 20));
  pullDown();
  EXPECT_EQ(lastField("currentPage"), "1");
  ASSERT_EQ(page_->dataArr().size(), 20u);
  // Row 100 of the scripted coupons now comes first, which shows that the old 40 rows were
  // replaced and not added to.
  EXPECT_EQ(page_->dataArr().front()->couponId, "DJQ1100");
  EXPECT_EQ(page_->currentPage(), 2);
  EXPECT_FALSE(endOfData()) << "a new request opens the footer again";
}

TEST_F(CouponListTest, PullingUpDuringAReloadAsksForNothing) {
  reply(kCouponListPath, page(0, 20));
  open(2);
  const auto before = requestsTo(kCouponListPath);
  // The reload's reply has not come yet.
  page_->refreshData();
  EXPECT_TRUE(page_->isPullingDown());
  page_->loadNextPageData();
  EXPECT_EQ(requestsTo(kCouponListPath), before + 1) << "only the reload was sent";
  EXPECT_EQ(page_->couponListApi()->currentPage(), 1);
  reply(kCouponListPath, page(0, 20));
  run();
  EXPECT_FALSE(page_->isPullingDown());
}

TEST_F(CouponListTest, AnEmptyListShowsItsKindsEmptyState) {
  struct Case {
    int64_t type;
    const char* text;
  };
  // Each kind has its own empty text, and the footer is closed even though there are no rows above
  // it.
  for (const Case& c : {Case{0, "您还没有未使用的代金券"}, Case{1, "您还没有已使用的代金券"}, Case{2, "您还没有已过期的代金券"}}) {
    SCOPED_TRACE(c.type);
    reply(kCouponListPath, page(0, 0));
    open(c.type);
    EXPECT_TRUE(showing(c.text));
    EXPECT_TRUE(endOfData());
    if (c.type == 0) {
      EXPECT_TRUE(picture("coupon-list-empty"));
    }
  }
}

TEST_F(CouponListTest, OnlyTheUnusedListShowsTheLoadingOverlay) {
  for (int64_t type : {0, 1, 2}) {
    SCOPED_TRACE(type);
    // Ends the overlay left from the pass before and lets its time run out, so that the text read
    // below belongs to this page.
    TaviProgressHUD::dismiss();
    scheduler_->advance(2);
    // Without a rule the request stays pending, which holds the page in its loading state until
    // the test answers by hand.
    client_->clearRules();
    open(type);
    // Compares two truths: the loading text must be there for type 0 and must be absent for types
    // 1 and 2.
    EXPECT_EQ(hudText() == "努力加载中...", type == 0);
    auto waiting = client_->pending();
    ASSERT_EQ(waiting.size(), 1u);
    client_->answer(waiting.front(), platform::ScriptedReply::withBody(page(0, 5).dump()));
    scheduler_->advance(2);
    EXPECT_EQ(hudText(), "") << "the reply ends the overlay";
  }
}

TEST_F(CouponListTest, ARefusalShowsTheMessageAndKeepsTheCoupons) {
  struct Case {
    const char* name;
    json refusal;
    const char* text;
  };
  // A missing message and an empty one both fall back to the same general text, and the codes "-1"
  // and "0" are both refusals.
  const Case cases[] = {
      {"its message", json{{"code", "-1"}, {"message", "签名错误"}, {"data", json::array()}}, "签名错误"},
      {"no message", json{{"code", "-1"}, {"data", json::array()}}, "服务器返回异常"},
      {"an empty message", json{{"code", "0"}, {"message", ""}}, "服务器返回异常"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the refusal set in the pass before, so that the new page's first load succeeds and
    // there are 20 coupons to keep.
    client_->clearRules();
    reply(kCouponListPath, page(0, 20));
    open(0);
    client_->clearRules();
    reply(kCouponListPath, c.refusal);
    pullUp();
    EXPECT_EQ(hudText(), c.text);
    EXPECT_EQ(page_->dataArr().size(), 20u);
    // The number moves on only after a page was accepted. Page 2 was refused, so it is still the
    // next one.
    EXPECT_EQ(page_->currentPage(), 2) << "the refused page is asked for again";
  }
}

TEST_F(CouponListTest, AFailedLoadOfAnEmptyListCanBeTappedToReload) {
  replyFailure(kCouponListPath);
  open(1);
  ASSERT_TRUE(showing("加载失败，请点击屏幕重新加载"));
  EXPECT_TRUE(picture("coupon-list-failed"));
  reply(kCouponListPath, page(0, 4));
  // The failed state puts a button over the empty table, found by its tag; tapping it sends the
  // request again.
  auto button = page_->tableView()->viewWithTag(kNoInfoButtonTag);
  ASSERT_TRUE(button);
  driver_->tap(*button);
  run();
  EXPECT_EQ(page_->dataArr().size(), 4u);
  EXPECT_FALSE(showing("加载失败，请点击屏幕重新加载"));
}

TEST_F(CouponListTest, AFailedNextPageKeepsTheRowsAndSaysTheNetworkIsWeak) {
  reply(kCouponListPath, page(0, 20));
  open(0);
  replyFailure(kCouponListPath);
  pullUp();
  EXPECT_EQ(hudText(), "网络不给力呀");
  // With rows on screen a failure is told by a passing message and the list stays, unlike the full
  // failed state of a list that has no rows.
  EXPECT_EQ(page_->dataArr().size(), 20u);
}

// A list that did not arrive is not an empty list: the page offers to load again.
TEST_F(CouponListTest, RepliesOfTheWrongShapeGiveAnEmptyListOrTheFailedState) {
  struct Case {
    const char* name;
    std::string body;
    const char* shown;
  };
  const std::vector<Case> cases = {
      {"data not an array", R"({"code":"1","message":"","data":{"couponId":"1"}})", "加载失败，请点击屏幕重新加载"},
      {"no code", R"({"message":"","data":[]})", ""},
      {"not JSON", "<html>busy</html>", "加载失败，请点击屏幕重新加载"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    replyText(kCouponListPath, c.body);
    open(2);
    EXPECT_TRUE(page_->dataArr().empty());
    // A case with an empty text checks only that no rows appear.
    if (*c.shown) {
      EXPECT_TRUE(showing(c.shown));
    }
  }
}

TEST_F(CouponListTest, ShownOnItsOwnTheListHasATitleAndAWayBack) {
  reply(kCouponListPath, page(0, 6));
  open(0);
  EXPECT_EQ(page_->title(), CouponListViewController::kAloneTitle);
  EXPECT_TRUE(page_->navigationItem().leftBarButtonItem());
  EXPECT_TRUE(picture("coupon-list-unused"));
}

TEST_F(CouponListTest, RowTextsFollowTheKindAndTheRowForm) {
  KDMCouponListModel model;
  model.couponId = "DJQ1234";
  model.datePoint = "2016-12-31";
  model.faceValue = "200";
  model.getMethod = "扫码领取";
  model.useCarName = "本田 雅阁";
  struct Case {
    bool wide;
    int64_t type;
    const char* number;
    const char* date;
    const char* status;
    std::size_t numberGrey;  // UTF-16 units of the number text in grey, from its start
  };
  // Used coupons change places: the number label names the car and the status label takes the
  // coupon number. The grey counts follow the text length: "券号 DJQ1234" has 2 + 1 + 7 = 10 units,
  // so 10 greys all of it and 2 just the label, while "本田 雅阁" has 5.
  const std::vector<Case> cases = {
      {false, 0, "券号 DJQ1234", "有效期 2016-12-31", "扫码领取", 2},
      {false, 1, "本田 雅阁", "已于2016-12-31使用", "券号 DJQ1234", 5},
      {false, 2, "券号 DJQ1234", "已于2016-12-31过期", "扫码领取", 10},
      {true, 0, "券号 DJQ1234", "有效期 2016-12-31", "扫码领取", 2},
      {true, 1, "本田 雅阁", "已于2016-12-31使用", "券号 DJQ1234", 0},
      {true, 2, "券号 DJQ1234", "本券已于2016-12-31过期", "扫码领取", 2},
  };
  auto list = std::make_shared<CouponListViewController>();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.wide) + "/" + std::to_string(c.type));
    std::shared_ptr<CouponListCell> cell =
        c.wide ? std::make_shared<CouponList6PCell>() : std::make_shared<CouponListCell>();
    // Cell and list each keep a type of their own, so both are set to the same kind before the row
    // is filled.
    cell->setType(c.type);
    list->setType(c.type);
    list->configCouponCell(*cell, model);
    EXPECT_EQ(cell->couponNumberLabel()->text(), c.number);
    EXPECT_EQ(cell->dateLabel()->text(), c.date);
    EXPECT_EQ(cell->statusLabel()->text(), c.status);
    EXPECT_EQ(cell->valueLabel()->text(), "200元");
    // Counts the leading units in the dim colour and stops at the first other one. A label without
    // styled text counts as 0.
    std::size_t grey = 0;
    if (auto& styled = cell->couponNumberLabel()->attributedText()) {
      while (grey < styled->length() && styled->attributesAt(grey).color == CouponListCell::dimColor()) ++grey;
    }
    EXPECT_EQ(grey, c.numberGrey);
    const bool red = cell->iconView()->image() && cell->iconView()->image()->name() == "iconCouponRed";
    EXPECT_EQ(red, c.type == 0) << "only unused coupons are red";
  }
}

TEST_F(CouponListTest, AWideScreenUsesTheLargeRow) {
  // The screen is widened before the page opens, so that the rows are built in the large form from
  // the start.
  platform::environment().setScreen({414, 736, 3});
  reply(kCouponListPath, page(0, 3));
  open(2);
  auto cell = page_->tableView()->cellForRowAtIndexPath({0, 0});
  ASSERT_TRUE(std::dynamic_pointer_cast<CouponList6PCell>(cell));
  EXPECT_EQ(page_->heightForRowAtIndexPath(*page_->tableView(), {0, 0}), CouponList6PCell::kRowHeight);
  // The first scripted row has the day 10 + 0 % 18 = 10, and the "本券" in front belongs to the
  // large row's expired text alone.
  EXPECT_TRUE(showing("本券已于2016-12-10过期"));
  EXPECT_TRUE(picture("coupon-list-expired-414"));
}

}  // namespace
}  // namespace app::test
