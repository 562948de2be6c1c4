#include <optional>
#include <string>
#include <vector>

#include "tests/platform/services/ServicesFixture.h"

namespace app::test {
using namespace ::platform;
namespace {

using Scanner = ServicesTest;
using ShareSdk = ServicesTest;

TEST_F(Scanner, InjectedReportsReachTheHandlerOnMainOnlyWhileRunning) {
  std::vector<std::vector<std::string>> reports;
  // The handler writes to a local by reference; it is taken away again at the end of the test,
  // before that local goes out of scope.
  codeScanner().setReportHandler([&](const std::vector<std::string>& codes) {
    EXPECT_TRUE(isMainThread());
    reports.push_back(codes);
  });

  // No camera until scripted: the session does not start and nothing can be seen.
  EXPECT_FALSE(codeScanner().startSession());
  // The return value tells whether the report was accepted, here false because no session is
  // running.
  EXPECT_FALSE(services_.scanner->injectCode("ignored"));

  services_.scanner->setCameraAvailable(true);
  ASSERT_TRUE(codeScanner().startSession());
  EXPECT_TRUE(services_.scanner->injectCode("123456789012"));
  // A report with no codes is delivered too, as an empty list: the second entry, {}, in the
  // comparison below.
  EXPECT_TRUE(services_.scanner->injectEmptyReport());
  EXPECT_TRUE(reports.empty());

  // Stopping does not recall reports already on their way, but nothing new is seen.
  codeScanner().stopSession();
  EXPECT_FALSE(services_.scanner->injectCode("late"));
  sim_->runUntilIdle();
  EXPECT_EQ(reports, (std::vector<std::vector<std::string>>{{"123456789012"}, {}}));

  codeScanner().startSession();
  codeScanner().setReportHandler(nullptr);
  // The session is running again, but without a handler a code is refused as well.
  EXPECT_FALSE(services_.scanner->injectCode("nobody listens"));
}

struct ResponseRecorder : MessagingShareDelegate {
  std::vector<MessagingResponse> responses;
  void onResponse(const MessagingResponse& r) override { responses.push_back(r); }
};

TEST_F(ShareSdk, ChecksAndLinkAnswersAreOnlyWhatWasScripted) {
  EXPECT_FALSE(messagingShareSdk().isInstalled());
  EXPECT_FALSE(messagingShareSdk().isApiSupported());
  services_.shareSdk->setInstalled(true);
  services_.shareSdk->setApiSupported(true);
  EXPECT_TRUE(messagingShareSdk().isInstalled());
  EXPECT_TRUE(messagingShareSdk().isApiSupported());

  ResponseRecorder delegate;
  using Answer = ScriptedMessagingShareSdk::OpenURLAnswer;
  using Kind = MessagingResponse::Kind;
  services_.shareSdk->scriptOpenURL(Answer{true, MessagingResponse{Kind::SendMessage, 0}});
  services_.shareSdk->scriptOpenURL(Answer{true, MessagingResponse{Kind::SendMessage, -2}});
  services_.shareSdk->scriptOpenURL(Answer{false, MessagingResponse{Kind::SendMessage, 0}});

  EXPECT_TRUE(messagingShareSdk().handleOpenURL("wx0123://pay", &delegate));
  // This call uses up the scripted -2 answer although nobody receives it. If it stayed queued, the
  // next call would return true instead of false.
  EXPECT_TRUE(messagingShareSdk().handleOpenURL("wx0123://pay", nullptr));  // no receiver
  EXPECT_FALSE(messagingShareSdk().handleOpenURL("other://", &delegate));  // refused: no answer
  EXPECT_FALSE(messagingShareSdk().handleOpenURL("other://", &delegate));  // script used up
  // The scheduler has not run, so the response was delivered from inside handleOpenURL. Of four
  // calls, only the first was both accepted and given a receiver.
  ASSERT_EQ(delegate.responses.size(), 1u);
  EXPECT_EQ(delegate.responses[0].errCode, 0);

  messagingShareSdk().sendWebPageToTimeline({"标题", "内容", {0x89, 0x50, 0x4E}, "http://s/p"});
  // The log shows the picture as its byte count, 3, and not as its bytes.
  EXPECT_EQ(services_.shareSdk->callTexts().back(), R"(share.sendWebPageToTimeline("标题", "内容", 3, "http://s/p"))");
}

// A client left running shares page after page: the stand-in keeps the most recent messages, in
// order, each with its picture, as many as the call log keeps of its calls.
TEST_F(ShareSdk, ALongRunKeepsOnlyTheMostRecentMessages) {
  // More than twice the limit, so the oldest messages must have been dropped. If the limit were
  // 100, 203 would be sent and the kept ones would be described "103" to "202".
  const std::size_t sent = 2 * CallLog::kKeptCalls + 3;
  for (std::size_t i = 0; i < sent; ++i) {
    messagingShareSdk().sendWebPageToTimeline({"标题", std::to_string(i), std::vector<std::uint8_t>(512, 0x89), "http://s/p"});
  }
  const auto kept = services_.shareSdk->sentMessages();
  ASSERT_EQ(kept.size(), CallLog::kKeptCalls);
  for (std::size_t i = 0; i < kept.size(); ++i) {
    ASSERT_EQ(kept[i].description, std::to_string(sent - CallLog::kKeptCalls + i)) << "message " << i;
    ASSERT_EQ(kept[i].thumbnail.size(), 512u);
  }
}

TEST(MapViewModel, SelectsOnlyAnnotationsOnTheMap) {
  MapView map;
  auto place = std::make_shared<PointAnnotation>(PointAnnotation{{39.9f, 116.3f}, "看车地点:", "市场"});
  map.selectAnnotation(place, true);
  // Selecting an annotation that was not added is ignored.
  EXPECT_EQ(map.selectedAnnotation(), nullptr);

  map.addAnnotation(place);
  map.addAnnotation(place);
  // Neither the duplicate nor the null is stored, so three calls leave one annotation.
  map.addAnnotation(nullptr);
  EXPECT_EQ(map.annotations().size(), 1u);
  map.selectAnnotation(place, true);
  EXPECT_EQ(map.selectedAnnotation(), place);
  EXPECT_TRUE(map.selectionAnimated());
  // Null does not clear the selection; the earlier choice stays.
  map.selectAnnotation(nullptr, false);
  EXPECT_EQ(map.selectedAnnotation(), place);
}

}  // namespace
}  // namespace app::test
