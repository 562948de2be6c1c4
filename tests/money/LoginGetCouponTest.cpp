// The log-in coupon check on virtual time: the dialogue of report, pause, progress and take; the
// alerts and their buttons; the replies that end the check in silence or with a message; a start
// while one runs; the activity id kept between checks and sent as one JSON string.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "money/KDMLoginGetCouponAPI.h"
#include "money/LoginGetCoupon.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/money/MoneyFixture.h"
#include "ui/KDMAlertView.h"

namespace app::test {
namespace {

using nlohmann::json;

// The report, the progress and the take all go to this one path and differ in the codeIndex inside
// "req". A test therefore has to change the scripted reply between steps.
constexpr char kCheckVoucherPath[] = "Activity/VoucherManager.ashx";

json checkAccepted(json data) { return {{"result", "0"}, {"message", ""}, {"data", std::move(data)}}; }
json checkRefused(const std::string& result, const std::string& message) { return {{"result", result}, {"message", message}}; }
// A dealer needs number days, has loginTimes of them, and may hold limit coupons while remain are
// left. The defaults leave room for one: 5 remain, and 0 of 1 is held.
json checkProgress(const std::string& number, const std::string& loginTimes, int remain = 5, int limit = 1, int own = 0,
              const std::string& aid = "LA7") {
  return checkAccepted({{"returnStatus", 0}, {"aid", aid}, {"number", number}, {"loginTimes", loginTimes},
                   {"coupon", "1"}, {"amount", "50"}, {"total_money", "50"}, {"remain", remain},
                   {"limitnum", limit}, {"own_num", own}});
}
// A returnStatus of 1 is the one answer to the report that lets the check go on to step 1.
json dayCounted() { return checkAccepted({{"returnStatus", 1}}); }

class LoginGetCouponTest : public MoneyTest {
 protected:
  void SetUp() override {
    // The base class prepares the surroundings first; the counters are added on top of it.
    MoneyTest::SetUp();
    auto& center = platform::NotificationCenter::defaultCenter();
    subscriptions_.push_back(center.addObserver(kGetCouponSuccessNotification, nullptr,
                                                [this](const platform::Notification&) { ++successPosts_; }));
    // Posted when a check ends, however it ends, so the tests use it to tell an ended check from
    // one that still waits.
    subscriptions_.push_back(center.addObserver(kLoginGetCouponInfoFinishedNotification, nullptr,
                                                [this](const platform::Notification&) { ++finishedPosts_; }));
  }

  LoginGetCoupon& check() { return LoginGetCoupon::sharedInstance(); }
  // The steps sent so far, with their activity ids, read back from "req".
  std::vector<std::pair<int64_t, std::string>> steps() const {
    std::vector<std::pair<int64_t, std::string>> out;
    for (auto& r : client_->requests()) {
      if (r.absoluteUrl.find(kCheckVoucherPath) == std::string::npos) continue;
      json req = json::parse(field(r, "req"), nullptr, false);
      out.emplace_back(req.value("codeIndex", int64_t{-1}), req.value("aid", std::string("<none>")));
    }
    return out;
  }
  std::vector<std::shared_ptr<KDMAlertView>> alerts() { return driver_->findAll<KDMAlertView>(); }
  std::string alertMessage() {
    auto shown = alerts();
    // With none or several alerts the count becomes the text, for example "<2 alerts>", so a
    // failed comparison says what was on screen.
    return shown.size() == 1 ? shown.front()->messageLabel()->text() : "<" + std::to_string(shown.size()) + " alerts>";
  }
  void tapAlert() {
    auto shown = alerts();
    // A failed ASSERT leaves this helper but not the test that called it, so the checks after the
    // call still run.
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_TRUE(shown.front()->buttonAtIndex(0));
    EXPECT_FALSE(shown.front()->buttonAtIndex(1)) << "one button only";
    shown.front()->dismissWithClickedButtonIndex(0);
    run();
  }
  // Step 0 counted a day, step 1 answered with `info`: where the alert opens.
  void reachProgress(const json& info) {
    reply(kCheckVoucherPath, dayCounted());
    LoginGetCoupon::startGetCouponByLogin();
    run();
    // Scripted after the report has been answered and before the pause runs out. Set any earlier,
    // it would answer step 0, since both steps share the path.
    reply(kCheckVoucherPath, info);
    advance(LoginGetCoupon::kCouponInfoDelay);
    run();
  }
  // Through alert A and its button, the take answered with `take`.
  void takeWith(const json& take, const std::string& aid = "LA7") {
    // Three days needed and three logged in leaves none to wait for, so the alert's button takes
    // the coupon instead of just closing.
    reachProgress(checkProgress("3", "3", 5, 1, 0, aid));
    // Tapping sends step 2 and runs it to its answer, so that answer has to be in place first.
    reply(kCheckVoucherPath, take);
    tapAlert();
  }

