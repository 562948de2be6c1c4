// The change-password page of the signed-in dealer; after the server accepts the change the
// dealer is signed out and lands on the login page with "密码修改成功".
#pragma once

#include <memory>
#include <string>

#include "account/AccountFormPage.h"
#include "account/KDMChangePwdAPI.h"

namespace app {

class ChangePwdController : public AccountFormPage {
 public:
  static constexpr std::size_t kPasswordLimit = 6;

  std::string className() const override { return "ChangePwdController"; }
  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;

  void confirmButtonAction();
  void textFieldDidChange();
  // The first failing check's text, or "" when the form may be sent.
  std::string checkAllUserMessage() const;

  std::shared_ptr<platform::TextField> oldPwdField() const { return oldPwd_.lock(); }
  std::shared_ptr<platform::TextField> currentPwdField() const { return current_.lock(); }
  std::shared_ptr<platform::TextField> currentPwdField2() const { return current2_.lock(); }
  std::shared_ptr<platform::Button> confirmButton() const { return confirm_.lock(); }
  const std::shared_ptr<KDMChangePwdAPI>& changePwdApi() const { return changePwdApi_; }

 protected:
  std::string pageTitle() const override { return "修改密码"; }
  void buildForm(AccountFormBuilder& form) override;

 private:
  void changePwd(const std::string& oldPwd, const std::string& newPwd);

  std::shared_ptr<KDMChangePwdAPI> changePwdApi_;
  std::weak_ptr<platform::TextField> oldPwd_, current_, current2_;
  std::weak_ptr<platform::Button> confirm_;
};

}  // namespace app
