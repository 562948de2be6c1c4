// The live car page on the virtual clock, with scripted replies and a scripted channel: a car in
// bidding opened as a list opens it, its channel brought up to the subscription, pushes, ticks of
// the countdown, and what the page sent and asked.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>

#include "auction/AuctionViewController.h"
#include "auction/BidButtonView.h"
#include "auction/BiddingCell.h"
#include "auction/TenderAlertViewController.h"
#include "auction/channel/BidFinishDealModel.h"
#include "cardetail/ShowPicGuideViewController.h"
#include "core/SettingManager.h"
#include "core/session/UserManager.h"
#include "demo/CarCatalogue.h"
#include "demo/CarDetailEndpoints.h"
#include "money/MoneyCells.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/ScriptedWebSocketClient.h"
#include "platform/services/CallLog.h"
#include "platform/ui/NavigationController.h"
#include "tests/support/PageTestBase.h"
#include "ui/KDMAlertView.h"
#include "ui/TaviProgressHUD.h"

namespace app::test {

using platform::Json;

constexpr char kDetailPath[] = "GetAuctionDetail.ashx";
constexpr char kDealStatusPath[] = "GetStatesEnd.ashx";
constexpr char kBidPath[] = "AuctionBidPrice.ashx";
constexpr char kCheckPath[] = "CheckTender.ashx";
constexpr char kTenderPath[] = "AuctionTender.ashx";
constexpr char kNetworkAlertText[] = "当前您的网络状况不稳定\n请刷新重试";
constexpr char kDepositAlertText[] = "您当前可用保证金不足，\n无法对本车出价！";

inline AppTestOptions options() {
  auto o = defaultAppTestOptions();
  o.screen = platform::ScreenMetrics{375, 667, 2};
  return o;
}

inline std::string ok(const Json& data) { return Json{{"result", "0"}, {"message", ""}, {"data", data}}.dump(); }

class LiveCarPageTest : public PageTestBase {
 protected:
  LiveCarPageTest() : PageTestBase(options()) {}

  void SetUp() override {
    registerMoneyPages();
    auto user = std::make_shared<KDMUser>();
    user->userId = "10086";
    user->vendorId = "2001";
    user->sessionId = "s-1";
    user->fund = "20000";
    UserManager::sharedInstance().setUser(user);
    platform::UserDefaults::standard().setBool(true, kHaveShownPicGuideKey);
    // A car in bidding: start 10.00, reserve 10.50, 60 seconds left, no bids, no tender.
    car_.publishId = "88001";
    car_.carSourceId = "52001";
    car_.channelName = "北京精品专场";
    car_.currentIndex = "2";
    car_.channelCount = "9";
    car_.nextPublishID = "88002";
    car_.state = "3";
    car_.startPrice = "10.00";
    car_.resPrice = "10.50";
    car_.highPrice = "10.00";
    car_.bidSeconds = 60;
    car_.buyerAgentFee = "300";
    car_.buyerTradeFee = "1200";
    car_.reportVersion = 2;
    http().replyTo("GetPubInfo.ashx",
                   platform::ScriptedReply::withBody(ok({{"summary", Json::array({"车况良好"})}, {"detail", Json::object()}})));
  }

  void TearDown() override {
    if (navigation_) navigation_->setViewControllers({list_}, false);
    runUntilIdle();
    PageTestBase::TearDown();
  }

  void serveDetail(const demo::CatalogueCar& car) {
    http().replyTo(kDetailPath, platform::ScriptedReply::withBody(ok(demo::carDetailJson(car, "10086"))));
  }

  // The car page pushed on the list's stack as a list pushes it, with whatever the detail's
  // script answers.
  std::shared_ptr<AuctionViewController> pushCarPage() {
    if (!navigation_) {
      list_ = std::make_shared<platform::ViewController>();
      navigation_ = platform::NavigationController::make(list_);
      present(navigation_);
    }
    auto page = std::make_shared<AuctionViewController>();
    page->setAuctionId(car_.publishId);
    page->setControllerType(0);
    navigation_->pushViewController(page, false);
    runUntilIdle();
    return page;
  }

