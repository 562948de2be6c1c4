/*
 * Runs the log-in coupon dialogue as a chain of requests on one shared object. Each reply is
 * routed by the step it was sent for, and its handler either ends the check or leads to the next
 * step: the report schedules the progress query, and the progress alert's button sends the taking
 * request. isGetting_ stays true along the whole chain, the waits for the delay and the alert
 * included, so every way out has to pass through loginGetCouponInfoFinished, or no later check
 * could start.
 */
#include "money/LoginGetCoupon.h"

#include "core/net/KDMNetworkEngines.h"
#include "core/session/UserManager.h"
#include "core/util/AppContext.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "ui/KDMAlertView.h"
#include "ui/TaviProgressHUD.h"

namespace app {

namespace {

constexpr char kServerFailureText[] = "服务器返回异常";

// A notice of the check: empty title, one button (index 0), closed only by that button.
void showCouponNotice(const std::string& message, const std::string& button, std::function<void()> onButton) {
  // Texts and handler are captured by value because the block runs after this call has returned.
  platform::mainQueue().async([message, button, onButton = std::move(onButton)] {
    auto alert = KDMAlertView::initWithTitle("", message, {}, "", button);
    alert->showWithCompletion([onButton](ThemedAlertView&, int) {
      if (onButton) onButton();
    });
  });
}

}  // namespace

LoginGetCoupon& LoginGetCoupon::sharedInstance() { return AppContext::current().shared<LoginGetCoupon>(); }

void LoginGetCoupon::startGetCouponByLogin() {
  auto& check = sharedInstance();
  // Counted before the running check is looked at, so refused calls count too.
  ++check.askedChecks_;
  if (check.isGetting_) return;
  check.isGetting_ = true;
  check.codeIndex_ = KDMLoginGetCouponAPI::kReportLogin;
  // Sends the aid_ left by the last check: "0" at first and after a coupon was taken or the
  // activity ended, otherwise the last activity found ready.
  check.requestForCoupon(check.codeIndex_, check.aid_);
}

int LoginGetCoupon::startedChecks() { return sharedInstance().askedChecks_; }

void LoginGetCoupon::requestForCoupon(int64_t codeIndex, const std::string& aid) {
  auto user = UserManager::sharedInstance().currentUser();
  // Replaces the request of the step before. With nobody signed in the session is passed as an
  // empty optional and the request is still started.
  api_ = std::make_shared<KDMLoginGetCouponAPI>(user ? user->sessionId : std::nullopt, codeIndex, aid);
  api_->setSuccessBlock([codeIndex](const std::shared_ptr<KDMNetworkResponseBase>& response) {
    auto& check = LoginGetCoupon::sharedInstance();
    auto reply = std::dynamic_pointer_cast<KDMLoginGetCouponResponse>(response);
    // Results 10 and 1, and a reply of another type, end the check without a word to the dealer,
    // whatever the step; the handlers below therefore never see those two from here.
    if (!reply || reply->result() == 10 || reply->result() == 1) {
      check.loginGetCouponInfoFinished();
      return;
    }
    // Restores the step this request was sent with, since codeIndex_ can be changed from outside
    // through its setter while the reply is awaited.
    check.codeIndex_ = codeIndex;
    switch (codeIndex) {
      case KDMLoginGetCouponAPI::kReportLogin: check.handleGetCouponReponseForLogin(*reply); break;
      case KDMLoginGetCouponAPI::kCouponInfo: check.handleGetCouponReponseForCouponInfo(*reply); break;
      default: check.handleGetCouponReponse(*reply); break;
    }
  });
  api_->setFailBlock([](const std::optional<platform::HttpError>&) {
    LoginGetCoupon::sharedInstance().loginGetCouponInfoFinished();
  });
  api_->setSessionEndBlock([] { LoginGetCoupon::sharedInstance().loginGetCouponInfoFinished(); });
  api_->startInEngine(KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net));
}

