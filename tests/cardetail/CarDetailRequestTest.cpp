// The detail and report requests through the real HTTP client against the demo marketplace: the
// exact form each sends, what each mode does with a reply, a refusal and a failure, and that the
// models fill from what the demo serves.
#include <gtest/gtest.h>

#include "cardetail/CarDetailModel.h"
#include "cardetail/CarReportModel.h"
#include "core/net/KDMNetworkEngines.h"
#include "core/session/UserManager.h"
#include "demo/CarCatalogue.h"
#include "demo/CarDetailEndpoints.h"
#include "demo/CoreEndpoints.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/CurlHttpClient.h"
#include "platform/ui/Label.h"
#include "tests/support/LiveServerTestBase.h"
#include "ui/TaviProgressHUD.h"

namespace app::test {
namespace {

using platform::Json;

// Each test picks a car from the demo catalogue by its properties, starts a request on a model,
// and runs the main loop until a callback or a HUD message shows the answer. It then checks both
// ends: the form the demo server recorded and what the model or HUD holds. The market, the
// catalogue, the API engine and the signed-in user are set up in that order, since each builds on
// the server or on the one before. The HTTP client and the engine are process-wide, so a test must
// not start requests before the set-up has run.
class CarDetailRequestTest : public LiveServerTestBase {
 protected:
  // The base class comes first because the endpoints and the engine need its running server and
  // base address. Signing in comes last because it opens a session in the market created here.
  void SetUp() override {
    LiveServerTestBase::SetUp();
    previousClient_ = platform::setHttpClient(std::make_shared<platform::CurlHttpClient>());
    market_ = demo::installCoreEndpoints(server());
    catalogue_ = std::make_shared<demo::CarCatalogue>(server().baseUrl());
    demo::installCarDetailEndpoints(server(), market_, catalogue_);
    // The app's main API engine, on this test's marketplace.
    engine_ = std::make_shared<KDMNetworkAPIEngine>(server().baseUrl());
    KDMNetworkEngines::setEngineForRole(KDMNetworkEngines::Role::Net, engine_);
    signIn(demo::kDemoDealerLogin, demo::kDemoDealerUserId);
  }
  void TearDown() override {
    // This runs in reverse of the set-up: the fixture lets go of its engine and puts the earlier
    // HTTP client back before the base class ends.
    engine_.reset();
    platform::setHttpClient(previousClient_);
    LiveServerTestBase::TearDown();
  }

  void signIn(const std::string& login, const std::string& userId) {
    auto user = std::make_shared<KDMUser>();
    user->userId = userId;
    // The session is opened in the demo market itself, so the id sent with later requests is one
    // that the server knows.
    user->sessionId = market_->openSession(login);
    UserManager::sharedInstance().setUser(user);
  }
  // A signed-in user with a session is required, as both are dereferenced unchecked; after
  // setUser(nullptr) the expected form has to be written out by hand.
  std::string sessionId() const { return *UserManager::sharedInstance().currentUser()->sessionId; }

  // The first match in catalogue order is returned as a copy. With no match the test is marked
  // failed but carries on with an empty car, so later failures may only follow from this one.
  demo::CatalogueCar car(const std::function<bool(const demo::CatalogueCar&)>& test) {
    for (const auto& c : catalogue_->cars())
      if (test(c)) return c;
    ADD_FAILURE() << "no such car in the seed";
    return {};
  }

  // Waits (bounded) until `done`, then a little longer to see that nothing else follows.
  void settle(const std::function<bool()>& done) {
    EXPECT_TRUE(runMainUntil(done, 10)) << "no answer in time";
    // The extra 0.05 seconds let a second callback arrive, which the exact call counts in the
    // tests would then catch.
    runMainFor(0.05);
  }

  std::string hudText() { return TaviProgressHUD::sharedView()->stringLabel()->text(); }

  std::shared_ptr<demo::CoreMarket> market_;
  std::shared_ptr<demo::CarCatalogue> catalogue_;
  std::shared_ptr<KDMNetworkAPIEngine> engine_;

