// A live car page covered for a moment (a page presented over it: a push's list, the image
// picker) keeps its round: its channel, countdown and pushes go on, whether it was pushed on a
// list's stack or opened alone in a stack of its own (a scanned code, the console's car). Only
// leaving for good releases it, however it leaves: back, home, a new root, a session expiry.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "auction/AuctionViewController.h"
#include "auction/BiddingCell.h"
#include "auction/TenderCell.h"
#include "core/Application.h"
#include "core/PushLikePresentation.h"
#include "core/net/NetworkResponseBase.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ImagePicker.h"
#include "tests/auction/live/LiveCarPageFixture.h"

namespace app::test {
namespace {

constexpr char kLeave88001[] = "LeaveAuctionDetail&88001";

enum class Opened { OnAListsStack, Alone };

class CoveredCarPageTest : public LiveCarPageTest {
 protected:
  // Opens the car as the page that the console's `car` or a scanned code opens: the root of a
  // stack of its own, presented like a push.
  std::shared_ptr<AuctionViewController> openAlone() {
    serveDetail(car_);
    auto page = std::make_shared<AuctionViewController>();
    page->setAuctionId(car_.publishId);
    page->setControllerType(0);
    presentAsPushAndPopAnimation(*rootPage(), platform::NavigationController::make(page));
    advance(1);
    page->setBarRandomSource([] { return 4u; });
    bringUpNewChannel();
    return page;
  }

  std::shared_ptr<AuctionViewController> open(Opened opened) { return opened == Opened::Alone ? openAlone() : LiveCarPageTest::open(); }

  // Takes the channel the page opened last up to its subscription.
  void bringUpNewChannel() {
    runUntilIdle();
    auto latest = hub_.last();
    if (latest == socket_) {
      ADD_FAILURE() << "no new channel was opened";
      return;
    }
    bringUpChannel(latest);
  }

  // Everything of the last case gone: the test's root back in the window with nothing over it.
  void resetStage() {
    if (window().rootViewController() != rootPage()) window().setRootViewController(rootPage());
    rootPage()->dismissViewControllerAnimated(false);
    runUntilIdle();
    TaviProgressHUD::dismiss();
    navigation_.reset();
    list_.reset();
    socket_.reset();
    advance(1);
  }

  void expectReleased(AuctionViewController& page, const std::shared_ptr<platform::TimerSource>& timer) {
    EXPECT_TRUE(page.isReleased());
    EXPECT_TRUE(timer->isCancelled()) << "the countdown goes on";
    const auto sent = sentTexts();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), kLeave88001), 1) << "the channel is not left";
    EXPECT_EQ(socket_->closeCount(), 1);
    EXPECT_FALSE(Application::sharedApplication().isIdleTimerDisabled()) << "the screen may dim again";
  }
};

// Puts a page over the car page and returns what closes it again.
using Cover = std::function<std::function<void()>(AuctionViewController&)>;

TEST_F(CoveredCarPageTest, APageCoveredForAMomentShowsThePricesAndCountsDownWhenUncovered) {
  struct Covering {
    const char* name;
    Cover cover;
    bool reloads;  // the page comes back from the background on a new channel meanwhile
  };
  const Covering coverings[] = {
      {"a page presented full screen",
       [](AuctionViewController& page) {
         auto shown = std::make_shared<platform::ViewController>();
         page.presentViewController(shown, true);
         return std::function<void()>([shown] { shown->dismissViewControllerAnimated(true); });
       },
       false},
      {"a push opened from outside: background, foreground, a list presented like a push",
       [](AuctionViewController& page) {
         Application::sharedApplication().enterBackground();
         Application::sharedApplication().enterForeground();
         auto list = std::make_shared<platform::ViewController>();
         presentAsPushAndPopAnimation(page, platform::NavigationController::make(list));
         return std::function<void()>([list] { dismissAsPushAndPopAnimation(*list); });
       },
       true},
      {"the image picker",
       [](AuctionViewController& page) {
         auto picker = std::make_shared<platform::ImagePickerController>();
         page.presentViewController(picker, true);
         return std::function<void()>([picker] { picker->cancel(); });
       },
       false},
  };
  for (const Opened opened : {Opened::OnAListsStack, Opened::Alone}) {
    for (const auto& covering : coverings) {
      SCOPED_TRACE(std::string(covering.name) + (opened == Opened::Alone ? ", over a car opened alone" : ", over a car of a list"));
      auto page = open(opened);
      auto close = covering.cover(*page);
      pass(1);
      EXPECT_TRUE(page->isCoveredByPresentation());
      if (covering.reloads) bringUpNewChannel();
      close();
      pass(1);
      ASSERT_FALSE(page->isCoveredByPresentation());
      EXPECT_FALSE(page->isReleased());

      push({{"currPrice", "10.05"}, {"totalBidCount", "1"}, {"finalTvaId", "3103"}, {"restTime", "41"}});
      EXPECT_EQ(page->carDetailModel()->highPrice, "10.05");
      ASSERT_TRUE(page->biddingCell());
      EXPECT_NE(page->biddingCell()->currentPriceLabel()->text().find("10.05"), std::string::npos)
          << page->biddingCell()->currentPriceLabel()->text();
      EXPECT_EQ(page->bidLeftSecond(), 41);
      tick();
      EXPECT_EQ(page->bidLeftSecond(), 40);
      EXPECT_EQ(page->biddingCell()->secondLabel()->text(), "40");

      // Its own stack dismissed, it has left for good.
      auto timer = page->globalTimer();
      page->navigationController()->dismissViewControllerAnimated(true);
      pass(1);
      expectReleased(*page, timer);
      resetStage();
    }
  }
}

