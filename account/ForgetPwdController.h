// The find-password page: the dealer names the account, asks for an SMS code sent to that
// account's mobile number, and sets a new six-character password with it.
#pragma once

#include <memory>
#include <string>

#include "account/AccountFormPage.h"
#include "account/KDMForgetPwdAPI.h"
#include "account/KDMVerificationCodeAPI.h"
#include "account/VerifyCodeCountdown.h"

namespace app {

class ForgetPwdController : public AccountFormPage {
 public:
  static constexpr std::size_t kUserNameLimit = 11, kCodeLimit = 6, kPasswordLimit = 6;

  std::string className() const override { return "ForgetPwdController"; }
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void verifyCodeButtonAction();
  void confirmButtonAction();
  void textFieldDidChange();
  // The first failing check's text, or "" when the form may be sent.
  std::string checkAllUserMessage() const;
  // "验证码已成功发送到您138****8000的手机上。", unmasked when the number is too short to mask.
  static std::string sentToText(const std::optional<std::string>& mobile);

  std::shared_ptr<platform::TextField> phoneTextField() const { return phone_.lock(); }
  std::shared_ptr<platform::TextField> verifyCodeTextField() const { return code_.lock(); }
  std::shared_ptr<platform::TextField> passwordTextField() const { return password_.lock(); }
  std::shared_ptr<platform::TextField> passwordTextField2() const { return password2_.lock(); }
  std::shared_ptr<platform::Button> verifyCodeButton() const { return codeButton_.lock(); }
  std::shared_ptr<platform::Button> confirmButton() const { return confirm_.lock(); }
  const std::shared_ptr<VerifyCodeCountdown>& countdown() const { return countdown_; }

 protected:
  std::string pageTitle() const override { return "找回密码"; }
  void buildForm(AccountFormBuilder& form) override;

 private:
  std::shared_ptr<KDMVerificationCodeAPI> getVerCodeApi_;
  std::shared_ptr<KDMForgetPwdAPI> forgetPwdApi_;
  std::shared_ptr<VerifyCodeCountdown> countdown_;
  std::weak_ptr<platform::TextField> phone_, code_, password_, password2_;
  std::weak_ptr<platform::Button> codeButton_, confirm_;
};

}  // namespace app