 private:
  std::shared_ptr<platform::HttpClient> previousClient_;
};

TEST_F(CarDetailRequestTest, EachDetailRequestSendsItsPathTheIdAsPlainTextAndTheSession) {
  // The stake matters for the second request: the "my bid" detail is asked for with the same car,
  // so this dealer must have bid on it.
  const auto bidding = car([](const auto& c) { return c.state == "3" && c.stakes.count(demo::kDemoDealerUserId); });
  const auto bought = car([](const auto& c) { return c.order.has_value(); });
  const auto sold = car([](const auto& c) { return c.sale.has_value(); });
  auto model = std::make_shared<CarDetailModel>();
  int calls = 0;
  // Success and failure feed the same counter here, because this test is about what is sent; the
  // checks on the model show that the replies were used.
  auto done = [&] { ++calls; };
  struct Case {
    std::string path;
    std::string publishId;
    std::function<void()> start;
  };
  const Case cases[] = {
      {"/ChannelData/GetAuctionDetail.ashx", bidding.publishId,
       [&] { model->requestCarDetailWithAuctionId(bidding.publishId, [&](int) { done(); }, done); }},
      {"/ChannelData/GetMyBidCarDetail.ashx", bidding.publishId,
       [&] { model->requestMyBidCarDetailWithAuctionId(bidding.publishId, [&](auto) { done(); }, done); }},
      {"/ChannelData/GetEndAuctionDetail.ashx", bought.publishId,
       [&] { model->requestMyBoughtCarDetailWithAuctionId(bought.publishId, done, done); }},
      {"/MyBookmarked/GetSellerDetail.ashx", sold.publishId,
       [&] { model->requestMySoldCarDetailWithAuctionId(sold.publishId, done, done); }},
  };
  for (const auto& c : cases) {
    const int before = calls;
    c.start();
    settle([&] { return calls > before; });
    // Exactly one more call is expected, so a request that ran both of its callbacks would be
    // caught.
    EXPECT_EQ(calls, before + 1) << c.path;
    auto request = server().lastRequest(c.path);
    ASSERT_TRUE(request) << c.path;
    EXPECT_EQ(request->method, "POST");
    // The whole map is compared, so an additional field would fail the test as surely as a wrong
    // value.
    EXPECT_EQ(request->formFields, (std::map<std::string, std::string>{{"req", c.publishId}, {"sessionId", sessionId()}}))
        << c.path;
    EXPECT_EQ(model->publishID, c.publishId) << c.path;
  }
  // The first path ends in "?" on the wire, the other three start with "/" and have none.
  EXPECT_EQ(server().lastRequest("/ChannelData/GetAuctionDetail.ashx")->target, "/ChannelData/GetAuctionDetail.ashx?");
  EXPECT_EQ(server().lastRequest("/MyBookmarked/GetSellerDetail.ashx")->target, "/MyBookmarked/GetSellerDetail.ashx");
  // The sold request ran after the bought one on the same model, so this also shows that the
  // bought order outlives a later load of another kind.
  ASSERT_TRUE(model->boughtCarModel);
  EXPECT_EQ(model->boughtCarModel->orderSerial, bought.order->orderSerial);
  ASSERT_TRUE(model->soldOutCarModel);
  EXPECT_EQ(model->soldOutCarModel->sellPrice, sold.sale->sellPrice);

  // Without an auction id or a session both go out as "".
  UserManager::sharedInstance().setUser(nullptr);
  model->requestCarDetailWithAuctionId(std::nullopt, [&](int) { done(); }, done);
  // Four calls came from the table above, so the fifth is the answer to this signed-out request,
  // whichever callback gives it.
  settle([&] { return calls == 5; });
  EXPECT_EQ(server().lastRequest("/ChannelData/GetAuctionDetail.ashx")->formFields,
            (std::map<std::string, std::string>{{"req", ""}, {"sessionId", ""}}));
}

TEST_F(CarDetailRequestTest, LiveModeAnswersZeroFourOrFailure) {
  const auto bidding = car([](const auto& c) { return c.state == "3"; });
  const auto ended = car([](const auto& c) { return c.state == "2"; });
  auto model = std::make_shared<CarDetailModel>();
  std::vector<int> answers;
  int failures = 0;
  auto ask = [&](const std::string& id) {
    // Codes and failures are added up so that the wait ends on either kind of answer, and the test
    // can go through all four replies with one helper.
    const std::size_t before = answers.size() + failures;
    model->requestCarDetailWithAuctionId(id, [&](int code) { answers.push_back(code); }, [&] { ++failures; });
    settle([&] { return answers.size() + failures > before; });
  };
  ask(bidding.publishId);
  EXPECT_EQ(model->highPrice, bidding.highPrice);
  // The served "3" is shown as 2 through the state map; the two numberings must not be mixed up.
  EXPECT_EQ(model->state, 2u);  // bidding
  ask(ended.publishId);         // refused: the listing is over
  EXPECT_EQ(model->publishID, bidding.publishId) << "a refusal leaves the model as it was";
  server().setFault("/ChannelData/GetAuctionDetail.ashx", demo::Fault::of(demo::Fault::Kind::NotJson));
  ask(bidding.publishId);
  server().setFault("/ChannelData/GetAuctionDetail.ashx", demo::Fault::of(demo::Fault::Kind::Http500));
  ask(bidding.publishId);
  // The refusal comes through the success callback as code 4, while the unreadable reply and the
  // HTTP 500 each run the failure callback.
  EXPECT_EQ(answers, (std::vector<int>{0, 4}));
  EXPECT_EQ(failures, 2);
  // The price is from the first answer, so neither the refusal nor the two failures touched it.
  EXPECT_EQ(model->highPrice, bidding.highPrice);
}

TEST_F(CarDetailRequestTest, ModeRefusalsShowTheServersMessageAndCallNothing) {
  const auto bought = car([](const auto& c) { return c.order.has_value(); });
  auto model = std::make_shared<CarDetailModel>();
  int calls = 0;
  auto count = [&] { ++calls; };
  struct Case {
    const char* name;
    std::function<void()> start;
    std::optional<demo::Fault> fault;
    const char* path;
    const char* text;
    TaviProgressHUDMaskType mask;
  };
  demo::Fault noMessage = demo::Fault::missing("message");
  const Case cases[] = {
      {"my bid, never bid on", [&] { model->requestMyBidCarDetailWithAuctionId(bought.publishId + "0", [&](auto) { count(); }, count); },
       std::nullopt, "", "车辆信息不存在", TaviProgressHUDMaskType::None},
      {"my sold, bought not sold", [&] { model->requestMySoldCarDetailWithAuctionId(bought.publishId, count, count); },
       std::nullopt, "", "未找到您的卖车记录", TaviProgressHUDMaskType::Clear},
      {"my bought, refusal without a message",
       [&] { model->requestMyBoughtCarDetailWithAuctionId("no such car", count, count); }, noMessage,
       "/ChannelData/GetEndAuctionDetail.ashx", "服务器返回异常", TaviProgressHUDMaskType::None},
  };
  // The default is set to Clear beforehand so that a None in the table can only come from the
  // request itself.
  TaviProgressHUD::setDefaultMaskType(TaviProgressHUDMaskType::Clear);
  for (const auto& c : cases) {
    // Only the last row sets a fault: its refusal then carries no message, and the fallback text
    // has to appear.
    if (c.fault) server().setFault(c.path, *c.fault);
    const std::size_t before = server().requests().size();
    c.start();
    // Waiting for both a new request and a visible HUD ties the message to this row's reply.
    settle([&] { return server().requests().size() > before && TaviProgressHUD::isVisible(); });
    EXPECT_EQ(calls, 0) << c.name;
    EXPECT_EQ(hudText(), c.text) << c.name;
    EXPECT_EQ(TaviProgressHUD::sharedView()->maskType(), c.mask) << c.name;
    TaviProgressHUD::dismiss();
    // The HUD must be gone before the next row starts, or its old message would end that row's
    // wait too early.
    EXPECT_TRUE(runMainUntil([] { return !TaviProgressHUD::isVisible(); }, 5)) << c.name;
    TaviProgressHUD::setDefaultMaskType(TaviProgressHUDMaskType::Clear);
  }
  // After three refusals the model is still as it was built, with no bought order and an empty id.
  EXPECT_FALSE(model->boughtCarModel);
  EXPECT_EQ(model->publishID, "");
}

TEST_F(CarDetailRequestTest, ReportRequestsSendPrettyJsonAndFillTheModel) {
  const auto v3 = car([](const auto& c) { return c.reportVersion == 3; });
  auto report = std::make_shared<CarReportModel>();
  int successes = 0, failures = 0;
  report->requestCarReportV3WithAuctionId(v3.publishId, v3.carSourceId, [&] { ++successes; }, [&] { ++failures; });
  settle([&] { return successes + failures > 0; });
  auto request = server().lastRequest("/AuctionBid/GetPubInfoFor3Report.ashx");
  ASSERT_TRUE(request);
  // The form is compared as text, not as parsed JSON, so the layout that convertJsonToString
  // produces is part of what is checked.
  EXPECT_EQ(request->formFields.at("req"),
            platform::convertJsonToString(
                {{"userId", demo::kDemoDealerUserId}, {"auctionId", v3.publishId}, {"carSourceID", v3.carSourceId}}));
  EXPECT_EQ(request->formFields.at("sessionId"), sessionId());
  EXPECT_EQ(request->formFields.size(), 2u);
  EXPECT_EQ(successes, 1);
  ASSERT_FALSE(report->v3ProcedureAndConditionArray.empty());
  // Every photo the demo serves is in one of the lists: the main strip (procedure, main and
  // condition photos), the equipment photos, and the one other-damage condition photo.
  EXPECT_EQ(report->v3ProcedureAndConditionArray.size() + report->v3ConfigPicUrlArray.size() + 1,
            static_cast<std::size_t>(v3.photoCount));

  report->requestCarReportWithAuctionId(v3.publishId, [&] { ++successes; }, [&] { ++failures; });
  // The counters run on through the whole test, so each wait asks for one answer more than the
  // last: more than 0, 1, 2 and then 3.
  settle([&] { return successes + failures > 1; });
  request = server().lastRequest("/AuctionBid/GetPubInfo.ashx");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->formFields.at("req"),
            platform::convertJsonToString({{"userId", demo::kDemoDealerUserId}, {"auctionId", v3.publishId}}));
  // The rows are built by this call, not by the reply alone, so it must come before
  // registerDataArray is read.
  report->processDataArrayWith(0);
  EXPECT_EQ(report->registerDataArray.size(), 23u);
  EXPECT_EQ(report->topImageArray.size(), static_cast<std::size_t>(v3.photoCount));
  // The plate number is shown masked; the test looks for the run of stars instead of the full
  // text, which depends on the car.
  EXPECT_NE(report->licenseNumber.find("*****"), std::string::npos);

  // A refusal still fills (from an empty report) and succeeds; a broken reply fails.
  report->requestCarReportWithAuctionId("no such car", [&] { ++successes; }, [&] { ++failures; });
  settle([&] { return successes + failures > 2; });
  // The three are the V3 report, the plain report and the refused one; a refusal counts as a
  // success here, unlike in the detail requests.
  EXPECT_EQ(successes, 3);
  // With no plate to show, only the mask is left, which also proves that the previous car's number
  // was replaced.
  EXPECT_EQ(report->licenseNumber, "******");
  server().setFault("/AuctionBid/GetPubInfoFor3Report.ashx", demo::Fault::of(demo::Fault::Kind::NotJson));
  report->requestCarReportV3WithAuctionId(v3.publishId, v3.carSourceId, [&] { ++successes; }, [&] { ++failures; });
  settle([&] { return successes + failures > 3; });
  EXPECT_EQ(failures, 1);
}

}  // namespace
}  // namespace app::test
