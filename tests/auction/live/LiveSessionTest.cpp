// The live car page on the virtual clock, with scripted replies and a scripted channel: the
// session's login and subscription, price pushes as the dealer sees them, the countdowns and the
// deal, the reconnect and deposit alerts, the bid and the tender.
#include <gtest/gtest.h>

#include <algorithm>

#include "auction/AuctionViewController.h"
#include "auction/BidButtonView.h"
#include "auction/BiddingCell.h"
#include "auction/TenderAlertViewController.h"
#include "tests/auction/live/LiveCarPageFixture.h"

namespace app::test {
namespace {

// Adds nothing to the fixture; car_, socket_, hub_ and the helpers open(), push() and tick() are
// inherited from it. Changes to car_ have to come before open(), which loads the page from it.
class LiveSessionTest : public LiveCarPageTest {};

TEST_F(LiveSessionTest, TheFirstLoadTitlesThePageSubscribesAndShowsTheCar) {
  auto page = open();
  EXPECT_EQ(page->title(), "北京精品专场 2/9");
  EXPECT_FALSE(page->mainTableView()->isHidden()) << "the report's reply shows the page";
  EXPECT_EQ(page->carDetailModel()->state, 2u);
  EXPECT_EQ(page->bidLeftSecond(), 60);
}

// The pushes build on one another on a single page, so their order matters: each one is judged
// against the price and bid count the previous ones left.
TEST_F(LiveSessionTest, PricePushesAsTheDealerSeesThem) {
  auto page = open();
  const auto& d = *page->carDetailModel();

  push({{"currPrice", "10.05"}, {"totalBidCount", "1"}, {"finalTvaId", "3101"}, {"restTime", "41"},
        {"isOverReservationPrice", "0"}, {"resPrice", "105000"}, {"buyerAgentFee", "0.03"},
        {"buyerTradeFee", "0.12"}, {"buyerTotalFee", "10.20"}, {"promotionFee", "0"}});
  // Money changes unit in both directions. Fees arrive in units of 10,000 yuan and are kept in
  // yuan, so 0.12 becomes 1200 and 0.03 becomes 300; the reserve arrives in yuan, and 105000
  // becomes 10.50.
  EXPECT_EQ(d.highPrice, "10.05");
  EXPECT_EQ(d.auctionCount, "1");
  EXPECT_EQ(d.buyerTradeFee, "1200");
  EXPECT_EQ(d.buyerAgentFee, "300");
  EXPECT_EQ(d.resPrice, "10.50");
  // The last bidder is 3101 while the dealer is 2001, so this price is not recorded as his.
  EXPECT_EQ(d.myPrice, "");
  EXPECT_FALSE(d.isHighest);
  EXPECT_EQ(page->bidLeftSecond(), 41);
  EXPECT_EQ(page->bidBufferSecond(), 5);
  // Kept as a base because only the movement matters below the reserve: the next bid, one step of
  // 0.05 higher, shifts the bar by 4 points.
  const int firstBar = d.barConstant;

  // The dealer's own bid.
  push({{"currPrice", "10.10"}, {"totalBidCount", "2"}, {"finalTvaId", "2001"}});
  // Nothing in the push says "yours"; the page concludes it from finalTvaId being the dealer's own
  // 2001.
  EXPECT_EQ(d.myPrice, "10.10");
  EXPECT_TRUE(d.isHighest);
  EXPECT_EQ(d.barConstant, firstBar + 4);

  // Stale, another car's, and one that does not add up: all left out.
  push({{"currPrice", "10.05"}, {"totalBidCount", "1"}, {"finalTvaId", "3102"}});
  // Price and count are both ahead of the page's, so only the foreign publishID keeps this push
  // out.
  push({{"publishID", "88009"}, {"currPrice", "20.00"}, {"totalBidCount", "3"}});
  EXPECT_EQ(d.highPrice, "10.10");
  // Three bids of 0.05 from the opening 10.00 reach 10.15, not 10.40. The page drops such a push
  // and tells the dealer that it cannot bid on this car for now.
  push({{"currPrice", "10.40"}, {"totalBidCount", "3"}});
  EXPECT_EQ(d.highPrice, "10.10");
  EXPECT_EQ(hudText(), "网络不给力，无法对当前拍品加价");
  // A frame that is not JSON changes nothing.
  socket_->simulateMessage("<html>502</html>");
  runUntilIdle();
  EXPECT_EQ(d.highPrice, "10.10");

  // Reaching the reserve jumps the bar to 70 % of the track (375 − 30 = 345, so 241).
  push({{"currPrice", "10.50"}, {"totalBidCount", "10"}, {"finalTvaId", "3103"}, {"isOverReservationPrice", "1"},
        {"promotionFee", "500"}});
  EXPECT_TRUE(d.isOverResPrice);
  // 0.7 × 345 is 241.5, cut down to 241 and not rounded up; the car picture stands 37 points to
  // the left of that.
  EXPECT_EQ(d.barConstant, 241);
  EXPECT_EQ(d.carConstant, 241 - 37);
  EXPECT_EQ(d.promotionFee, "500");
  EXPECT_FALSE(d.isHighest) << "a rival outbid the dealer";
  // The same price again is applied (its seconds left among it).
  push({{"currPrice", "10.50"}, {"totalBidCount", "10"}, {"isOverReservationPrice", "1"}, {"restTime", "9"}});
  // An equal price and count must not be treated as stale, or a push that only corrects the time
  // would be lost.
  EXPECT_EQ(page->bidLeftSecond(), 9);
}

// Only a price push the page takes and that moves the round (its price, bid count, leader or
// seconds left) is announced, with the sound or the vibration the dealer chose.
TEST_F(LiveSessionTest, OnlyATakenPriceThatMovesTheRoundSoundsOrVibrates) {
  // One page serves the whole table, so every row starts from the round the earlier rows left.
  // Moving or dropping a row changes what the later ones mean.
  auto page = open();
  struct Case {
    const char* name;
    Json fields;  // an empty object: a frame that is not JSON; no "restTime": the seconds the page shows
    bool sound, shake;
    std::vector<std::string> calls;
  };
  const std::string beep = "sound.play(\"beep.mp3\")";
  const std::string shake = "vibration.vibrate()";
  // Rows with an empty list cover two different reasons for silence: the push was refused, or it
  // was taken but changed nothing. When both settings are on, the vibration is logged before the
  // sound, and the comparison depends on that order.
  const Case cases[] = {
      {"a rival's bid", {{"currPrice", "10.05"}, {"totalBidCount", "1"}, {"restTime", "30"}}, true, true, {shake, beep}},
      {"the round as the page shows it", {{"currPrice", "10.05"}, {"totalBidCount", "1"}}, true, true, {}},
      {"time added", {{"currPrice", "10.05"}, {"totalBidCount", "1"}, {"restTime", "200"}}, true, false, {beep}},
      {"the dealer leads at the same price", {{"currPrice", "10.05"}, {"totalBidCount", "1"}, {"finalTvaId", "2001"}}, true, false, {beep}},
      {"an earlier price", {{"currPrice", "10.00"}, {"totalBidCount", "0"}}, true, false, {}},
      {"another car", {{"publishID", "88009"}, {"currPrice", "20.00"}, {"totalBidCount", "3"}}, true, false, {}},
      {"too far ahead", {{"currPrice", "10.40"}, {"totalBidCount", "3"}}, true, true, {}},
      {"not JSON", Json::object(), true, true, {}},
      {"vibration only", {{"currPrice", "10.10"}, {"totalBidCount", "2"}}, false, true, {"vibration.vibrate()"}},
      {"both off", {{"currPrice", "10.15"}, {"totalBidCount", "3"}}, false, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SettingManager::sharedInstance().setIsAbleSound(c.sound);
    SettingManager::sharedInstance().setIsAbleShake(c.shake);
    // Emptied for each row, so that calls made by an earlier push are not counted again.
    platform::serviceCallLog().clear();
    if (c.fields.empty()) {
      socket_->simulateMessage("<html>502</html>");
      runUntilIdle();
    } else {
      Json fields = c.fields;
      // Takes the seconds from the page at this moment. Any other figure would itself be a change
      // in the round and set off an announcement the row does not expect.
      if (!fields.contains("restTime")) fields["restTime"] = std::to_string(page->bidLeftSecond());
      push(fields);
    }
    std::vector<std::string> announced;
    // The log is filtered down to sounds and vibrations, so other service calls cannot upset the
    // comparison.
    for (const auto& call : platform::serviceCallLog().texts())
      if (call.rfind("sound.play", 0) == 0 || call.rfind("vibration.", 0) == 0) announced.push_back(call);
    EXPECT_EQ(announced, c.calls);
    // Virtual time runs on between rows, so the seconds left may differ from row to row; this is
    // why they are read afresh above.
    advance(1.1);
  }
  // The last row had both settings off, yet its price arrived: the settings silence the
  // announcement and not the push.
  EXPECT_EQ(page->carDetailModel()->highPrice, "10.15");
}

// A dealer whose sealed tender stands above the live price leads the round though the last bid is
// a rival's: the round told again as the page shows it is no news to him, a rival's bid above his
// tender is.
TEST_F(LiveSessionTest, ARoundToldAgainIsNoNewsToADealerWhoseTenderLeads) {
  // One bid has brought the live price to 10.05, while the dealer's sealed tender of 10.20 is also
  // the highest tender. He leads without having made the last bid.
  car_.highPrice = "10.05";
  car_.auctionCount = 1;
  car_.tenderHighPrice = "10.20";
  car_.stakes["10086"].myTenderPrice = "10.20";
  auto page = open();
  const auto& d = *page->carDetailModel();
  ASSERT_TRUE(d.isHighest) << "the tender leads";
  SettingManager::sharedInstance().setIsAbleSound(true);
  SettingManager::sharedInstance().setIsAbleShake(true);
  // Returns the announcements since the last call and empties the log, so each call covers just
  // the pushes in between.
  auto announced = [] {
    std::vector<std::string> out;
    for (const auto& call : platform::serviceCallLog().texts())
      if (call.rfind("sound.play", 0) == 0 || call.rfind("vibration.", 0) == 0) out.push_back(call);
    platform::serviceCallLog().clear();
    return out;
  };
  // The result is dropped on purpose: this clears away whatever opening the page may have logged.
  announced();
  // The push names a rival as last bidder, as the page already knows. If the leader were taken
  // from finalTvaId alone, this would look like the dealer losing the lead and would wrongly
  // sound.
  push({{"currPrice", "10.05"}, {"totalBidCount", "1"}, {"finalTvaId", "3101"},
        {"restTime", std::to_string(page->bidLeftSecond())}});
  EXPECT_EQ(announced(), std::vector<std::string>{});
  EXPECT_TRUE(d.isHighest);
  // Five steps of 0.05 from 10.00 give 10.25, a price that adds up and stands above the tender of
  // 10.20, so the lead really changes.
  push({{"currPrice", "10.25"}, {"totalBidCount", "5"}, {"finalTvaId", "3101"},
        {"restTime", std::to_string(page->bidLeftSecond())}});
  EXPECT_FALSE(announced().empty()) << "a rival's bid above the tender";
  EXPECT_FALSE(d.isHighest);
}

TEST_F(LiveSessionTest, BiddingCountsDownThenAsksForTheDealOncePerReply) {
  // Three seconds of bidding and five of grace use up eight ticks; the ninth sends the first ask.
  car_.bidSeconds = 3;
  auto page = open();
  // The delay of 2.5 seconds keeps the first ask open over the next two ticks, which must not send
  // another. By the third tick the reply has come and the page may ask again.
  http().replyTo(kDealStatusPath,
                 platform::ScriptedReply::withBody(R"({"result":"0","data":{"uType":"bidding"}})").after(2.5));
  for (int i = 0; i < 3; ++i) tick();
  EXPECT_EQ(page->bidLeftSecond(), 0);
  for (int i = 0; i < 5; ++i) tick();  // the grace period
  EXPECT_EQ(page->bidBufferSecond(), 0);
  EXPECT_EQ(requestsTo(kDealStatusPath), 0u);
  tick();
  EXPECT_EQ(requestsTo(kDealStatusPath), 1u);
  EXPECT_EQ(sentField(kDealStatusPath, "req"), "88001");
  tick();
  tick();
  EXPECT_EQ(requestsTo(kDealStatusPath), 1u) << "no new ask while one is on its way";
  tick();
  EXPECT_EQ(requestsTo(kDealStatusPath), 2u) << "a reply that is no deal: the next tick asks again";

  // A failure restores the grace period: the next ask goes out 5 silent ticks later.
  http().replyTo(kDealStatusPath, platform::ScriptedReply::failure(platform::HttpError::Kind::TimedOut));
  while (requestsTo(kDealStatusPath) < 3) tick();
  EXPECT_EQ(page->bidBufferSecond(), 5);
  // These five ticks only use up the restored grace period. A failed ask thus waits longer than
  // one answered with "bidding", which is repeated on the next tick.
  for (int i = 0; i < 5; ++i) tick();
  EXPECT_EQ(requestsTo(kDealStatusPath), 3u);
  tick();
  EXPECT_EQ(requestsTo(kDealStatusPath), 4u);
  // A late price push brings the seconds back.
  push({{"currPrice", "10.05"}, {"totalBidCount", "1"}, {"restTime", "20"}});
  // The push restores the grace period together with the seconds, so asking for the deal starts
  // over from the new countdown and does not go on at once.
  EXPECT_EQ(page->bidLeftSecond(), 20);
  EXPECT_EQ(page->bidBufferSecond(), 5);
}

TEST_F(LiveSessionTest, ADealByStatusThenTheNextCarOnTheSameChannel) {
  // With no bidding seconds left, the page starts directly in the grace period.
  car_.bidSeconds = 0;
  auto page = open();
  http().replyTo(kDealStatusPath, platform::ScriptedReply::withBody(Json{{"result", "5"},
                                                                        {"uType", "deal"},
                                                                        {"publishId", "88001"},
                                                                        {"highPrice", "10.50"},
                                                                        {"myHighPrice", "10.50"},
                                                                        {"isHighPrice", "1"},
                                                                        {"returnType", "3"}}
                                                                       .dump()));
  // Five ticks of grace and an ask on the sixth fit within the limit of seven. The loop stops as
  // soon as the deal shows, because a further tick would eat into the countdown that is counted
  // exactly below.
  for (int i = 0; i < 7 && page->carDetailModel()->state != 3; ++i) tick();
  ASSERT_EQ(page->carDetailModel()->state, 3u);
  ASSERT_TRUE(page->dealModel());
  // The dealer's price is taken from the deal's myHighPrice; no bid of his was pushed before.
  EXPECT_EQ(page->carDetailModel()->myPrice, "10.50");
  EXPECT_EQ(page->judgeAuctionCurrentState(), 8);

  // The next car has to be served before the deal's countdown runs out, since the page fetches it
  // without further prompting.
  auto next = car_;
  next.publishId = "88002";
  next.state = "1";
  serveDetail(next);
  const auto detailsBefore = requestsTo(kDetailPath);
  // Five ticks bring the countdown to 0 but load nothing yet; the load belongs to the tick after
  // that.
  for (int i = 0; i < 5; ++i) tick();
  EXPECT_EQ(page->dealLeftSecond(), 0);
  EXPECT_EQ(requestsTo(kDetailPath), detailsBefore);
  tick();
  EXPECT_EQ(requestsTo(kDetailPath), detailsBefore + 1) << "the sixth tick loads the next car";
  // The subscription names the new car and the dealer's own id, 2001. A single client in the hub
  // shows that no second connection was opened for it.
  EXPECT_EQ(sentTexts().back(), "AuctionDetail&88002|2001") << "on the same connection";
  EXPECT_EQ(hub_.clients().size(), 1u);
  EXPECT_FALSE(page->dealModel()) << "the next car starts without the last one's deal";
  // A countdown already at 0 must not load the car again on every following tick.
  tick();
  EXPECT_EQ(requestsTo(kDetailPath), detailsBefore + 1);
}

TEST_F(LiveSessionTest, TheLastCarOfTheSaleStays) {
  // "0" as the next id stands for no further car, so the deal stays on screen.
  car_.nextPublishID = "0";
  auto page = open();
  push({{"uType", "deal"}, {"publishId", "88001"}, {"highPrice", "10.50"}, {"myHighPrice", ""},
        {"isHighPrice", "0"}, {"returnType", "4"}});
  ASSERT_EQ(page->carDetailModel()->state, 3u);
  const auto details = requestsTo(kDetailPath);
  // Eight ticks go past the sixth, on which a next car would have been loaded.
  for (int i = 0; i < 8; ++i) tick();
  EXPECT_EQ(requestsTo(kDetailPath), details);
}

TEST_F(LiveSessionTest, ADealPushForAnotherCarChangesNothing) {
  auto page = open();
  // Puts the dealer's own bid of 10.05 on the page, so a foreign deal that got through would show
  // as a changed price.
  push({{"currPrice", "10.05"}, {"totalBidCount", "1"}, {"finalTvaId", "2001"}, {"restTime", "41"}});
  const auto details = requestsTo(kDetailPath);
  // One deal names another car and one has no publishId at all. A missing id must not be taken to
  // mean the car on screen.
  for (const Json& other : {Json{{"publishId", "88009"}}, Json::object()}) {
    Json deal = {{"uType", "deal"}, {"highPrice", "20.00"}, {"myHighPrice", "10.05"}, {"isHighPrice", "1"},
                 {"returnType", "3"}};
    deal.update(other);
    push(deal);
    EXPECT_EQ(page->carDetailModel()->state, 2u) << deal.dump();
    EXPECT_FALSE(page->dealModel());
    EXPECT_EQ(page->carDetailModel()->highPrice, "10.05");
  }
  // A wrongly accepted deal could also show only later, through its countdown and the next car's
  // load, so one more tick passes before checking.
  tick();
  EXPECT_EQ(page->carDetailModel()->state, 2u) << "the car's bidding still runs";
  EXPECT_EQ(requestsTo(kDetailPath), details) << "no next car is asked for";
  // Its own deal still ends it.
  push({{"uType", "deal"}, {"publishId", "88001"}, {"highPrice", "10.05"}, {"myHighPrice", "10.05"},
        {"isHighPrice", "1"}, {"returnType", "3"}});
  EXPECT_EQ(page->carDetailModel()->state, 3u);
  EXPECT_TRUE(page->dealModel());
}

TEST_F(LiveSessionTest, ADealPushWonAndLost) {
  struct Case {
    const char* name;
    const char* isHighPrice;
    const char* returnType;
    int pageState;
  };
  // 8 is the page state of a won deal and 10 that of a lost one. The flag and the return type
  // change together, so the table does not show which of the two decides.
  const Case cases[] = {{"won", "1", "3", 8}, {"lost", "0", "4", 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = open();
    push({{"currPrice", "10.05"}, {"totalBidCount", "1"}, {"finalTvaId", "2001"}});
    push({{"uType", "deal"}, {"publishId", "88001"}, {"highPrice", "10.50"}, {"myHighPrice", "10.05"},
          {"isHighPrice", c.isHighPrice}, {"returnType", c.returnType}, {"tradeServiceFee", "1200"},
          {"serviceDeliveryFee", "300"}});
    EXPECT_EQ(page->carDetailModel()->state, 3u);
    // The deal closed at 10.50, but the dealer's own price stays at his 10.05, in the won row too.
    EXPECT_EQ(page->carDetailModel()->myPrice, "10.05");
    ASSERT_TRUE(page->dealModel());
    EXPECT_EQ(page->judgeAuctionCurrentState(), c.pageState);
    // Takes this row's page off the stack before the next row opens its own.
    navigation_->setViewControllers({list_}, false);
    runUntilIdle();
  }
}

TEST_F(LiveSessionTest, TheReconnectAlertFromEachSourceOneAtATime) {
  auto page = open();
  socket_->simulateFailure("connection reset");
  runUntilIdle();
  EXPECT_TRUE(driver().findByText(kNetworkAlertText));
  // A broken connection can report both a failure and a close. The second report must not put
  // another alert on top of the first.
  socket_->simulateClose(1006);
  runUntilIdle();
  EXPECT_EQ(driver().findAllByText(kNetworkAlertText).size(), 1u) << "one alert at a time";
  ASSERT_TRUE(driver().tapText("刷新重试"));
  runUntilIdle();
  // The hub also counts the broken client, so two means exactly one new connection.
  EXPECT_EQ(hub_.clients().size(), 2u) << "a full reload on a new channel";
  EXPECT_FALSE(driver().findByText(kNetworkAlertText));

  // A detail load without a reply.
  http().replyTo(kDetailPath, platform::ScriptedReply::failure(platform::HttpError::Kind::TimedOut));
  page->requestWithPublishId("88001", 1);
  runUntilIdle();
  EXPECT_TRUE(driver().findByText(kNetworkAlertText));
  ASSERT_TRUE(driver().tapText("返回列表"));
  runUntilIdle();
  EXPECT_EQ(navigation_->topViewController(), list_);
}

TEST_F(LiveSessionTest, AReportWithoutReplyShowsTheAlertAndKeepsThePageHidden) {
  // Set before open(), because opening the page already sends the report. The car's detail still
  // loads; the page stays hidden because it is the report's reply that reveals it.
  http().replyTo("GetPubInfo.ashx", platform::ScriptedReply::failure(platform::HttpError::Kind::TimedOut));
  auto page = open();
  EXPECT_TRUE(driver().findByText(kNetworkAlertText));
  EXPECT_TRUE(page->mainTableView()->isHidden());
}

TEST_F(LiveSessionTest, ALoginRefusedSubscribesNothing) {
  // Sets the page up step by step in place of open(), since the login has to be answered with a
  // refusal here.
  serveDetail(car_);
  list_ = std::make_shared<platform::ViewController>();
  navigation_ = platform::NavigationController::make(list_);
  present(navigation_);
  auto page = std::make_shared<AuctionViewController>();
  page->setAuctionId(car_.publishId);
  navigation_->pushViewController(page, false);
  runUntilIdle();
  socket_ = hub_.last();
  ASSERT_TRUE(socket_);
  // The login text goes out once the socket is open; the refusal must come after it, so each step
  // runs until idle first.
  socket_->simulateOpen();
  runUntilIdle();
  socket_->simulateMessage(R"({"result":"1"})");
  runUntilIdle();
  EXPECT_EQ(hudText(), "socket 登录失败");
  // The login is the only text sent: no AuctionDetail subscription follows a refusal.
  EXPECT_EQ(sentTexts(), std::vector<std::string>{"Login&s-1"});
  // A refused login is not a lost network, so the dealer gets a short text and no offer to
  // reconnect.
  EXPECT_FALSE(driver().findByText(kNetworkAlertText));
}

TEST_F(LiveSessionTest, ADealerWithLittleDepositIsToldOnOpeningAndMayTopUp) {
  // The two figures stand on either side of the limit: 2000 is still enough, and 1999 brings up
  // the alert.
  UserManager::sharedInstance().currentUser()->fund = "2000";
  open();
  EXPECT_FALSE(driver().findByText(kDepositAlertText));
  navigation_->setViewControllers({list_}, false);
  runUntilIdle();

  UserManager::sharedInstance().currentUser()->fund = "1999";
  open();
  EXPECT_TRUE(driver().findByText(kDepositAlertText));
  ASSERT_TRUE(driver().tapText("立即充值"));
  runUntilIdle();
  EXPECT_EQ(navigation_->topViewController()->className(), "DepositViewController");
}

// The check reads the stored figure each time the page comes on screen: a figure learnt while
// another page covered the car counts when the dealer comes back. A low figure the dealer was
// already told of is not told again on every return; a new one, still too low, is.
TEST_F(LiveSessionTest, TheDepositCheckReadsTheStoredFigureOnEachAppearance) {
  struct Case {
    const char* name;
    const char* fundMeanwhile;
    bool toldAgain;
  };
  const Case cases[] = {
      {"topped up past the threshold", "2500", false},
      {"the same low figure", "1500", false},
      {"a new figure, still too low", "1800", true},
  };
  auto& user = *UserManager::sharedInstance().currentUser();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    user.fund = "1500";
    auto page = open();
    ASSERT_EQ(driver().findAllByText(kDepositAlertText).size(), 1u);
    ASSERT_TRUE(driver().tapText("取消"));
    runUntilIdle();
    // Covering the page and uncovering it again makes it appear a second time without loading a
    // new page, so the page still remembers the figure it told the dealer about.
    navigation_->pushViewController(std::make_shared<platform::ViewController>(), false);
    runUntilIdle();
    // Changed while the page is covered: nothing tells the page, so it has to read the figure
    // itself on return.
    user.fund = c.fundMeanwhile;
    navigation_->popViewControllerAnimated(false);
    runUntilIdle();
    EXPECT_EQ(navigation_->topViewController(), page);
    // From a told 1500, a return with 2500 is above the limit and 1500 is old news, so both stay
    // quiet; 1800 is below the limit and new, so the alert comes once more.
    EXPECT_EQ(driver().findAllByText(kDepositAlertText).size(), c.toldAgain ? 1u : 0u);
    if (c.toldAgain) driver().tapText("取消");
    navigation_->setViewControllers({list_}, false);
    runUntilIdle();
  }
}

TEST_F(LiveSessionTest, ABidTakenRefusedOrFailed) {
  auto page = open();
  auto& d = *page->carDetailModel();
  struct Case {
    const char* name;
    std::optional<std::string> body;  // none: a transport failure
    const char* hud;                  // "" for no text
    bool depositAlert;
  };
  const Case cases[] = {
      {"outbid", ok({{"result", "-6"}}), "加价失败！\n您的加价已被他人抢出！", false},
      {"price moved", ok({{"result", "-11"}}), "失败，价格已更新", false},
      {"deposit", ok({{"result", "-4"}}), "", true},
      {"session ended", R"({"result":"2","message":"expired"})", "服务器返回异常", false},
      {"transport", std::nullopt, "网络不给力呀", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the previous row's text, which could otherwise be mistaken for this row's.
    TaviProgressHUD::dismiss();
    runUntilIdle();
    http().replyTo(kBidPath, c.body ? platform::ScriptedReply::withBody(*c.body)
                                    : platform::ScriptedReply::failure(platform::HttpError::Kind::TimedOut));
    page->bidWithAuctionId("88001", "10.00");
    runUntilIdle();
    // No refusal may raise the price. The codes -6 and -11 also reload the car, but the car served
    // still stands at 10.00, so the figure is the same for every row.
    EXPECT_EQ(d.highPrice, "10.00");
    // The deposit row names no text because its answer is the alert, which is checked below.
    if (*c.hud) {
      EXPECT_EQ(hudText(), c.hud);
    }
    EXPECT_EQ(driver().findAllByText(kDepositAlertText).size(), c.depositAlert ? 1u : 0u);
    if (c.depositAlert) driver().tapText("取消");
    runUntilIdle();
  }
  const Json req = Json::parse(sentField(kBidPath, "req"));
  EXPECT_EQ(req["pd"], 500);

  http().replyTo(kBidPath, platform::ScriptedReply::withBody(ok({{"result", "0"}})));
  // The request names the price bid on, and the step comes on top: 12.35 plus 500 yuan, which is
  // 0.05, gives the 12.40 expected below as both the dealer's and the highest price.
  page->bidWithAuctionId("88001", "12.35");
  runUntilIdle();
  EXPECT_EQ(d.myPrice, "12.40");
  EXPECT_EQ(d.highPrice, "12.40");
  // A taken bid also makes the dealer follow the car, and the button has to show it.
  EXPECT_TRUE(d.isAttention);
  EXPECT_TRUE(page->attentionButton()->isSelected());
}

// A bid reply that cannot be read may stand for a bid the marketplace took: the page says so and
// reloads the car, which shows whether the bid stands, and never tells the dealer he was outbid.
TEST_F(LiveSessionTest, ABidWhoseReplyCannotBeReadReloadsTheCar) {
  struct Case {
    const char* name;
    Json data;
  };
  // Three ways for a result to be unreadable: absent beside other data, present but an object, and
  // no data at all. The first carries a price, which must not be taken as proof of a bid.
  const Case cases[] = {
      {"no result", Json{{"price", "10.05"}}},
      {"a result of another kind", Json{{"result", Json::object()}}},
      {"an empty answer", Json::object()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = open();
    auto& d = *page->carDetailModel();
    // What the marketplace holds: the dealer's bid as the highest.
    demo::CatalogueCar held = car_;
    // The price, the dealer's stake and the followed mark exist only in this served detail, so
    // seeing them on the page proves that they came from the reload.
    held.highPrice = "10.05";
    held.stakes["10086"] = demo::DealerStake{"10.05", "", true, std::nullopt};
    serveDetail(held);
    // The count covers all rows of the test so far, hence the difference taken after the tap.
    const std::size_t loads = requestsTo(kDetailPath);
    auto button = bidButton(*page);
    ASSERT_TRUE(button);
    http().replyTo(kBidPath, platform::ScriptedReply::withBody(ok(c.data)));
    // Taps the real button and does not call the bid method, so that the button's own state after
    // an unreadable reply is tested as well.
    ASSERT_TRUE(driver().tap(*button));
    runUntilIdle();
    EXPECT_EQ(hudText(), "未能读取出价结果，正在刷新本车");
    EXPECT_EQ(requestsTo(kDetailPath) - loads, 1u);
    EXPECT_EQ(d.myPrice, "10.05");
    EXPECT_EQ(d.highPrice, "10.05");
    EXPECT_FALSE(driver().findByText("加价失败！\n您的加价已被他人抢出！"));
    // The bid button answers again.
    button = bidButton(*page);
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isEnabled());
    const std::size_t bids = requestsTo(kBidPath);
    // An enabled button could still ignore taps. A second bid must really go out, and what its
    // reply says does not matter here.
    http().replyTo(kBidPath, platform::ScriptedReply::withBody(ok({{"result", "-6"}})));
    ASSERT_TRUE(driver().tap(*button));
    runUntilIdle();
    EXPECT_EQ(requestsTo(kBidPath), bids + 1);
    navigation_->setViewControllers({list_}, false);
    runUntilIdle();
    TaviProgressHUD::dismiss();
    runUntilIdle();
  }
}

// A bid refused because the price moved on (pushes the page missed) reloads the car: the row
// shows the price that stands and the next bid is on it. Other refusals leave the page as it was.
TEST_F(LiveSessionTest, ABidOnAPriceThatMovedOnReloadsTheCarForTheNextBid) {
  struct Case {
    const char* code;
    bool reloads;
  };
  // The first three codes mean that the page's price is out of date, so bidding again on it would
  // be refused again. -13 is about the number of bids, which a reload cannot change.
  const Case cases[] = {{"-6", true}, {"-10", true}, {"-11", true}, {"-13", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    auto page = open();
    // What the marketplace holds: two rivals' bids the channel never told the page of.
    demo::CatalogueCar standing = car_;
    standing.highPrice = "10.10";
    standing.auctionCount = 2;
    // Served only after open(), so the page starts at 10.00 and can learn of 10.10 only through a
    // reload.
    serveDetail(standing);
    const std::size_t loads = requestsTo(kDetailPath);
    http().replyTo(kBidPath, platform::ScriptedReply::withBody(ok({{"result", c.code}})));
    ASSERT_TRUE(tapBid(*page));
    EXPECT_EQ(requestsTo(kDetailPath) - loads, c.reloads ? 1u : 0u);
    // After a reload the row shows 10.10; after -13 it keeps 10.00, although the marketplace
    // already holds 10.10.
    const std::string price = c.reloads ? "10.10" : "10.00";
    ASSERT_TRUE(bidButton(*page));
    EXPECT_EQ(page->biddingCell()->currentShowPrice(), price);
    http().replyTo(kBidPath, platform::ScriptedReply::withBody(ok({{"result", "0"}})));
    ASSERT_TRUE(tapBid(*page));
    // The second bid must name the price shown in the row. An old 10.00 kept elsewhere on the page
    // would pass the check of the row but fail here.
    EXPECT_EQ(Json::parse(sentField(kBidPath, "req"))["currentPrice"], price);
    leaveThePage();
  }
}

TEST_F(LiveSessionTest, ATenderCheckedConfirmedAndTaken) {
  car_.state = "0";
  car_.tenderSeconds = 3;
  auto page = open();
  auto& d = *page->carDetailModel();
  EXPECT_EQ(d.state, 0u);
  // One tick more than the three seconds, to show that the countdown stops at 0 and does not go
  // below it.
  tick();
  tick();
  tick();
  tick();
  EXPECT_EQ(d.tenderEndTime, "0") << "3 counts 2, 1, 0 and stays";

  http().replyTo(kCheckPath, platform::ScriptedReply::withBody(ok({{"result", "0"},
                                                                   {"tenderPrice", "12.3"},
                                                                   {"buyerTotalFee", "12.47"},
                                                                   {"buyerAgentFee", "0.05"},
                                                                   {"buyerTradeFee", "0.12"}}))
                                 .after(0.5));
  // Both calls come before the delayed reply, so the second has to be ignored on account of the
  // running check.
  page->checkTenderPriceWithPrice("12.30");
  page->checkTenderPriceWithPrice("12.30");  // a second tap while the check runs
  pass(1.5);
  EXPECT_EQ(requestsTo(kCheckPath), 1u);
  auto sheet = presentedSheet(*page);
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->modalPresentationStyle(), platform::ModalPresentationStyle::OverCurrentContext);
  // Both fees are turned from units of 10,000 yuan into yuan: 0.12 becomes 1200 and 0.05 becomes
  // 500.
  EXPECT_EQ(sheet->feeLabel()->text(), "包含交易佣金1200元，交付服务费500元。");
  // The reply gives the price as 12.3; the sheet shows it with two decimals.
  EXPECT_EQ(sheet->myTenderPriceLabel()->text(), "您的投标金额：12.30万元");
  page->checkTenderPriceWithPrice("12.30");
  runUntilIdle();
  EXPECT_EQ(requestsTo(kCheckPath), 1u) << "no check while the sheet is up";

  // Cancel sends nothing.
  ASSERT_TRUE(driver().tap(*sheet->cancelButton()));
  runUntilIdle();
  pass(1);
  EXPECT_EQ(requestsTo(kTenderPath), 0u);

  // Cancelling must lift the block on further checks, or the dealer could not tender any more on
  // this page.
  page->checkTenderPriceWithPrice("12.30");
  pass(1.5);
  sheet = presentedSheet(*page);
  ASSERT_TRUE(sheet);
  http().replyTo(kTenderPath, platform::ScriptedReply::withBody(ok(
                                  {{"result", "0"}, {"tenderPrice", "12.30"}, {"isHighestPrice", "1"}, {"promotionFee", "500"}})));
  ASSERT_TRUE(driver().tap(*sheet->confirmButton()));
  pass(1);
  runUntilIdle();
  EXPECT_EQ(requestsTo(kTenderPath), 1u);
  // Taking part, the price, the highest mark and the promotion fee are filled in from the tender's
  // reply, without waiting for a push.
  EXPECT_TRUE(d.isPart);
  EXPECT_EQ(d.myTenderPrice, "12.30");
  EXPECT_TRUE(d.isHighTenderPrice);
  EXPECT_EQ(d.promotionFee, "500");
  EXPECT_TRUE(page->attentionButton()->isSelected());
  // 3 is the state of a car that holds the dealer's tender; before he has tendered it is 2, as the
  // rows without a reload expect further down.
  EXPECT_EQ(page->judgeAuctionCurrentState(), 3);
}

// A double click on the sheet's confirm, the second 40 ms after the first, while the sheet fades
// and after the marketplace has answered the first: one tender, one outcome.
TEST_F(LiveSessionTest, TwoTapsOnTheSheetsConfirmTenderOnce) {
  car_.state = "0";
  auto page = open();
  http().replyTo(kCheckPath, platform::ScriptedReply::withBody(ok({{"result", "0"},
                                                                   {"tenderPrice", "13.51"},
                                                                   {"buyerTotalFee", "13.68"},
                                                                   {"buyerAgentFee", "0.05"},
                                                                   {"buyerTradeFee", "0.12"}})));
  page->checkTenderPriceWithPrice("13.51");
  pass(1);
  auto sheet = presentedSheet(*page);
  ASSERT_TRUE(sheet);
  // The marketplace takes the first and refuses any other as one too many.
  http().replyTo(kTenderPath, platform::ScriptedReply::withBody(ok(
                                  {{"result", "0"}, {"tenderPrice", "13.51"}, {"isHighestPrice", "1"}, {"promotionFee", "0"}}))
                                  .after(0.001));
  ASSERT_TRUE(driver().tap(*sheet->confirmButton()));
  // Two milliseconds let the first reply, due after one, arrive. A guard that only lasts as long
  // as the request would already be lifted by now.
  advance(0.002);
  ASSERT_EQ(requestsTo(kTenderPath), 1u);
  http().replyTo(kTenderPath, platform::ScriptedReply::withBody(ok({{"result", "-10"}})).after(0.001));
  // With the 2 ms above this makes 40 ms since the first tap, while the sheet is still fading out.
  advance(0.038);
  // Whether the tap still lands on the button is left open; what counts is that no second tender
  // goes out.
  driver().tap(*sheet->confirmButton());
  pass(1);
  EXPECT_EQ(requestsTo(kTenderPath), 1u) << "one tap, one tender";
  auto& d = *page->carDetailModel();
  EXPECT_TRUE(d.isPart);
  EXPECT_EQ(d.myTenderPrice, "13.51");
  EXPECT_EQ(page->judgeAuctionCurrentState(), 3);
  // A second tender would have been refused with -10, and its text would cover the success the
  // dealer should see.
  EXPECT_FALSE(TaviProgressHUD::isVisible() && hudText().find("投标失败") != std::string::npos) << hudText();
}

TEST_F(LiveSessionTest, TenderRefusals) {
  car_.state = "0";
  auto page = open();
  http().replyTo(kCheckPath, platform::ScriptedReply::withBody(ok({{"result", "-12"}})));
  // The alert for -12 names the price, brought to two decimals: "15" appears as 15.00.
  page->checkTenderPriceWithPrice("15");
  runUntilIdle();
  EXPECT_TRUE(driver().findByText("投标失败！\n您的投标金额15.00万元已被其他买家投得，请重新投标"));
  ASSERT_TRUE(driver().tapText("重新投标"));
  runUntilIdle();

  // Too little deposit brings up the alert with the offer to top up, and no refusal text.
  http().replyTo(kCheckPath, platform::ScriptedReply::withBody(ok({{"result", "-4"}})));
  page->checkTenderPriceWithPrice("15");
  runUntilIdle();
  EXPECT_TRUE(driver().findByText(kDepositAlertText));
  driver().tapText("取消");
  runUntilIdle();

  // A code without a text of its own, so the fallback appears.
  http().replyTo(kCheckPath, platform::ScriptedReply::withBody(ok({{"result", "-17"}})));
  page->checkTenderPriceWithPrice("15");
  runUntilIdle();
  EXPECT_EQ(hudText(), "投标返回异常");

  http().replyTo(kTenderPath, platform::ScriptedReply::withBody(ok({{"result", "-12"}})));
  // Goes straight to the tender, past the check and the sheet. The price can be taken in between,
  // and -12 then gives the fixed text without the amount.
  page->tenderWithPrice("15");
  runUntilIdle();
  EXPECT_EQ(hudText(), "投标失败!\n您的投标金额已被其他买家投得，请重新投标");
  EXPECT_FALSE(page->carDetailModel()->isPart);
}

// A tender whose reply was lost may stand at the marketplace, and one refused as already placed
// does: either reloads the car, so the page shows the tender the marketplace holds. Other answers
// leave the car as it was.
TEST_F(LiveSessionTest, ALostOrAlreadyPlacedTenderReloadsTheCarToShowTheTenderThatStands) {
  struct Case {
    const char* name;
    const char* path;                 // the check or the tender
    std::optional<std::string> body;  // none: the reply is lost
    const char* hud;
    bool reloads;
  };
  // The deciding question is whether a tender may stand. A lost tender reply leaves that open, so
  // the car reloads; a lost check reply does not, because a check places nothing. For -10 a tender
  // already stands, whichever request reports it.
  const Case cases[] = {
      {"tender reply lost", kTenderPath, std::nullopt, "网络不给力呀", true},
      {"tender refused as already placed", kTenderPath, ok({{"result", "-10"}}), "投标失败!\n超过投标次数", true},
      {"check refused as already placed", kCheckPath, ok({{"result", "-10"}}), "投标失败!\n超过投标次数", true},
      {"check reply lost", kCheckPath, std::nullopt, "网络不给力呀", false},
      // A reply that cannot be read is no answer: the taken tender's price is never guessed.
      {"tender taken without its price", kTenderPath, ok({{"result", "0"}}), "未能读取投标结果，正在刷新本车", true},
      {"tender with a price that is no number", kTenderPath, ok({{"result", "0"}, {"tenderPrice", "不详"}}),
       "未能读取投标结果，正在刷新本车", true},
      {"check passed without its price", kCheckPath, ok({{"result", "0"}, {"buyerTotalFee", "12.47"}}), "投标返回异常",
       false},
  };
  // Set once for all rows, since car_ itself is not changed in the loop.
  car_.state = "0";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = open();
    auto& d = *page->carDetailModel();
    ASSERT_FALSE(d.isPart);
    // What the marketplace holds from now on: the dealer's tender, the car followed.
    demo::CatalogueCar held = car_;
    held.stakes["10086"] = demo::DealerStake{"", "12.30", true, std::nullopt};
    held.tenderHighPrice = "12.30";
    serveDetail(held);
    const std::size_t loads = requestsTo(kDetailPath);
    http().replyTo(c.path, c.body ? platform::ScriptedReply::withBody(*c.body)
                                  : platform::ScriptedReply::failure(platform::HttpError::Kind::TimedOut));
    // Turned into a string so that the text of the paths is compared and not their addresses.
    if (c.path == std::string(kTenderPath)) {
      page->tenderWithPrice("12.30");
    } else {
      page->checkTenderPriceWithPrice("12.30");
    }
    runUntilIdle();
    EXPECT_EQ(hudText(), c.hud);
    EXPECT_EQ(requestsTo(kDetailPath) - loads, c.reloads ? 1u : 0u);
    // Only the reloaded detail can set these marks. In the rows without a reload the page stays as
    // it was, although the marketplace already holds the tender.
    EXPECT_EQ(d.isPart, c.reloads);
    EXPECT_EQ(d.myTenderPrice, c.reloads ? "12.30" : "");
    EXPECT_EQ(page->judgeAuctionCurrentState(), c.reloads ? 3 : 2);
    EXPECT_EQ(page->attentionButton()->isSelected(), c.reloads);
    // A lost tender or check reply is told in a short text; the reconnect alert belongs to a
    // failed detail load or channel, and the reload here succeeds.
    EXPECT_FALSE(driver().findByText(kNetworkAlertText));
    EXPECT_FALSE(presentedSheet(*page)) << "no sheet confirms a price the check did not give";
    navigation_->setViewControllers({list_}, false);
    runUntilIdle();
    TaviProgressHUD::dismiss();
    runUntilIdle();
  }
}

}  // namespace
}  // namespace app::test