  // Opens the car as a list does and brings its channel up to the subscription.
  std::shared_ptr<AuctionViewController> open() {
    serveDetail(car_);
    auto page = pushCarPage();
    page->setBarRandomSource([] { return 4u; });
    bringUpChannel(hub_.last());
    return page;
  }

  // Takes `latest` as the page's channel and brings it up to the subscription: opened, signed in,
  // the car asked for.
  void bringUpChannel(std::shared_ptr<platform::ScriptedWebSocketClient> latest) {
    if (!latest) {
      ADD_FAILURE() << "no channel was opened";
      return;
    }
    socket_ = std::move(latest);
    socket_->simulateOpen();
    runUntilIdle();
    EXPECT_EQ(sentTexts().back(), "Login&s-1");
    socket_->simulateMessage(R"({"result":"0","message":"登录成功"})");
    runUntilIdle();
    EXPECT_EQ(sentTexts().back(), "AuctionDetail&88001|2001");
  }

  // The bid button where a finger reaches it: the bid area's row scrolled to the top.
  std::shared_ptr<platform::Button> bidButton(AuctionViewController& page) {
    page.mainTableView()->scrollToRowAtIndexPath({2, 0}, platform::TableViewScrollPosition::Top, false);
    window().layoutIfNeeded();
    runUntilIdle();
    return page.biddingCell() ? page.biddingCell()->bidButtonView()->bidButton() : nullptr;
  }

  // Taps the bid button as a finger does; false when no finger reaches it.
  bool tapBid(AuctionViewController& page) {
    auto button = bidButton(page);
    if (!button || !driver().tap(*button)) return false;
    runUntilIdle();
    return true;
  }

  // Back to the list, with nothing of the page left: its overlay, and the requests still waiting
  // for an answer.
  void leaveThePage() {
    navigation_->setViewControllers({list_}, false);
    runUntilIdle();
    for (const auto& operation : http().pending()) operation->cancel();
    TaviProgressHUD::dismiss();
    runUntilIdle();
  }

  std::vector<std::string> sentTexts() const { return socket_ ? socket_->sentTexts() : std::vector<std::string>{}; }

  void push(Json fields) {
    Json base = {{"result", "0"}, {"uType", "update"}, {"publishID", car_.publishId}, {"restTime", "30"}};
    base.update(fields);
    socket_->simulateMessage(base.dump());
    runUntilIdle();
  }

  std::size_t requestsTo(const std::string& path) {
    const auto all = http().requests();
    return static_cast<std::size_t>(std::count_if(
        all.begin(), all.end(), [&](const auto& r) { return r.absoluteUrl.find(path) != std::string::npos; }));
  }

  // A form field of the newest request to `path`.
  std::string sentField(const std::string& path, const std::string& name) {
    auto record = http().lastRequest(path);
    if (!record) return "<no request>";
    for (const auto& [key, value] : record->request.fields)
      if (key == name) return value;
    return "<none>";
  }

  std::string hudText() { return TaviProgressHUD::sharedView()->stringLabel()->text(); }

  // The tender sheet over the page (presented by the page's navigation controller).
  std::shared_ptr<TenderAlertViewController> presentedSheet(AuctionViewController& page) {
    auto shown = page.presentedViewController();
    if (!shown && navigation_) shown = navigation_->presentedViewController();
    return std::dynamic_pointer_cast<TenderAlertViewController>(shown);
  }

  // Lets `seconds` pass on the virtual clock with the channel's heartbeat answered, as a
  // healthy channel does.
  void pass(double seconds) {
    for (double left = seconds; left > 1e-9; left -= 0.5) {
      advance(std::min(0.5, left));
      if (socket_ && socket_->openCount() > 0) socket_->simulateMessage("iOS");
    }
    runUntilIdle();
  }
  // One tick of the countdown timer.
  void tick() { pass(1.0); }

  demo::CatalogueCar car_;
  platform::ScriptedWebSocketHub hub_;
  std::shared_ptr<platform::ScriptedWebSocketClient> socket_;
  std::shared_ptr<platform::ViewController> list_;
  std::shared_ptr<platform::NavigationController> navigation_;
};

}  // namespace app::test
