// The live car page's life on the virtual clock with scripted replies and a scripted channel: its
// set-up, the publish id handed back to the list, the three ways it disappears, the application's
// background and foreground, an ended session and the mode read at each call.
#include <gtest/gtest.h>

#include <algorithm>

#include "auction/AuctionViewController.h"
#include "auction/AuctionViewPublishIdReceiver.h"
#include "auction/channel/KDMSocketConnection.h"
#include "core/Application.h"
#include "core/net/NetworkResponseBase.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/ScriptedWebSocketClient.h"
#include "platform/ui/NavigationController.h"
#include "tests/support/PageTestBase.h"
#include "ui/TaviProgressHUD.h"

namespace app::test {
namespace {

// This is searched for inside the absolute URL, so the host before it and anything after it make
// no difference.
constexpr char kDetailPath[] = "GetAuctionDetail.ashx";

// A list page that keeps the car the car page showed last.
class ListPage : public platform::ViewController, public AuctionViewPublishIdReceiver {
 public:
  // Ids are appended and not overwritten, so a car handed back twice would show up as two entries.
  void receiveAuctionViewPublishID(const std::string& publishId) override { received.push_back(publishId); }
  std::vector<std::string> received;
};

class CarPageLifeTest : public PageTestBase {
 protected:
  // Putting the list back as the whole stack takes a car page still on it away while the fixture
  // is alive, before the base class tears down. Tests that present their own page leave
  // navigation_ null, hence the check.
  void TearDown() override {
    if (navigation_) navigation_->setViewControllers({list_}, false);
    PageTestBase::TearDown();
  }

  // A list in a navigation controller (made once) with a new car page of "88001" pushed on it.
  std::shared_ptr<AuctionViewController> pushCarPage(unsigned long mode = 0) {
    if (!navigation_) {
      list_ = std::make_shared<ListPage>();
      navigation_ = platform::NavigationController::make(list_);
      present(navigation_);
    }
    // The list page is shared by all pushes of a test, so ids of an earlier loop pass are dropped
    // here.
    list_->received.clear();
    auto page = std::make_shared<AuctionViewController>();
    page->setAuctionId("88001");
    // Id and mode must be set before the push, because the set-up that runs when the page is shown
    // reads both: the detail request carries the id, and mode 4 asks for nothing.
    page->setControllerType(mode);
    navigation_->pushViewController(page, false);
    runUntilIdle();
    return page;
  }

  // An open channel connection, as the live session makes it, handed to the page.
  std::shared_ptr<platform::ScriptedWebSocketClient> connect(AuctionViewController& page) {
    auto connection = KDMSocketConnection::initWithHost("ws://channel.test/");
    // Opening makes the scripted socket, which hub_.last() then finds. It stays unconnected until
    // simulateOpen, so the page is handed a connection that is already open. The returned socket
    // records the frames and closes the tests look at.
    connection->open(nullptr);
    runUntilIdle();
    auto socket = hub_.last();
    socket->simulateOpen();
    runUntilIdle();
    EXPECT_EQ(connection->state(), KDMSocketConnection::kStateOpen);
    page.setSocketConnection(connection);
    return socket;
  }

  // Counts the detail requests made since the test began, answered or not, so callers compare it
  // with an earlier count. The const_cast is there because http() is not const.
  std::size_t detailRequests() const {
    const auto all = const_cast<CarPageLifeTest*>(this)->http().requests();
    return std::count_if(all.begin(), all.end(),
                         [](const auto& r) { return r.absoluteUrl.find(kDetailPath) != std::string::npos; });
  }

  // The analytics calls so far as text, oldest first, each with the method's name and its
  // argument.
  std::vector<std::string> pageViews() { return services().analytics->callTexts(); }

