// The page on which a dealer signs in: both fields must be filled, the sign-in runs through the
// user manager under "登录中...", and a successful one runs the root navigator's action.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/BaseViewController.h"
#include "platform/foundation/Observable.h"
#include "platform/ui/Control.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextInput.h"

namespace app {

// The sign-up page takes the login page's sign-in, so a dealer who has just registered is signed
// in by the login page that opened it, under that page's overlay texts.
class RegistrationLoginHandoff {
 public:
  using LoginBlock = std::function<void(const std::string& name, const std::string& password)>;
  virtual ~RegistrationLoginHandoff() = default;
  virtual void setLoginBlock(LoginBlock block) = 0;
};

class LoginViewController : public BaseViewController,
                            public platform::TextFieldDelegate,
                            public platform::TableViewDataSource,
                            public platform::TableViewDelegate {
 public:
  static constexpr double kNoticeDelay = 0.2;

  std::string className() const override { return "LoginViewController"; }

  void setSuccessHandler(std::function<void()> handler) { successHandler_ = std::move(handler); }
  void setShowNoticeStr(std::optional<std::string> notice) { showNoticeStr_ = std::move(notice); }
  const std::optional<std::string>& showNoticeStr() const { return showNoticeStr_; }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  bool prefersStatusBarHidden() const override;

  void clickLoginButton();
  void startLoginWithUserName(const std::string& name, const std::string& password);
  // The same, its loading overlay shown for `shownFor` (the sign-up page in front that asked for it).
  void startLoginWithUserName(const std::string& name, const std::string& password, platform::ViewController& shownFor);
  void clickRegisterButton();
  void clickFindPasswordButton();
  void clickCallButton();
  void clickPasswordToggleButton();
  bool textFieldShouldReturn(platform::TextField& field) override;

  // The form is the one row of the page's table, below an empty header; a drag of the table ends
  // editing in both fields.
  int numberOfRowsInSection(platform::TableView& table, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 platform::IndexPath path) override;
  std::shared_ptr<platform::View> viewForHeaderInSection(platform::TableView& table, int section) override;
  double heightForHeaderInSection(platform::TableView& table, int section) override;
  double heightForRowAtIndexPath(platform::TableView& table, platform::IndexPath path) override;
  void scrollViewWillBeginDragging(platform::ScrollView& scrollView) override;
  void mainPageChanged();

  // The form's distance from the top: 60 on a 480-point screen, else a share of the height.
  static double headerHeight(double screenHeight);

  std::shared_ptr<platform::TextField> userNameTextField() const { return userName_.lock(); }
  std::shared_ptr<platform::TextField> passwordTextField() const { return password_.lock(); }
  std::shared_ptr<platform::Button> loginButton() const { return login_.lock(); }
  std::shared_ptr<platform::Button> registerButton() const { return register_.lock(); }
  std::shared_ptr<platform::Button> forgetButton() const { return forget_.lock(); }
  std::shared_ptr<platform::Button> customServerButton() const { return customServer_.lock(); }
  std::shared_ptr<platform::Button> passwordToggleButton() const { return toggle_.lock(); }
  const std::shared_ptr<platform::TableViewCell>& cell() const { return cell_; }
  std::shared_ptr<platform::TableView> tableView() const { return table_.lock(); }

 private:
  void openPage(const std::shared_ptr<platform::ViewController>& page);

  std::function<void()> successHandler_;
  std::optional<std::string> showNoticeStr_;
  std::shared_ptr<platform::TableViewCell> cell_;
  std::weak_ptr<platform::TableView> table_;
  std::weak_ptr<platform::TextField> userName_, password_;
  std::weak_ptr<platform::Button> login_, register_, forget_, customServer_, toggle_;
  platform::Subscription pageTypeChanged_;
};

}  // namespace app