void LoginGetCoupon::handleGetCouponReponseForLogin(const KDMLoginGetCouponResponse& reply) {
  if (reply.result() != 0) {
    loginGetCouponInfoFinished();
    TaviProgressHUD::showInfoWithStatus(kReportFailedText);
    return;
  }
  // The dealer's log-in needs no follow-up here, so the progress query is skipped and the check
  // ends quietly.
  if (reply.hasLogin()) {
    loginGetCouponInfoFinished();
    return;
  }
  platform::after(kCouponInfoDelay, platform::mainQueue(), [] {
    auto& check = LoginGetCoupon::sharedInstance();
    // The check may have ended during the delay; the query is then dropped.
    if (!check.isGetting_) return;
    check.codeIndex_ = KDMLoginGetCouponAPI::kCouponInfo;
    check.requestForCoupon(check.codeIndex_, check.aid_);
  });
}

void LoginGetCoupon::handleGetCouponReponseForCouponInfo(const KDMLoginGetCouponResponse& reply) {
  // Also guards the dereference of loginDaysInfo below.
  if (reply.result() != 0 || !reply.couponLeftForDealer()) {
    loginGetCouponInfoFinished();
    return;
  }
  const auto& info = *reply.loginDaysInfo();
  const int64_t needed = reply.daysNeeded();
  setLoginGetCouponLabelCanGet(needed <= 0, info.loginTimes.value_or(""), needed, info.totalMoney.value_or(""));
  // The alert above is only queued, and its button reads aid_ when pressed, so setting the
  // activity after the call is in time. While days are still missing, aid_ keeps its old value.
  if (needed <= 0) aid_ = info.aid.value_or("");
}

void LoginGetCoupon::handleGetCouponReponse(const KDMLoginGetCouponResponse& reply) {
  if (reply.result() == 0) {
    loginGetCouponInfoFinished();
    // Success with an empty voucher list ends silently: no overlay, no coupon notification, and
    // aid_ unchanged.
    if (reply.vouchergainlistCount() < 1) return;
    aid_ = "0";
    TaviProgressHUD::showInfoWithStatus(platform::format(kTakenText, reply.totalMoney()));
    platform::NotificationCenter::defaultCenter().post(kGetCouponSuccessNotification);
    return;
  }
  if (reply.result() == KDMLoginGetCouponResponse::kActivityOver ||
      reply.result() == KDMLoginGetCouponResponse::kCouponsGone) {
    // The reset, the end of the check and the alert are queued together, so isGetting_ stays true
    // until this block runs.
    platform::mainQueue().async([] {
      auto& check = LoginGetCoupon::sharedInstance();
      check.aid_ = "0";
      check.loginGetCouponInfoFinished();
      check.showActivityOverAlert();
    });
    return;
  }
  loginGetCouponInfoFinished();
  const std::string message = reply.message().value_or("");
  TaviProgressHUD::showInfoWithStatus(message.empty() ? kServerFailureText : message);
}

void LoginGetCoupon::setLoginGetCouponLabelCanGet(bool canGet, const std::string& loginDays, int64_t needed,
                                                  const std::string& totalMoney) {
  const std::string days = platform::format("您已登录%@天啦！", loginDays);
  if (canGet) {
    // The check stays open while the alert is up; pressing the button sends the taking step for
    // the activity stored in aid_.
    showCouponNotice(days + "\n" + platform::format("可以领取%@元的代金券！", totalMoney), "立即领取", [] {
      auto& check = LoginGetCoupon::sharedInstance();
      check.codeIndex_ = KDMLoginGetCouponAPI::kTakeCoupon;
      check.requestForCoupon(check.codeIndex_, check.aid_);
    });
    return;
  }
  // Here too the check ends only when the button is pressed. With 3 days needed, the second line
  // names 3 more days and the coupon's value.
  showCouponNotice(days + "\n" + platform::format("再登录%ld天即可获得%@元的代金券！", needed, totalMoney),
                   "我知道了", [] {
                     LoginGetCoupon::sharedInstance().loginGetCouponInfoFinished();
                     platform::NotificationCenter::defaultCenter().post(kGetCouponSuccessNotification);
                   });
}

void LoginGetCoupon::showActivityOverAlert() { showCouponNotice(kActivityOverText, "我知道了", nullptr); }

void LoginGetCoupon::loginGetCouponInfoFinished() {
  // Cleared before the post, so a listener that asks for a new check on this notification is not
  // turned away.
  isGetting_ = false;
  platform::NotificationCenter::defaultCenter().post(kLoginGetCouponInfoFinishedNotification);
}

}  // namespace app
