// A dealer's notices of his own trades come from what happened to him: a new dealer sees only the
// notices every dealer is sent; his win, his deposit's freeze and release, the payment and the
// transfer of his order and a round he bid on that ended unsold each add one, unread, that no other
// dealer sees.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/demo/LiveRound.h"

namespace demo::own_notices_test {
namespace {

using live_round_test::Dealer;
using live_round_test::LiveRound;
using app::test::textOf;
using nlohmann::json;

class OwnNotices : public LiveRound {
 protected:
  // The dealer's notices: unread ones marked with a "*" before the title.
  std::set<std::string> notices(const Dealer& who) {
    const json list = post("/Activity/GetPushNotificationList.ashx", {{"sessionId", who.session}, {"req", "{}"}})
                          .value("data", json::object())
                          .value("list", json::array());
    std::set<std::string> titles;
    for (const auto& notice : list)
      titles.insert((textOf(notice, "isRead") == "0" ? "*" : "") + textOf(notice, "messageTitle"));
    return titles;
  }
  // What `who` was told since `before`.
  std::set<std::string> added(const Dealer& who, const std::set<std::string>& before) {
    std::set<std::string> now = notices(who), news;
    for (const auto& title : now)
      if (!before.count(title)) news.insert(title);
    return news;
  }
  std::string title(const std::string& car) { return catalogue_->byPublishId(car)->auctionName; }
};

TEST_F(OwnNotices, ANewDealersNoticesAreTheMarketplacesThenEachOfHisTradesAddsItsOwn) {
  market_->addDealer({"newcomer", "newcomer2016", {{"userId", "20950"}, {"vendorId", "2950"}, {"userKey", "Nc2016xx"}, {"fund", "50000"}}});
  const Dealer newcomer = signIn("newcomer", "newcomer2016");
  const std::set<std::string> everyones = {
      "*新春特惠：交易服务费五折，活动截止12月31日", "系统维护通知：12月9日凌晨2:00-4:00暂停服务", "检测报告全新升级，车况一目了然",
      "小圈子拍卖上线，同行互信更安心", "*欢迎加入二手车拍卖平台"};
  ASSERT_EQ(notices(newcomer), everyones) << "nothing has happened to him yet";
  const std::set<std::string> others = notices(first_);

  // A win: his bid's freeze, the deal, and the hold released as the deal charges it.
  const std::string won = waitingCar();
  ASSERT_FALSE(won.empty());
  ASSERT_NO_FATAL_FAILURE(openRound(won, 300, 0));
  ASSERT_NO_FATAL_FAILURE(bid(newcomer, won));
  ASSERT_TRUE(engine_->end(won, DealOutcome::Deal));
  const auto order = catalogue_->byPublishId(won)->order;
  ASSERT_TRUE(order && order->buyerUserId == newcomer.userId);
  std::set<std::string> before = everyones;
  std::set<std::string> told = added(newcomer, before);
  EXPECT_EQ(told.count("*恭喜您拍到“" + title(won) + "”，请按时付清车款"), 1u) << testing::PrintToString(told);
  EXPECT_EQ(told.count("*保证金使用记录更新：冻结2000元（车辆：" + title(won) + "，最高出价）"), 1u) << testing::PrintToString(told);
  EXPECT_EQ(told.size(), 3u) << "the win, the freeze and its release: " << testing::PrintToString(told);

  // The payment, then the transfer on the marketplace's schedule.
  before = notices(newcomer);
  ASSERT_TRUE(engine_->payOrder(order->orderSerial));
  EXPECT_EQ(added(newcomer, before), (std::set<std::string>{"*您拍到的车辆“" + title(won) + "”车款已付清，请按约定提车"}));
  before = notices(newcomer);
  advance(CarCatalogue::kHandOverAfterDealSeconds + 60);
  EXPECT_EQ(added(newcomer, before), (std::set<std::string>{"*您拍到的车辆“" + title(won) + "”已完成过户，请查看交付进度"}));

  // A round he bid on that ended unsold: the freeze, its release, and the round's end.
  const std::string unsold = waitingCar();
  ASSERT_FALSE(unsold.empty());
  ASSERT_NO_FATAL_FAILURE(openRound(unsold, 300, 3));
  before = notices(newcomer);
  ASSERT_NO_FATAL_FAILURE(bid(newcomer, unsold));
  ASSERT_TRUE(engine_->end(unsold, DealOutcome::Unsold));
  told = added(newcomer, before);
  EXPECT_EQ(told.count("*您出价的车辆“" + title(unsold) + "”已流拍"), 1u) << testing::PrintToString(told);
  EXPECT_EQ(told.size(), 3u) << testing::PrintToString(told);

  // His trade is no other dealer's (who is told only what his own deposit did: a hold of his
  // that the newcomer's bid released).
  for (const auto& notice : added(first_, others)) {
    EXPECT_EQ(notice.find("“" + title(won) + "”"), std::string::npos) << notice;
    EXPECT_EQ(notice.find("冻结2000元（车辆：" + title(won)), std::string::npos) << notice;
  }
}

}  // namespace
}  // namespace demo::own_notices_test