  platform::ScriptedWebSocketHub hub_;
  // Both stay null until the first pushCarPage, and later pushes of the same test reuse them.
  std::shared_ptr<ListPage> list_;
  std::shared_ptr<platform::NavigationController> navigation_;
};

TEST_F(CarPageLifeTest, TheLiveSetUpPreparesThePageAndAsksTheCar) {
  auto page = pushCarPage();
  EXPECT_EQ(page->title(), "竞价页");
  ASSERT_TRUE(page->attentionButton());
  EXPECT_FALSE(page->sectionTitleArray().empty());
  ASSERT_TRUE(page->hoverButtonView());
  EXPECT_TRUE(page->hoverButtonView()->isHidden());
  EXPECT_TRUE(Application::sharedApplication().isIdleTimerDisabled());
  auto table = page->mainTableView();
  ASSERT_TRUE(table);
  // The detail has not been answered, so the table exists but is still hidden under the loading
  // overlay.
  EXPECT_TRUE(table->isHidden());
  EXPECT_FALSE(table->delaysContentTouches());
  EXPECT_EQ(page->bidBufferSecond(), 5);
  EXPECT_EQ(page->dealLeftSecond(), 5);
  ASSERT_TRUE(page->socketQueque());
  EXPECT_EQ(page->socketQueque()->label(), "com.dorvantel.socketqueque");
  EXPECT_TRUE(page->socketQueque()->isSerial());
  ASSERT_TRUE(page->globalTimer());
  EXPECT_FALSE(page->globalTimer()->isCancelled());
  EXPECT_DOUBLE_EQ(page->globalTimer()->interval(), 1.0);
  EXPECT_TRUE(TaviProgressHUD::isVisible());
  EXPECT_EQ(TaviProgressHUD::sharedView()->stringLabel()->text(), "努力加载中...");
  auto detail = http().lastRequest(kDetailPath);
  ASSERT_TRUE(detail);
  // Looking for the id in the encoded form keeps the check free of the field's name and nesting.
  EXPECT_NE(platform::formEncode(detail->request.fields).find("88001"), std::string::npos);
  const auto views = pageViews();
  EXPECT_NE(std::find(views.begin(), views.end(), R"(analytics.beginLogPageView("BiddingViewController"))"), views.end());
}

TEST_F(CarPageLifeTest, AModeAboveThreeIsAnEmptyPage) {
  // Mode 4 gets none of the set-up: no title, no timer, no request and no analytics.
  // CarPageStatesTest relies on the same effect, with mode 99, to show a page that loads nothing.
  auto page = pushCarPage(4);
  EXPECT_EQ(page->title(), "");
  EXPECT_FALSE(page->attentionButton());
  EXPECT_FALSE(page->hoverButtonView());
  EXPECT_FALSE(page->globalTimer());
  EXPECT_EQ(http().requestCount(), 0u);
  EXPECT_FALSE(Application::sharedApplication().isIdleTimerDisabled());
  EXPECT_TRUE(pageViews().empty());
}

TEST_F(CarPageLifeTest, GoingBackHandsTheCarBackAndReleasesEverythingInOrder) {
  struct Case {
    const char* name;
    std::string publishId;  // what the detail has said, if anything
    std::string handedBack;
  };
  const Case cases[] = {
      {"the car shown last (a later car of the sale)", "88002", "88002"},
      {"before the detail came: the car opened", "", "88001"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = pushCarPage();
    // The id is written straight into the model in place of a detail reply. When it is empty, the
    // page has only the id it was opened with, 88001, to hand back.
    page->carDetailModel()->publishID = c.publishId;
    auto socket = connect(*page);
    // The timer is kept from before the pop, so the check below is about the one that was running.
    auto timer = page->globalTimer();
    ASSERT_EQ(http().pending().size(), 1u);  // the detail, never answered

    navigation_->popViewControllerAnimated(false);
    runUntilIdle();
    EXPECT_EQ(list_->received, std::vector<std::string>{c.handedBack});
    EXPECT_FALSE(Application::sharedApplication().isIdleTimerDisabled());
    EXPECT_TRUE(page->isReleased());
    EXPECT_TRUE(timer->isCancelled());
    EXPECT_TRUE(http().pending().empty()) << "the detail request is cancelled";
    // The leave frame takes the model's id as it is. Unlike the id handed to the list, it has no
    // fallback, so the second case sends the command with nothing after the "&".
    EXPECT_EQ(socket->sentTexts(), std::vector<std::string>{"LeaveAuctionDetail&" + c.publishId});
    EXPECT_EQ(socket->closeCount(), 1);
    // The socket notes its state with each frame. Open on the last frame proves the order, which
    // the close count alone could not show.
    EXPECT_EQ(socket->sent().back().stateWhenSent, platform::WebSocketClient::ReadyState::Open)
        << "the leave frame goes out before the close";
  }
}

TEST_F(CarPageLifeTest, APagePushedOverTheCarPageStopsNothing) {
  auto page = pushCarPage();
  auto socket = connect(*page);
  // The car page disappears here just as it does when popped, but it is still on the stack, and
  // that is what has to keep it from releasing.
  navigation_->pushViewController(std::make_shared<platform::ViewController>(), false);
  runUntilIdle();
  EXPECT_FALSE(page->isReleased());
  EXPECT_FALSE(page->globalTimer()->isCancelled());
  EXPECT_TRUE(socket->sentTexts().empty());
  EXPECT_TRUE(Application::sharedApplication().isIdleTimerDisabled());
  EXPECT_TRUE(list_->received.empty()) << "only a page that keeps the car is handed it";

  navigation_->popViewControllerAnimated(false);
  runUntilIdle();
  EXPECT_FALSE(page->isReleased()) << "back on the car page, it goes on";
}

TEST_F(CarPageLifeTest, ADismissedPresentedCarPageIsReleasedAndTheScreenMayDimAgain) {
  auto page = std::make_shared<AuctionViewController>();
  page->setAuctionId("88001");
  // The car page is the root of a presented navigation controller, so it ends by a dismissal and
  // no pop takes place. No mode is set: the disabled idle timer shows that the default one runs
  // the live set-up.
  auto presented = platform::NavigationController::make(page);
  present(presented);
  auto socket = connect(*page);
  EXPECT_TRUE(Application::sharedApplication().isIdleTimerDisabled());

  presented->dismissViewControllerAnimated(false);
  runUntilIdle();
  EXPECT_TRUE(page->isReleased());
  EXPECT_TRUE(page->globalTimer()->isCancelled());
  EXPECT_EQ(socket->closeCount(), 1);
  EXPECT_FALSE(Application::sharedApplication().isIdleTimerDisabled());
}

TEST_F(CarPageLifeTest, BackgroundLeavesTheChannelAndForegroundLoadsTheCarAgainOnANewTimer) {
  auto page = pushCarPage();
  page->carDetailModel()->publishID = "88001";
  auto socket = connect(*page);
  auto firstTimer = page->globalTimer();
  const std::size_t loadsBefore = detailRequests();

  Application::sharedApplication().enterBackground();
  runUntilIdle();
  EXPECT_TRUE(firstTimer->isCancelled());
  EXPECT_EQ(socket->sentTexts(), std::vector<std::string>{"LeaveAuctionDetail&88001"});
  EXPECT_EQ(socket->closeCount(), 1);
  EXPECT_FALSE(page->isReleased()) << "the background does not end the page";

  Application::sharedApplication().enterForeground();
  // Checked without moving the clock: the new timer is there as soon as the application returns,
  // and just the reload is delayed.
  ASSERT_TRUE(page->globalTimer());
  EXPECT_NE(page->globalTimer(), firstTimer);
  EXPECT_FALSE(page->globalTimer()->isCancelled());
  advance(0.4);
  EXPECT_EQ(detailRequests(), loadsBefore) << "the reload waits half a second";
  // 0.4 s and 0.2 s make 0.6 s since the foreground, so the two checks enclose the half second
  // from both sides.
  advance(0.2);
  EXPECT_EQ(detailRequests(), loadsBefore + 1);
}

TEST_F(CarPageLifeTest, AReleasedPageIgnoresTheBackgroundAndTheForeground) {
  auto page = pushCarPage();
  // Something still holds the page after it went (a callback, the deal card's timer).
  navigation_->popViewControllerAnimated(false);
  runUntilIdle();
  ASSERT_TRUE(page->isReleased());
  // The page still points to its cancelled timer after the release. Comparing pointers later shows
  // that the foreground did not replace it.
  auto timer = page->globalTimer();
  const std::size_t loadsBefore = detailRequests();

  Application::sharedApplication().enterBackground();
  Application::sharedApplication().enterForeground();
  // One second is well past the half second a reload would wait, so a wrongly scheduled one would
  // be counted.
  advance(1);
  EXPECT_EQ(page->globalTimer(), timer) << "no new timer";
  EXPECT_EQ(detailRequests(), loadsBefore) << "no reload off screen";
  EXPECT_FALSE(Application::sharedApplication().isIdleTimerDisabled());
}

TEST_F(CarPageLifeTest, ForegroundAfterThePageWentWithinHalfASecondLoadsNothing) {
  auto page = pushCarPage();
  Application::sharedApplication().enterBackground();
  // The clock does not advance before the pop, so the page goes while its delayed reload is still
  // waiting. The reload has to notice this when its time comes.
  Application::sharedApplication().enterForeground();
  navigation_->popViewControllerAnimated(false);
  runUntilIdle();
  const std::size_t loadsBefore = detailRequests();
  advance(1);
  EXPECT_EQ(detailRequests(), loadsBefore);
}

TEST_F(CarPageLifeTest, AnEndedSessionReleasesOnceAndThePageStays) {
  auto page = pushCarPage();
  page->carDetailModel()->publishID = "88001";
  auto socket = connect(*page);

  // The session's end releases the page without taking it off the stack, so release and
  // disappearance are separate events here.
  platform::NotificationCenter::defaultCenter().post(KDMNetworkSessionInvalidNotification);
  runUntilIdle();
  EXPECT_TRUE(page->isReleased());
  EXPECT_EQ(navigation_->topViewController(), page) << "the page does not navigate";
  EXPECT_EQ(socket->sentTexts(), std::vector<std::string>{"LeaveAuctionDetail&88001"});
  EXPECT_FALSE(Application::sharedApplication().isIdleTimerDisabled());

  // The second notification and the pop would each release the page. The earlier release has to
  // turn both into nothing, or the channel would get another leave frame and another close.
  platform::NotificationCenter::defaultCenter().post(KDMNetworkSessionInvalidNotification);
  navigation_->popViewControllerAnimated(false);
  runUntilIdle();
  EXPECT_EQ(socket->sentTexts().size(), 1u) << "a second release sends nothing";
  EXPECT_EQ(socket->closeCount(), 1);
}

TEST_F(CarPageLifeTest, AClosedConnectionIsNeitherLeftNorClosedAgain) {
  auto page = pushCarPage();
  auto socket = connect(*page);
  // The socket closes from its own side. closeCount counts the closes asked of it, so it stays 0
  // unless the page closes the dead connection again.
  socket->simulateClose();
  runUntilIdle();
  navigation_->popViewControllerAnimated(false);
  runUntilIdle();
  EXPECT_TRUE(socket->sentTexts().empty());
  EXPECT_EQ(socket->closeCount(), 0);
}

TEST_F(CarPageLifeTest, TheModeIsReadAtEveryCall) {
  // A my-sold page that later reads as live reports and disappears as a live page.
  auto page = pushCarPage(3);
  // The mode changes after the set-up and before the page disappears. The live page's analytics
  // name in the last call shows that disappearing goes by the mode of that moment.
  page->setControllerType(0);
  navigation_->pushViewController(std::make_shared<platform::ViewController>(), false);
  runUntilIdle();
  const auto views = pageViews();
  ASSERT_FALSE(views.empty());
  EXPECT_EQ(views.back(), R"(analytics.endLogPageView("BiddingViewController"))");
  EXPECT_FALSE(page->isReleased()) << "a page pushed over a live page releases nothing";
}

TEST_F(CarPageLifeTest, TheTitleOfALiveCarNamesItsSaleAndPlace) {
  auto page = std::make_shared<AuctionViewController>();
  auto& d = *page->carDetailModel();
  // With an untouched model all three parts are empty, and what is left is the space and the slash
  // between them. Filled in, the same pattern gives the name, a space, then 3/12.
  EXPECT_EQ(page->titleOfCarInSale(), " /");
  d.channelName = "北京专场";
  d.currentIndex = "3";
  d.channelCount = "12";
  EXPECT_EQ(page->titleOfCarInSale(), "北京专场 3/12");
}

}  // namespace
}  // namespace app::test
