/*
 * Runs the find-password form: one request has a code sent to the account's mobile, a second sends
 * the account name, new password and code together. The code button and countdown_ are tied: the
 * button is disabled when a code is asked for, and the reply either starts the count or returns
 * the button to normal. Leaving the page stops the count and cancels both requests. buildForm must
 * run before the page appears, since countdown_ is used without a check.
 */
#include "account/ForgetPwdController.h"

#include "KdmConfig.h"

#include "core/PushLikePresentation.h"
#include "core/net/KDMNetworkEngines.h"
#include "platform/foundation/Text.h"
#include "ui/TaviProgressHUD.h"

namespace app {

namespace {

constexpr char kNetworkFailure[] = "网络不给力";
constexpr char kServerFailure[] = "服务器返回异常";

// An absent message and an empty one both give the fallback, so the dealer does not see a blank
// notice.
std::string messageOr(const std::optional<std::string>& message, const char* fallback) {
  return message && !message->empty() ? *message : fallback;
}

}  // namespace

void ForgetPwdController::buildForm(AccountFormBuilder& form) {
  auto phone = form.field("请输入用户名", false, true);
  std::shared_ptr<platform::Button> codeButton;
  // codeField hands its button back through the second argument, so the countdown, which needs
  // that button, can be made only after this call.
  auto code = form.codeField("请输入验证码", codeButton);
  auto password = form.field("请输入6位数字新密码", true, true);
  auto password2 = form.field("请再次输入新密码", true, true);
  auto confirm = form.confirmButton("确定", 4);
  // The page keeps weak references, so the accessors return null once the controls are gone; code
  // using them has to allow for that.
  phone_ = phone;
  code_ = code;
  password_ = password;
  password2_ = password2;
  codeButton_ = codeButton;
  confirm_ = confirm;
  setFields({phone, code, password, password2}, {phone, code, password, password2});
  countdown_ = VerifyCodeCountdown::make(VerifyCodeCountdown::Rules::ResendTicks, codeButton);
}

// The accessors used here lock the references stored by buildForm, so the form must exist by the
// time the handlers are attached.
void ForgetPwdController::viewDidLoad() {
  AccountFormPage::viewDidLoad();
  onControl(verifyCodeButton(), platform::ControlEventTouchUpInside, &ForgetPwdController::verifyCodeButtonAction);
  onControl(confirmButton(), platform::ControlEventTouchUpInside, &ForgetPwdController::confirmButtonAction);
  for (auto field : {phoneTextField(), verifyCodeTextField(), passwordTextField(), passwordTextField2()}) {
    onControl(field, platform::ControlEventEditingChanged, &ForgetPwdController::textFieldDidChange);
  }
}

void ForgetPwdController::viewWillAppear(bool animated) {
  AccountFormPage::viewWillAppear(animated);
  // A page opened over this one stopped the code button's count; it goes on from the sending.
  countdown_->resume();
}

void ForgetPwdController::viewWillDisappear(bool animated) {
  AccountFormPage::viewWillDisappear(animated);
  countdown_->stop();
  resiginAllTextField();
  if (getVerCodeApi_) getVerCodeApi_->cancel();
  if (forgetPwdApi_) forgetPwdApi_->cancel();
  // Nothing will end the loading now.
  TaviProgressHUD::dismiss(*this);
}

// Runs on every edit in any of the four fields and applies all the limits again, so pasted text is
// held to them as well: a code pasted with 8 characters is cut to 6.
void ForgetPwdController::textFieldDidChange() {
  cutTo(phoneTextField(), kUserNameLimit);
  cutTo(verifyCodeTextField(), kCodeLimit);
  cutTo(passwordTextField(), kPasswordLimit);
  cutTo(passwordTextField2(), kPasswordLimit);
}

// Keeps the first three characters and everything from index 7 on, with four stars between: of 11
// digits, those at 0 to 2 and 7 to 10 are shown and 3 to 6 hidden. With exactly 7 characters the
// tail is empty; below 7 the number is left out of the text altogether.
std::string ForgetPwdController::sentToText(const std::optional<std::string>& mobile) {
  const std::string number = mobile.value_or("");
  if (platform::utf16Length(number) < 7) return "验证码已成功发送到您的手机上。";
  return platform::format("验证码已成功发送到您%@****%@的手机上。", platform::utf16Prefix(number, 3),
                          platform::utf16Substring(number, 7, platform::utf16Length(number) - 7));
}

void ForgetPwdController::verifyCodeButtonAction() {
  const std::string name = textOf(phoneTextField());
  if (stringIsBlankString(name)) {
    TaviProgressHUD::showInfoWithStatus("请输入用户名。");
    return;
  }
  // Blocks a second tap while the request is under way. Each path through the reply blocks must
  // then end in start or makeNormal, or the button would stay disabled.
  if (auto button = verifyCodeButton()) button->setEnabled(false);
  if (getVerCodeApi_) getVerCodeApi_->cancel();
  getVerCodeApi_ = std::make_shared<KDMVerificationCodeAPI>(name);
  getVerCodeApi_->setSuccessBlock(
      platform::weakBind(this, [](ForgetPwdController& page, const std::shared_ptr<KDMNetworkResponseBase>& r) {
        auto reply = std::dynamic_pointer_cast<KDMVerificationCodeResponse>(r);
        if (!reply) {
          TaviProgressHUD::showInfoWithStatus(kNetworkFailure);
          page.countdown_->makeNormal();
          return;
        }
        switch (reply->getResult()) {
          case 0:
            // This case returns instead of breaking, because the makeNormal after the switch would
            // undo the count just started.
            page.countdown_->start();
            TaviProgressHUD::showInfoWithStatus(sentToText(reply->mobile()));
            return;
          // Both results show the server's message followed by the customer service number, then
          // leave the switch to bring the button back.
          case 2:
          case 99:
            TaviProgressHUD::showInfoWithStatus(platform::format("发送失败,%@,请联系客服", reply->getMesaage()) +
                                                kdm_config::kCustomerServicePhone);
            break;
          default:
            // 3, and 1 or a result the server does not list: the server's refusal, and the
            // dealer may ask again.
            TaviProgressHUD::showInfoWithStatus(messageOr(reply->getMesaage(), kServerFailure));
            break;
        }
        page.countdown_->makeNormal();
      }));
  getVerCodeApi_->setFailBlock(platform::weakBind(this, [](ForgetPwdController& page, const auto&) {
    TaviProgressHUD::showInfoWithStatus(kNetworkFailure);
    page.countdown_->makeNormal();
  }));
  getVerCodeApi_->startInEngine(KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net));
}

