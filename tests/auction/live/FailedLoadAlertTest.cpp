// The live car page's reconnect alert belongs to the load that failed: a later load of the same car
// that shows it takes the alert away, whichever way that load came (刷新重试, a push's page over the
// car and back, a price push, the app back from the background on a new channel), and the alert
// stays while the load still fails. One the channel raised stays until a new channel is made.
#include <gtest/gtest.h>

#include <functional>

#include "auction/AuctionViewController.h"
#include "core/Application.h"
#include "core/PushLikePresentation.h"
#include "tests/auction/live/LiveCarPageFixture.h"

namespace app::test {
namespace {

constexpr char kReportPath[] = "GetPubInfo.ashx";

class FailedLoadAlertTest : public LiveCarPageTest {
 protected:
  // The car page pushed on a list's stack, its channel brought up when one was opened.
  std::shared_ptr<AuctionViewController> openCar() {
    const std::size_t channels = hub_.clients().size();
    auto page = pushCarPage();
    if (hub_.clients().size() > channels) bringUpChannel(hub_.last());
    return page;
  }

  void failDetail() { http().replyTo(kDetailPath, platform::ScriptedReply::failure(platform::HttpError::Kind::TimedOut)); }
  void failReport() { http().replyTo(kReportPath, platform::ScriptedReply::failure(platform::HttpError::Kind::TimedOut)); }
  // The report answers `delay` seconds after it is asked.
  void serveReport(double delay) {
    http().replyTo(kReportPath, platform::ScriptedReply::withBody(ok({{"summary", Json::array({"车况良好"})},
                                                                       {"detail", Json::object()}}))
                                    .after(delay));
  }

  std::size_t alerts() { return driver().findAllByText(kNetworkAlertText).size(); }
  static bool carShows(AuctionViewController& page) { return !page.mainTableView()->isHidden(); }
};

enum class Failing { Detail, Report };

TEST_F(FailedLoadAlertTest, TheAlertGoesExactlyWhenTheCarShowsAndStaysWhileTheLoadFails) {
  struct Mode {
    const char* name;
    const char* state;  // as the marketplace sends it
    Failing failing;
  };
  const Mode modes[] = {
      {"live", "3", Failing::Detail},
      {"tender", "0", Failing::Detail},
      {"waiting", "1", Failing::Detail},
      {"a report's failure", "3", Failing::Report},
  };
  struct Way {
    const char* name;
    bool needsChannel;  // only a car whose channel is up hears a price push
    bool answersTheAlert;
    std::function<void(AuctionViewController&)> run;
  };
  const Way ways[] = {
      {"刷新重试", false, true, [this](AuctionViewController&) { ASSERT_TRUE(driver().tapText("刷新重试")); }},
      {"a push's page over it and back", false, false,
       [this](AuctionViewController& page) {
         Application::sharedApplication().enterBackground();
         Application::sharedApplication().enterForeground();
         auto list = std::make_shared<platform::ViewController>();
         presentAsPushAndPopAnimation(page, platform::NavigationController::make(list));
         advance(1);
         dismissAsPushAndPopAnimation(*list);
       }},
      {"a price push", true, false, [this](AuctionViewController&) { push({{"uType", "add"}, {"restTime", "40"}}); }},
      {"a channel reconnect", false, false,
       [](AuctionViewController&) {
         Application::sharedApplication().enterBackground();
         Application::sharedApplication().enterForeground();
       }},
  };
  for (const auto& mode : modes) {
    for (const auto& way : ways) {
      if (way.needsChannel && mode.failing == Failing::Detail) continue;
      SCOPED_TRACE(std::string(mode.name) + ", " + way.name);
      car_.state = mode.state;
      car_.tenderSeconds = 3600;
      serveDetail(car_);
      if (mode.failing == Failing::Detail) {
        failDetail();
      } else {
        failReport();
      }
      auto page = openCar();
      ASSERT_EQ(alerts(), 1u);
      ASSERT_FALSE(carShows(*page));

      // The load fails again: the alert stays (one), the car does not show.
      way.run(*page);
      advance(1);
      runUntilIdle();
      EXPECT_EQ(alerts(), 1u) << "while the load still fails";
      EXPECT_FALSE(carShows(*page));

      // Now it succeeds: the alert stays until the car shows, and goes as it shows.
      serveDetail(car_);
      serveReport(2);
      way.run(*page);
      advance(1);
      runUntilIdle();
      EXPECT_FALSE(carShows(*page));
      if (!way.answersTheAlert) {
        EXPECT_EQ(alerts(), 1u) << "before the car shows";
      }
      advance(2);
      runUntilIdle();
      EXPECT_TRUE(carShows(*page));
      EXPECT_EQ(alerts(), 0u) << "the car shows";
      EXPECT_EQ(navigation_->topViewController(), page) << "the alert went unanswered";

      leaveThePage();
      rootPage()->dismissViewControllerAnimated(false);
      runUntilIdle();
      navigation_.reset();
      list_.reset();
      socket_.reset();
      http().clearRules();
      serveReport(0);
      advance(1);
    }
  }
}

// An alert the channel raised speaks of the channel: a load of the car while that channel is still
// the page's leaves it; the car loaded on a new channel takes it away.
TEST_F(FailedLoadAlertTest, AChannelsAlertStaysUntilANewChannelCarriesTheCar) {
  auto page = open();
  socket_->simulateClose(1006);
  runUntilIdle();
  ASSERT_EQ(alerts(), 1u);
  page->requestWithPublishId(car_.publishId, 0);
  runUntilIdle();
  EXPECT_EQ(alerts(), 1u) << "the detail loaded, the channel is still lost";
  Application::sharedApplication().enterBackground();
  Application::sharedApplication().enterForeground();
  advance(1);
  runUntilIdle();
  EXPECT_TRUE(carShows(*page));
  EXPECT_EQ(alerts(), 0u);
}

}  // namespace
}  // namespace app::test