  std::vector<platform::Subscription> subscriptions_;
  int successPosts_ = 0;
  int finishedPosts_ = 0;
};

TEST_F(LoginGetCouponTest, ACouponIsTakenFromTheAlertTwoSecondsAfterTheLogInReport) {
  reply(kCheckVoucherPath, dayCounted());
  LoginGetCoupon::startGetCouponByLogin();
  run();
  EXPECT_EQ(field(*client_->lastRequest(kCheckVoucherPath), "sessionId"), kSessionId);
  reply(kCheckVoucherPath, checkProgress("3", "4"));
  // Stops a tenth of a second before the pause ends; the next tenth brings step 1.
  advance(LoginGetCoupon::kCouponInfoDelay - 0.1);
  EXPECT_EQ(steps().size(), 1u) << "step 1 waits two seconds";
  advance(0.1);
  run();
  // Both steps carry "0", the value for no known activity. The id LA7 arrives with the answer to
  // step 1 and is first sent with the take.
  EXPECT_EQ(steps(), (std::vector<std::pair<int64_t, std::string>>{{0, "0"}, {1, "0"}}));
  // The alert counts the four days logged in, not the three that were needed.
  EXPECT_EQ(alertMessage(), "您已登录4天啦！\n可以领取50元的代金券！");
  EXPECT_TRUE(showing("立即领取"));
  EXPECT_TRUE(picture("login-coupon-alert-take"));
  EXPECT_TRUE(check().isGetting()) << "the open alert keeps the check running";
  EXPECT_EQ(finishedPosts_, 0);
  EXPECT_EQ(check().aid(), "LA7");

  reply(kCheckVoucherPath, checkAccepted({{"vouchergainlist", json::array({{{"faceValue", "50"}}})}, {"total_money", "50"}}));
  tapAlert();
  EXPECT_EQ(steps().back(), (std::pair<int64_t, std::string>{2, "LA7"}));
  EXPECT_EQ(hudText(), "成功获得50元代金券！");
  EXPECT_EQ(successPosts_, 1);
  EXPECT_EQ(finishedPosts_, 1);
  EXPECT_FALSE(check().isGetting());
  // A finished take puts the id back to "0", so the next check starts without an activity.
  EXPECT_EQ(check().aid(), "0");
  EXPECT_TRUE(alerts().empty());
}

TEST_F(LoginGetCouponTest, DaysStillNeededAreToldAndClosingTheAlertEndsTheCheck) {
  // Three days needed less one logged in leaves the two days named in the text.
  reachProgress(checkProgress("3", "1", 5, 1, 0));
  EXPECT_EQ(alertMessage(), "您已登录1天啦！\n再登录2天即可获得50元的代金券！");
  EXPECT_TRUE(picture("login-coupon-alert-days-needed"));
  // While the alert is open a new start sends nothing.
  LoginGetCoupon::startGetCouponByLogin();
  run();
  EXPECT_EQ(steps().size(), 2u);
  tapAlert();
  // Closing this alert posts the success notification although no coupon was taken, so an observer
  // cannot read it as proof of one.
  EXPECT_EQ(successPosts_, 1);
  EXPECT_EQ(finishedPosts_, 1);
  EXPECT_FALSE(check().isGetting());
  EXPECT_EQ(check().aid(), "0") << "a dealer who cannot take keeps no activity id";
  EXPECT_EQ(steps().size(), 2u) << "nothing is taken";
}

TEST_F(LoginGetCouponTest, TheLogInReportEndsTheCheckUnlessADayWasCounted) {
  struct Case {
    const char* name;
    std::optional<json> body;  // none: the transport fails
    const char* overlay;
  } cases[] = {
      {"refused", checkRefused("3", "系统繁忙"), LoginGetCoupon::kReportFailedText},
      {"day counted before", checkAccepted({{"returnStatus", 0}}), ""},
      {"no returnStatus", checkAccepted(json::object()), ""},
      {"session expired", checkRefused("2", "会话失效"), ""},
      {"unknown result", checkRefused("7", "?"), ""},
      {"transport failure", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Takes down the text of the case before; otherwise an expected "" would meet a leftover
    // message.
    TaviProgressHUD::dismiss();
    run();
    const auto sent = steps().size();
    const int finished = finishedPosts_;
    if (c.body) {
      reply(kCheckVoucherPath, *c.body);
    } else {
      replyFailure(kCheckVoucherPath);
    }
    LoginGetCoupon::startGetCouponByLogin();
    run();
    EXPECT_EQ(hudText(), c.overlay);
    // Five seconds are well past the two-second pause, so a step 1 that was still planned would
    // have been sent.
    advance(5);
    EXPECT_EQ(steps().size(), sent + 1) << "no step 1";
    EXPECT_EQ(finishedPosts_, finished + 1);
    EXPECT_FALSE(check().isGetting());
    EXPECT_TRUE(alerts().empty());
  }
  EXPECT_EQ(successPosts_, 0);
}

TEST_F(LoginGetCouponTest, ProgressWithoutACouponForTheDealerEndsInSilence) {
  struct Case {
    const char* name;
    json body;
  } cases[] = {
      {"own coupons at the limit", checkProgress("3", "3", 5, 1, 1)},
      {"none remain", checkProgress("3", "3", 0, 1, 0)},
      {"remain missing", checkAccepted({{"aid", "LA7"}, {"number", "3"}, {"loginTimes", "3"}, {"limitnum", 1}})},
      {"refused", checkRefused("3", "系统繁忙")},
      {"not JSON", json("<html>")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int finished = finishedPosts_;
    // The json string marks a body that is sent as raw text. It has to go through replyText, so
    // the steps of reachProgress are repeated here with that one difference.
    if (c.body.is_string()) {
      reply(kCheckVoucherPath, dayCounted());
      LoginGetCoupon::startGetCouponByLogin();
      run();
      replyText(kCheckVoucherPath, c.body.get<std::string>());
      advance(LoginGetCoupon::kCouponInfoDelay);
      run();
    } else {
      reachProgress(c.body);
    }
    EXPECT_TRUE(alerts().empty());
    // In contrast to the report, a refusal with result 3 at this step shows no text.
    EXPECT_EQ(hudText(), "");
    EXPECT_EQ(finishedPosts_, finished + 1);
    EXPECT_FALSE(check().isGetting());
  }
  EXPECT_EQ(successPosts_, 0);
}

TEST_F(LoginGetCouponTest, EachOutcomeOfATake) {
  struct Case {
    const char* name;
    json take;
    const char* overlay;  // the overlay's text, or ""
    bool overAlert;
    const char* aidAfter;
  } cases[] = {
      {"activity over (-6)", checkRefused("-6", "活动已结束"), "", true, "0"},
      {"activity over (-2)", checkRefused("-2", "活动已结束"), "", true, "0"},
      {"coupons gone (-3)", checkRefused("-3", "已抢光"), "", true, "0"},
      {"taken before (-4)", checkRefused("-4", "您已领取过"), "您已领取过", false, "LA7"},
      {"not allowed (-5)", checkRefused("-5", "登录天数不足"), "登录天数不足", false, "LA7"},
      {"refused (3)", checkRefused("3", "系统繁忙"), "系统繁忙", false, "LA7"},
      {"refused without a message", json{{"result", "3"}}, "服务器返回异常", false, "LA7"},
      {"refused with an empty message", checkRefused("-5", ""), "服务器返回异常", false, "LA7"},
      {"accepted without coupons", checkAccepted({{"vouchergainlist", json::array()}, {"total_money", "0"}}), "", false, "LA7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scheduler_->advance(6);  // what the last case told has had its time
    // Some cases leave LA7 behind in the shared check, so each starts again from "0".
    check().setAid("0");
    const int finished = finishedPosts_;
    takeWith(c.take);
    EXPECT_EQ(hudText(), c.overlay);
    EXPECT_EQ(check().aid(), c.aidAfter);
    // The check is already finished here, before the closing alert is tapped. The progress alert
    // differs: it keeps the check running while it is open.
    EXPECT_EQ(finishedPosts_, finished + 1);
    EXPECT_FALSE(check().isGetting());
    if (c.overAlert) {
      EXPECT_EQ(alertMessage(), LoginGetCoupon::kActivityOverText);
      EXPECT_TRUE(showing("我知道了"));
      // Three cases show the same alert, so one picture of it is enough.
      if (std::string(c.name) == "activity over (-6)") {
        EXPECT_TRUE(picture("login-coupon-alert-over"));
      }
      tapAlert();
    }
    EXPECT_TRUE(alerts().empty());
  }
  EXPECT_EQ(successPosts_, 0);
}

TEST_F(LoginGetCouponTest, TheActivityIdOfAnUnfinishedTakeIsSentByTheNextCheck) {
  takeWith(checkRefused("-4", "您已领取过"));
  // A returnStatus of 0 ends the new check right after its report, which makes that report the
  // last step sent.
  reply(kCheckVoucherPath, checkAccepted({{"returnStatus", 0}}));
  LoginGetCoupon::startGetCouponByLogin();
  run();
  EXPECT_EQ(steps().back(), (std::pair<int64_t, std::string>{0, "LA7"}));
}

TEST_F(LoginGetCouponTest, StartsWhileACheckRunsSendOneReport) {
  LoginGetCoupon::startGetCouponByLogin();
  LoginGetCoupon::startGetCouponByLogin();
  run();
  EXPECT_EQ(steps().size(), 1u) << "the report has not been answered yet";
  // No reply is scripted, so the first report stays open and the second start meets a running
  // check.
  ASSERT_EQ(client_->pending().size(), 1u);
  EXPECT_EQ(LoginGetCoupon::startedChecks(), 2) << "both asks are counted";
}

TEST_F(LoginGetCouponTest, AnActivityIdWithQuotesTravelsAsOneJsonString) {
  // Holds a quote, a backslash, a line break and the beginnings of a codeIndex of 9. Pasted into
  // the request unescaped, it would break the JSON or change the step.
  const std::string aid = "LA\"7\\\n\",\"codeIndex\":9";
  takeWith(checkAccepted({{"vouchergainlist", json::array({1})}, {"total_money", 50}}), aid);
  const auto req = field(*client_->lastRequest(kCheckVoucherPath), "req");
  json parsed = json::parse(req, nullptr, false);
  ASSERT_TRUE(parsed.is_object()) << req;
  EXPECT_EQ(parsed["aid"], aid);
  // Still the take's own 2 and not the 9 from inside the id.
  EXPECT_EQ(parsed["codeIndex"], 2);
  // The line break in the id is escaped within its JSON string, so this match can come from the
  // indentation alone.
  EXPECT_NE(req.find("\n  "), std::string::npos) << "laid out like every other req";
  EXPECT_EQ(hudText(), "成功获得50元代金券！") << "a numeric total reads as its text";
}

TEST(LoginGetCouponResponse, RefusalsOfTheActivityComeBeforeTheUsualCodes) {
  KDMLoginGetCouponResponse reply;
  // The codes of the activity map to 5 to 8, with -2 and -6 sharing 5. Both "0" and "1" count as
  // accepted. An unknown positive code such as 99 gives 4, while an unlisted negative one gives
  // 10, the same as no result at all.
  const std::pair<const char*, int64_t> table[] = {{"-2", 5}, {"-6", 5}, {"-3", 6}, {"-4", 7}, {"-5", 8}, {"0", 0},
                                                    {"1", 0},  {"2", 1},  {"3", 2},  {"-1", 3}, {"99", 4}, {"-7", 10}};
  for (auto [text, code] : table) EXPECT_EQ(reply.convertResultCode(std::string(text)), code) << text;
  EXPECT_EQ(reply.convertResultCode(std::nullopt), 10);
}

TEST(LoginGetCouponResponse, ReadsProgressFromTextsAndNumbersAlike) {
  KDMLoginGetCouponResponse reply;
  reply.initWithDictionary(json{{"returnStatus", "1"}, {"aid", 77}, {"number", "5天"}, {"loginTimes", 2},
                                {"vouchergainlist", "none"}, {"remain", "3"}, {"limitnum", 2}, {"own_num", 1},
                                {"total_money", 50}});
  EXPECT_FALSE(reply.hasLogin());
  EXPECT_EQ(reply.loginDaysInfo()->aid, "77");
  // The leading number of "5天" is read as 5, and less the 2 days logged in that leaves 3.
  EXPECT_EQ(reply.daysNeeded(), 3);
  EXPECT_EQ(reply.vouchergainlistCount(), 0) << "a list that is no array counts none";
  // Three remain and the dealer holds one of two allowed, so both conditions are met.
  EXPECT_TRUE(reply.couponLeftForDealer());
  EXPECT_EQ(reply.totalMoney(), "50");
  KDMLoginGetCouponResponse empty;
  empty.initWithDictionary(json::object());
  // Without a returnStatus the day counts as reported before, which is why such a reply ends the
  // check at step 0.
  EXPECT_TRUE(empty.hasLogin());
  EXPECT_FALSE(empty.couponLeftForDealer());
}

}  // namespace
}  // namespace app::test