// Checks in the order of the form and stops at the first problem, so the dealer sees one message
// at a time. Lengths are counted in UTF-16 units and must match exactly; the blank tests are still
// needed, since six spaces have the right length.
std::string ForgetPwdController::checkAllUserMessage() const {
  const std::string name = textOf(phoneTextField());
  const std::string code = textOf(verifyCodeTextField());
  const std::string password = textOf(passwordTextField());
  if (stringIsBlankString(name)) return "请输入用户名。";
  if (platform::utf16Length(code) != kCodeLimit || stringIsBlankString(code)) return "验证码错误，请重新输入。";
  if (platform::utf16Length(password) != kPasswordLimit || stringIsBlankString(password)) {
    return "密码不合规范，请输入6位数字新密码。";
  }
  // Equality is enough for the repeated password: the first one has already passed the length and
  // blank tests.
  if (textOf(passwordTextField2()) != password) return "两次输入的密码不一致，请重新输入。";
  return {};
}

// Closes the keyboard, then checks the form; a request goes out only when checkAllUserMessage
// returns an empty text.
void ForgetPwdController::confirmButtonAction() {
  resiginAllTextField();
  const std::string problem = checkAllUserMessage();
  if (!problem.empty()) {
    TaviProgressHUD::showInfoWithStatus(problem);
    return;
  }
  // A repeated confirm replaces the earlier request, so two password changes are not awaited at
  // once.
  if (forgetPwdApi_) forgetPwdApi_->cancel();
  forgetPwdApi_ = std::make_shared<KDMForgetPwdAPI>(textOf(phoneTextField()), textOf(passwordTextField()),
                                                    textOf(verifyCodeTextField()));
  TaviProgressHUD::showWithStatus("正在请求", *this);
  forgetPwdApi_->setSuccessBlock(
      platform::weakBind(this, [](ForgetPwdController& page, const std::shared_ptr<KDMNetworkResponseBase>& r) {
        auto reply = std::dynamic_pointer_cast<KDMForgetPwdResponse>(r);
        // A reply of an unexpected type leaves reply null and is treated like a refusal, with the
        // general server message.
        if (reply && reply->responseType() == 0) {
          page.countdown_->start();
          TaviProgressHUD::showInfoWithStatus("密码修改成功");
          dismissAsPushAndPopAnimation(page);
          return;
        }
        TaviProgressHUD::showInfoWithStatus(messageOr(reply ? reply->getMesaage() : std::nullopt, kServerFailure));
        page.countdown_->makeNormal();
      }));
  // The form stays filled in after a network failure, so the dealer can confirm again without
  // retyping.
  forgetPwdApi_->setFailBlock(platform::weakBind(this, [](ForgetPwdController& page, const auto&) {
    TaviProgressHUD::showInfoWithStatus(kNetworkFailure);
    page.countdown_->makeNormal();
  }));
  forgetPwdApi_->startInEngine(KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net));
}

}  // namespace app
