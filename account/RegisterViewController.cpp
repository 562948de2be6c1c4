/*
 * Runs a registration form in two network steps against the CRM engine. The first asks for an SMS
 * code for the typed phone number and stores the encrypted code from the reply; the second sends
 * that stored value along with the form's fields. The form's checks run before the second request,
 * and the first failing one is shown instead of sending. A countdown tied to the code button
 * starts after a successful code request, and runs only while the page is showing. Controls are
 * held weakly, so the handlers look them up again at each use.
 */
#include "account/RegisterViewController.h"

#include "KdmConfig.h"
#include "account/RegisterSuccessViewController.h"
#include "core/Application.h"
#include "core/KDMWebViewController.h"
#include "core/net/KDMNetworkEngines.h"
#include "core/net/ServerAuthority.h"
#include "core/util/FreeText.h"
#include "core/util/Function.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Gesture.h"
#include "ui/TaviProgressHUD.h"

namespace app {

namespace {

std::shared_ptr<KDMNetworkAPIEngine> crmEngine() { return KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Crm); }

}  // namespace

void RegisterViewController::buildForm(AccountFormBuilder& form) {
  auto name = form.field("请输入真实姓名");
  auto identity = form.field("请输入身份证号");
  auto phone = form.field("请输入手机号");
  auto password = form.field("请输入6位数字密码", true);
  std::shared_ptr<platform::Button> codeButton;
  auto code = form.codeField("请输入验证码", codeButton);
  std::shared_ptr<platform::Label> label;
  auto agree = form.agreement("我已阅读并同意《多凡特买家用户使用协议》", label);
  auto confirm = form.confirmButton("注册", 4, "button_orange", "button_orange_pressed");
  name_ = name;
  identity_ = identity;
  phone_ = phone;
  password_ = password;
  code_ = code;
  codeButton_ = codeButton;
  agree_ = agree;
  agreementLabel_ = label;
  confirm_ = confirm;
  setFields({name, identity, phone, password, code}, {name, identity, phone, password, code});
  // The countdown gets the same button that clickVerifyCodeButton disables. It is created here,
  // and viewWillAppear uses it without a null check, so the form must be built before the page
  // appears.
  countdown_ = VerifyCodeCountdown::make(VerifyCodeCountdown::Rules::ProcessDeadline, codeButton);
}

void RegisterViewController::viewDidLoad() {
  AccountFormPage::viewDidLoad();
  onControl(verifyCodeButton(), platform::ControlEventTouchUpInside, &RegisterViewController::clickVerifyCodeButton);
  onControl(agreeButton(), platform::ControlEventTouchUpInside, &RegisterViewController::clickAgreebutton);
  onControl(confirmButton(), platform::ControlEventTouchUpInside, &RegisterViewController::clickConfirmButton);
  if (auto label = agreementLabel_.lock()) {
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    tap->addTarget(this, platform::weakBind(this, [](RegisterViewController& page, platform::GestureRecognizer& g) {
                     // The x is measured in the label's own coordinates, which is what
                     // agreementLabelTapped compares with its limit.
                     if (auto view = g.view()) page.agreementLabelTapped(g.locationInView(view.get()).x);
                   }));
    label->addGestureRecognizer(tap);
  }
}

void RegisterViewController::viewWillAppear(bool animated) {
  AccountFormPage::viewWillAppear(animated);
  // Pairs with the stop in viewWillDisappear, so a page that comes back picks up the countdown
  // again.
  countdown_->resume();
  becameActive_ = platform::NotificationCenter::defaultCenter().addObserver(
      kApplicationDidBecomeActiveNotification, nullptr,
      platform::weakBind(this, [](RegisterViewController& page, const platform::Notification&) { page.becomeActive(); }));
}

void RegisterViewController::viewWillDisappear(bool animated) {
  AccountFormPage::viewWillDisappear(animated);
  countdown_->stop();
  // Dropping the subscription ends the became-active calls while the page is away; viewWillAppear
  // subscribes anew.
  becameActive_ = {};
}

void RegisterViewController::becomeActive() { countdown_->resume(); }

bool RegisterViewController::textFieldShouldReturn(platform::TextField& field) {
  // The code field is the last one, so Return closes the keyboard there; the other fields take the
  // base class's handling.
  if (&field == verifyCodeTextField().get()) {
    field.resignFirstResponder();
    return true;
  }
  return AccountFormPage::textFieldShouldReturn(field);
}

void RegisterViewController::clickAgreebutton() {
  if (auto agree = agreeButton()) agree->setSelected(!agree->isSelected());
}

