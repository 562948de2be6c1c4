#include "account/ChangePwdController.h"

#include "core/RootNavigation.h"
#include "core/net/KDMNetworkEngines.h"
#include "core/session/UserManager.h"
#include "platform/foundation/Text.h"
#include "ui/TaviProgressHUD.h"

namespace app {

namespace {

bool isPassword(const std::string& text) {
  return platform::utf16Length(text) == ChangePwdController::kPasswordLimit && !AccountFormPage::stringIsBlankString(text);
}

}  // namespace

void ChangePwdController::buildForm(AccountFormBuilder& form) {
  auto oldPwd = form.field("请输入当前密码", true, true);
  auto current = form.field("请输入6位数字新密码", true, true);
  auto current2 = form.field("请再次输入新密码", true, true);
  auto confirm = form.confirmButton("确定", 4);
  oldPwd_ = oldPwd;
  current_ = current;
  current2_ = current2;
  confirm_ = confirm;
  setFields({oldPwd, current, current2}, {oldPwd, current, current2});
}

void ChangePwdController::viewDidLoad() {
  AccountFormPage::viewDidLoad();
  onControl(confirmButton(), platform::ControlEventTouchUpInside, &ChangePwdController::confirmButtonAction);
  for (auto field : {oldPwdField(), currentPwdField(), currentPwdField2()}) {
    onControl(field, platform::ControlEventEditingChanged, &ChangePwdController::textFieldDidChange);
  }
}

void ChangePwdController::viewWillDisappear(bool animated) {
  AccountFormPage::viewWillDisappear(animated);
  resiginAllTextField();
  // A change on its way is not called off: the password may be changed at the server already, and
  // its outcome is told wherever the dealer is when it comes.
}

void ChangePwdController::textFieldDidChange() {
  cutTo(currentPwdField(), kPasswordLimit);
  cutTo(currentPwdField2(), kPasswordLimit);
}

std::string ChangePwdController::checkAllUserMessage() const {
  const std::string oldPwd = textOf(oldPwdField());
  const std::string fresh = textOf(currentPwdField());
  const std::string fresh2 = textOf(currentPwdField2());
  auto user = UserManager::sharedInstance().currentUser();
  if (stringIsBlankString(oldPwd)) return "请输入原始密码。";
  if (!user || !user->password || oldPwd != *user->password) return "亲，原始密码不对哦！";
  if (!isPassword(fresh)) return "密码不合规范，请输入6位数字新密码。";
  if (!isPassword(fresh2)) return "密码不合规范，请输入6位数字确认密码。";
  if (fresh2 != fresh) return "两次输入的密码不一致，请重新输入。";
  if (fresh == oldPwd) return "和原始密码相同，请使用新的密码。";
  return {};
}

void ChangePwdController::confirmButtonAction() {
  resiginAllTextField();
  const std::string problem = checkAllUserMessage();
  if (!problem.empty()) {
    TaviProgressHUD::showInfoWithStatus(problem);
    return;
  }
  changePwd(textOf(oldPwdField()), textOf(currentPwdField()));
}

void ChangePwdController::changePwd(const std::string& oldPwd, const std::string& newPwd) {
  if (changePwdApi_) changePwdApi_->cancel();
  auto user = UserManager::sharedInstance().currentUser();
  changePwdApi_ = std::make_shared<KDMChangePwdAPI>(oldPwd, newPwd, user ? user->sessionId : std::nullopt);
  TaviProgressHUD::showWithStatus("正在修改", *this);
  // The reply ends on the login page whatever became of this page, so it does not refer to it.
  changePwdApi_->setSuccessBlock([](const std::shared_ptr<KDMNetworkResponseBase>& r) {
    auto reply = std::dynamic_pointer_cast<KDMChangePwdResponse>(r);
    if (reply && reply->responseType() == 0) {
      TaviProgressHUD::dismiss();
      UserManager::sharedInstance().logoutCurrentSellerWithCompletion([] { showLoginViewController("密码修改成功"); });
      return;
    }
    // A refusal without a message of its own still says what went wrong, as the forgotten
    // password page does.
    const std::optional<std::string> message = reply ? reply->getMesaage() : std::nullopt;
    TaviProgressHUD::showInfoWithStatus(
        platform::format("密码修改失败,%@", message && !message->empty() ? *message : std::string("服务器返回异常")));
  });
  changePwdApi_->setFailBlock([](const auto&) { TaviProgressHUD::showInfoWithStatus("网络不给力"); });
  changePwdApi_->startInEngine(KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net));
}

}  // namespace app
