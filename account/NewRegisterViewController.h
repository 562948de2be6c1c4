// The sign-up page: name, mobile number confirmed by an SMS code, password, the city to buy cars
// in and an optional recommender code; after the server registers the dealer, the login page's
// sign-in runs with the mobile number and the password.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "account/AccountFormPage.h"
#include "account/KDMCreateNewUserAPI.h"
#include "account/KDMGetBoughtCarCityListAPI.h"
#include "account/KDMGetCaptchaCodeAPI.h"
#include "account/SelectBoughtCityModel.h"
#include "account/VerifyCodeCountdown.h"
#include "login/LoginViewController.h"
#include "platform/ui/Label.h"

namespace app {

class NewRegisterViewController : public AccountFormPage, public RegistrationLoginHandoff {
 public:
  // Typing limits in UTF-16 units, compared with the length before the change.
  static constexpr std::size_t kNameLimit = 10, kPhoneLimit = 11, kCodeLimit = 6, kPasswordLimit = 6;
  // The agreement label's tappable part starts this far from its left edge.
  static constexpr double kAgreementTapStart = 110;

  std::string className() const override { return "NewRegisterViewController"; }
  void setLoginBlock(LoginBlock block) override { loginBlock_ = std::move(block); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void clickVerifyCodeButton();
  void clickSelectCityButton();
  void clickHidenCityView();
  void clickAgreebutton();
  void clickConfirmButton();
  // A tap on the agreement label at `x` points from its left edge.
  void agreementLabelTapped(double x);
  // The first failing check's text, or "" when the form may be sent.
  std::string checkAllUserMessage() const;
  void showSelectCityView(bool show);
  void getBoughtCarCityList();

  // Both tables: the form (one row) and the city list.
  int numberOfRowsInSection(platform::TableView& table, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 platform::IndexPath path) override;
  double heightForRowAtIndexPath(platform::TableView& table, platform::IndexPath path) override;
  void didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath path) override;
  void didHighlightRowAtIndexPath(platform::TableView& table, platform::IndexPath path) override;
  void didUnhighlightRowAtIndexPath(platform::TableView& table, platform::IndexPath path) override;
  bool shouldChangeCharactersInRange(platform::TextField& field, platform::TextRange range,
                                     const std::string& replacement) override;
  // The field being typed is scrolled above the keyboard, as the other forms move theirs as their
  // editing begins; the form can then scroll until 注册 comes above it too. When the editing ends
  // the form lies within its content again.
  void textFieldDidBeginEditing(platform::TextField& field) override;
  void textFieldDidEndEditing(platform::TextField& field) override;

  std::shared_ptr<platform::TextField> nameTextField() const { return name_.lock(); }
  std::shared_ptr<platform::TextField> phoneTextField() const { return phone_.lock(); }
  std::shared_ptr<platform::TextField> verifyCodeTextField() const { return code_.lock(); }
  std::shared_ptr<platform::TextField> passwordTextField() const { return password_.lock(); }
  std::shared_ptr<platform::TextField> citynameTextField() const { return city_.lock(); }
  std::shared_ptr<platform::TextField> recommenderCodeTextField() const { return recommender_.lock(); }
  std::shared_ptr<platform::Button> verifyCodeButton() const { return codeButton_.lock(); }
  std::shared_ptr<platform::Button> agreeButton() const { return agree_.lock(); }
  std::shared_ptr<platform::Button> confirmButton() const { return confirm_.lock(); }
  std::shared_ptr<platform::Label> agreementLabel() const { return agreementLabel_.lock(); }
  const std::shared_ptr<platform::View>& cityContentView() const { return cityContentView_; }
  const std::shared_ptr<platform::TableView>& cityTable() const { return cityTable_; }
  const std::vector<std::shared_ptr<SelectBoughtCityModel>>& cityDataArray() const { return cityDataArray_; }
  int selectRow() const { return selectRow_; }
  const std::shared_ptr<VerifyCodeCountdown>& countdown() const { return countdown_; }

 protected:
  std::string pageTitle() const override { return "注册"; }
  void buildForm(AccountFormBuilder& form) override;

 private:
  void registerNewUser();
  void beginLoginWithUsername(const std::string& name, const std::string& password);
  void buildCityChooser();

  LoginBlock loginBlock_;
  std::vector<std::shared_ptr<SelectBoughtCityModel>> cityDataArray_;
  int selectRow_ = -1;
  std::shared_ptr<KDMGetBoughtCarCityListAPI> cityApi_;
  std::shared_ptr<KDMGetCaptchaCodeAPI> captchaApi_;
  std::shared_ptr<KDMCreateNewUserAPI> registerApi_;
  std::shared_ptr<VerifyCodeCountdown> countdown_;
  std::weak_ptr<platform::TextField> name_, phone_, code_, password_, city_, recommender_;
  std::weak_ptr<platform::Button> codeButton_, selectCity_, agree_, confirm_;
  std::weak_ptr<platform::Label> agreementLabel_;
  std::shared_ptr<platform::View> cityContentView_;
  std::shared_ptr<platform::TableView> cityTable_;
  std::shared_ptr<platform::View> headView_;
};

}  // namespace app