void RegisterViewController::agreementLabelTapped(double x) {
  // Only the part of the label right of 110 points acts as the link: a tap at 110 does nothing,
  // one at 111 opens the agreement.
  if (x <= kAgreementTapStart) return;
  openURL(*this, hostFor(kdm_config::kMainApiHost) + "HtmlPage/Protocol.html");
}

void RegisterViewController::clickVerifyCodeButton() {
  const std::string phone = textOf(phoneTextField());
  if (!Function::predicateTel(phone)) {
    TaviProgressHUD::showInfoWithStatus("手机号码输入有误，请输入11位有效手机号码。");
    return;
  }
  if (verifyCodeAPI_) verifyCodeAPI_->cancel();
  verifyCodeAPI_ = std::make_shared<KDMRegisterVerifyCodeAPI>(phone);
  // Disabled before the request starts, so a second tap cannot send another one meanwhile. Failure
  // enables it again; success leaves that to the countdown.
  if (auto button = verifyCodeButton()) button->setEnabled(false);
  // Shared by both ways to fail: a request that fails outright, and a reply that arrives but is of
  // another type or has a non-zero result.
  auto failed = platform::weakBind(this, [](RegisterViewController& page) {
    TaviProgressHUD::showErrorWithStatus("获取验证码失败");
    if (auto button = page.verifyCodeButton()) button->setEnabled(true);
  });
  verifyCodeAPI_->setSuccessBlock(
      platform::weakBind(this, [failed](RegisterViewController& page, const std::shared_ptr<KDMNetworkResponseBase>& r) {
        auto reply = std::dynamic_pointer_cast<KDMRegisterVerifyCodeResponse>(r);
        if (!reply || reply->phpResult() != 0) {
          failed();
          return;
        }
        TaviProgressHUD::showInfoWithStatus("验证码已发送到您的手机上");
        // Kept for clickConfirmButton. A later request that fails leaves the earlier value in
        // place.
        page.encryptedVerifyCode_ = reply->encryptedVerifyCode();
        page.countdown_->start();
      }));
  verifyCodeAPI_->setFailBlock([failed](const auto&) { failed(); });
  verifyCodeAPI_->startInEngine(crmEngine());
}

std::string RegisterViewController::checkAllUserMessage() const {
  // Blank fields are reported before anything else, so the later checks work on filled-in text.
  for (auto field : {nameTextField(), identityTextField(), phoneTextField(), passwordTextField(), verifyCodeTextField()}) {
    if (stringIsBlankString(textOf(field))) return "请输入完整信息";
  }
  auto agree = agreeButton();
  if (!agree || !agree->isSelected()) return "您未同意《多凡特买家用户使用协议》";
  if (!Function::predicateTel(textOf(phoneTextField()))) return "手机号码输入有误，请输入11位有效手机号码。";
  // Counts UTF-16 units: eight common Chinese characters pass and nine fail, while a character
  // outside the basic plane counts as two.
  if (platform::utf16Length(textOf(nameTextField())) > kNameLimit) return "姓名最多输入8个字。";
  if (FreeText::hasHiddenCharacters(textOf(nameTextField()), false)) return "姓名含有无法显示的字符，请重新输入。";
  return {};
}

void RegisterViewController::clickConfirmButton() {
  const std::string problem = checkAllUserMessage();
  if (!problem.empty()) {
    TaviProgressHUD::showInfoWithStatus(problem);
    return;
  }
  if (registerAPI_) registerAPI_->cancel();
  registerAPI_ = std::make_shared<KDMRegisterAPI>(textOf(nameTextField()), textOf(identityTextField()),
                                                  textOf(passwordTextField()), textOf(phoneTextField()),
                                                  textOf(verifyCodeTextField()), encryptedVerifyCode_);
  registerAPI_->setSuccessBlock(
      platform::weakBind(this, [](RegisterViewController& page, const std::shared_ptr<KDMNetworkResponseBase>& r) {
        auto reply = std::dynamic_pointer_cast<KDMRegisterResponse>(r);
        // A missing or unexpected reply becomes type 0 and ends in the general failure message,
        // like any type other than 1 and 2.
        const int64_t type = reply ? reply->responseType() : 0;
        if (type == 1) {
          page.resiginAllTextField();
          RegisterSuccessViewController::show();
        } else if (type == 2) {
          TaviProgressHUD::showInfoWithStatus("手机号已经存在!");
        } else {
          TaviProgressHUD::showInfoWithStatus("注册失败，请重试!");
        }
      }));
  registerAPI_->setFailBlock([](const auto&) { TaviProgressHUD::showInfoWithStatus("注册失败，请重试!"); });
  registerAPI_->startInEngine(crmEngine());
}

}  // namespace app