TEST_F(CoveredCarPageTest, APageThatLeavesForGoodIsReleasedHoweverItLeaves) {
  struct Way {
    const char* name;
    Opened opened;
    std::function<void(AuctionViewController&)> leave;
  };
  // As the app gives the window a new root (a sign-in page, a page of its own): what stands over
  // the old root is dismissed first.
  auto newRoot = [this] {
    rootPage()->dismissViewControllerAnimated(false);
    window().setRootViewController(std::make_shared<platform::ViewController>());
  };
  auto presentOver = [](AuctionViewController& page) {
    page.presentViewController(std::make_shared<platform::ViewController>(), false);
  };
  const Way ways[] = {
      {"back: popped from the list's stack", Opened::OnAListsStack,
       [this](AuctionViewController&) { navigation_->popViewControllerAnimated(true); }},
      {"back: its own stack slides away", Opened::Alone,
       [](AuctionViewController& page) { dismissAsPushAndPopAnimation(page); }},
      {"home while a page is pushed over it: the stack back to the list", Opened::OnAListsStack,
       [this](AuctionViewController&) {
         navigation_->pushViewController(std::make_shared<platform::ViewController>(), false);
         pass(1);
         navigation_->popToRootViewControllerAnimated(false);
       }},
      {"home while a page is presented over it: the presentations closed from the top", Opened::Alone,
       [this, presentOver](AuctionViewController& page) {
         presentOver(page);
         pass(1);
         for (int step = 0; step < 2; ++step) {
           window().topPresentedViewController()->dismissViewControllerAnimated(false);
           pass(1);
         }
         EXPECT_EQ(window().topPresentedViewController(), rootPage());
       }},
      {"its window given another root", Opened::OnAListsStack, [newRoot](AuctionViewController&) { newRoot(); }},
      {"covered, then its window given another root", Opened::Alone,
       [this, newRoot, presentOver](AuctionViewController& page) {
         presentOver(page);
         pass(1);
         newRoot();
       }},
      {"a session expiry, then the sign-in page", Opened::Alone,
       [newRoot](AuctionViewController&) {
         platform::NotificationCenter::defaultCenter().post(KDMNetworkSessionInvalidNotification);
         newRoot();
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    auto page = open(way.opened);
    auto timer = page->globalTimer();
    ASSERT_TRUE(Application::sharedApplication().isIdleTimerDisabled());
    way.leave(*page);
    pass(1);
    expectReleased(*page, timer);
    resetStage();
  }
}

// The tender price the dealer set stays across a page over the car and back, which reloads the
// car (a push's page, as a push opens it): the row shows that price and its fees, as the sheet
// that confirms it would. A price he never changed follows the detail.
TEST_F(CoveredCarPageTest, TheTenderPriceTheDealerSetStaysAcrossAPushsPageAndBack) {
  struct Case {
    const char* name;
    int steps;  // taps on +
    std::string price, total, field;
  };
  const Case cases[] = {
      {"stepped up twice", 2, "10.03", "10.08", "10.03"},
      {"never changed", 0, "10.01", "", "10.01"},
  };
  car_.state = "0";
  car_.tenderSeconds = 3600;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = open(Opened::Alone);
    auto& d = *page->carDetailModel();
    const std::string detailTotal = d.buyerTotalFee;
    http().replyTo("AuctionBidCalcPrice.ashx",
                   platform::ScriptedReply::withBody(ok(
                       {{"buyerAgentFee", "0.03"}, {"buyerTradeFee", "0.02"}, {"buyerTotalFee", "10.08"}, {"mobilePromotionFee", "0"}})));
    const auto row = [&] { return std::dynamic_pointer_cast<TenderCell>(page->mainTableView()->cellForRowAtIndexPath({2, 0})); };
    ASSERT_TRUE(row());
    for (int i = 0; i < c.steps; ++i) {
      row()->addButtonTouchDown();
      row()->addButtonTouchUpInSide();
      runUntilIdle();
    }
    ASSERT_EQ(d.myInputPrice, c.price);

    Application::sharedApplication().enterBackground();
    Application::sharedApplication().enterForeground();
    auto list = std::make_shared<platform::ViewController>();
    presentAsPushAndPopAnimation(*page, platform::NavigationController::make(list));
    pass(1);
    bringUpNewChannel();
    dismissAsPushAndPopAnimation(*list);
    pass(1);
    ASSERT_GE(requestsTo(kDetailPath), 2u) << "the car was loaded again";

    const std::string total = c.total.empty() ? detailTotal : c.total;
    EXPECT_EQ(d.myInputPrice, c.price);
    EXPECT_EQ(d.buyerTotalFee, total);
    ASSERT_TRUE(row());
    EXPECT_EQ(row()->priceField()->text(), c.field);
    EXPECT_EQ(row()->tenderPriceLabel()->text(), c.price);
    EXPECT_EQ(row()->heshouPriceLabel()->text(), total);
    resetStage();
  }
}

}  // namespace
}  // namespace app::test
