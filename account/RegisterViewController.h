// The earlier registration page, against the CRM host: name, ID number, mobile number, a
// six-digit password and an SMS code, with the buyer user agreement. A registration hands the
// window to the registration-success page. Its code countdown is shared by the whole process.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "account/AccountFormPage.h"
#include "account/KDMRegisterAPI.h"
#include "account/KDMRegisterVerifyCodeAPI.h"
#include "account/VerifyCodeCountdown.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Label.h"

namespace app {

class RegisterViewController : public AccountFormPage {
 public:
  static constexpr std::size_t kNameLimit = 8;
  static constexpr double kAgreementTapStart = 110;

  std::string className() const override { return "RegisterViewController"; }
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void clickVerifyCodeButton();
  void clickConfirmButton();
  void clickAgreebutton();
  void agreementLabelTapped(double x);
  // The app became active: the countdown is recomputed from the shared deadline.
  void becomeActive();
  // From name to ID number, phone, password and code; the code field resigns.
  bool textFieldShouldReturn(platform::TextField& field) override;
  // The first failing check's text, or "" when the form may be sent.
  std::string checkAllUserMessage() const;

  std::shared_ptr<platform::TextField> nameTextField() const { return name_.lock(); }
  std::shared_ptr<platform::TextField> identityTextField() const { return identity_.lock(); }
  std::shared_ptr<platform::TextField> phoneTextField() const { return phone_.lock(); }
  std::shared_ptr<platform::TextField> passwordTextField() const { return password_.lock(); }
  std::shared_ptr<platform::TextField> verifyCodeTextField() const { return code_.lock(); }
  std::shared_ptr<platform::Button> verifyCodeButton() const { return codeButton_.lock(); }
  std::shared_ptr<platform::Button> agreeButton() const { return agree_.lock(); }
  std::shared_ptr<platform::Button> confirmButton() const { return confirm_.lock(); }
  const std::shared_ptr<VerifyCodeCountdown>& countdown() const { return countdown_; }
  const std::optional<std::string>& encryptedVerifyCode() const { return encryptedVerifyCode_; }

 protected:
  std::string pageTitle() const override { return "新用户注册"; }
  void buildForm(AccountFormBuilder& form) override;

 private:
  std::shared_ptr<KDMRegisterVerifyCodeAPI> verifyCodeAPI_;
  std::shared_ptr<KDMRegisterAPI> registerAPI_;
  std::shared_ptr<VerifyCodeCountdown> countdown_;
  std::optional<std::string> encryptedVerifyCode_;
  platform::Subscription becameActive_;
  std::weak_ptr<platform::TextField> name_, identity_, phone_, password_, code_;
  std::weak_ptr<platform::Button> codeButton_, agree_, confirm_;
  std::weak_ptr<platform::Label> agreementLabel_;
};

}  // namespace app
