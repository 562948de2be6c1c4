/*
 * Runs the sign-up form: builds its fields, sends a verification code, lets the user pick a city
 * from a panel laid over the window, checks the input and registers. viewDidLoad ties the controls
 * made by buildForm to the click methods, so the form has to be built by then. The city list and
 * the chosen row are shared state: the chooser fills them, checkAllUserMessage proves the row
 * valid, and registerNewUser then indexes the list without a test of its own. A successful
 * registration hands the phone number and password to loginBlock_. Leaving the page cancels the
 * code, city and registration requests and stops the countdown.
 */
#include "account/NewRegisterViewController.h"

#include <algorithm>

#include "KdmConfig.h"
#include "core/KDMWebViewController.h"
#include "core/net/KDMNetworkEngines.h"
#include "core/net/ServerAuthority.h"
#include "core/util/Function.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/Window.h"
#include "ui/NoInfoView.h"
#include "ui/TaviProgressHUD.h"
#include "core/util/FreeText.h"
#include "core/util/Palette.h"

namespace app {

namespace {

// Shown when a request fails, and also when a code or city reply comes back without anything
// usable in it.
constexpr char kRegisterNetworkFailure[] = "网络不给力";
// The city cells are reused, so their label is found again by this tag instead of through a kept
// pointer.
constexpr int kCityLabelTag = 1001;
const platform::Color kCityGrey = palette::plainText();
const platform::Color kCityOrange = platform::Color::rgb(251, 132, 0);

std::shared_ptr<KDMNetworkAPIEngine> mainEngine() {
  return KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net);
}

}  // namespace

// Makes the controls in locals first and stores them in the members at the end. The selectCity_
// member is weak, so after this method the button lives on through the row that took it as a
// subview.
void NewRegisterViewController::buildForm(AccountFormBuilder& form) {
  auto name = form.field("请输入真实姓名");
  auto phone = form.field("请输入手机号");
  std::shared_ptr<platform::Button> codeButton;
  auto code = form.codeField("请输入验证码", codeButton);
  auto password = form.field("请输入6位数字密码", true);
  auto city = form.field("请选择您想购车的城市");
  // The city is only ever chosen from the list: a clear button over the field opens it.
  auto selectCity = platform::Button::make();
  // The frame is copied from the city field, so the button has to go into the field's own
  // superview, where the same coordinates mean the same place.
  selectCity->setFrame(city->frame());
  if (auto row = city->superview()) row->addSubview(selectCity);
  auto recommender = form.field("请输入推荐人编码（选填）");
  std::shared_ptr<platform::Label> label;
  auto agree = form.agreement("我已阅读并同意《多凡特买家用户使用协议》", label);
  auto confirm = form.confirmButton("注册", 4);
  name_ = name;
  phone_ = phone;
  code_ = code;
  password_ = password;
  city_ = city;
  recommender_ = recommender;
  codeButton_ = codeButton;
  selectCity_ = selectCity;
  agree_ = agree;
  agreementLabel_ = label;
  confirm_ = confirm;
  setFields({name, phone, code, password, city, recommender}, {name, phone, code, password});
  // Has to come after codeField, which fills codeButton through its reference argument.
  countdown_ = VerifyCodeCountdown::make(VerifyCodeCountdown::Rules::ResendTicks, codeButton);
}

// Builds the city panel once, without showing it; showSelectCityView puts it over the window and
// takes it away again.
void NewRegisterViewController::buildCityChooser() {
  const auto screen = platform::environment().screen();
  const platform::Rect full{{0, 0}, {screen.width, screen.height}};
  cityContentView_ = platform::makeView<platform::View>(full);
  cityContentView_->setBackgroundColor(platform::Color::black().withAlpha(0.4));
  // A button over the whole panel closes it. It is added before the table, so the table lies above
  // it and a tap on a city does not count as a tap outside.
  auto hide = platform::Button::make();
  hide->setFrame(full);
  cityContentView_->addSubview(hide);
  onControl(hide, platform::ControlEventTouchUpInside, &NewRegisterViewController::clickHidenCityView);
  // Thirty points stay free at each side and at least a hundred below. A screen 568 high gives a
  // table of 368; one 667 high would give 467 and is held to 450.
  cityTable_ = platform::makeView<platform::TableView>(
      platform::Rect{{30, 100}, {screen.width - 60, std::min(screen.height - 200, 450.0)}});
  cityTable_->setBackgroundColor(platform::Color::white());
  cityTable_->layer().setCornerRadius(2);
  cityTable_->setClipsToBounds(true);
  headView_ = platform::makeView<platform::Label>(platform::Rect{{0, 0}, {screen.width - 60, 44}});
  auto head = std::static_pointer_cast<platform::Label>(headView_);
  head->setText("请选择您想购车的城市");
  head->setTextAlignment(platform::TextAlignment::Center);
  head->setBackgroundColor(palette::pageGrey());
  cityTable_->setTableHeaderView(headView_);
  cityTable_->setTableFooterView(platform::makeView<platform::View>());
  // The factory gives a cell its fixed parts; cellForRowAtIndexPath sets the text and colour each
  // time. The label is 50 high to match heightForRowAtIndexPath.
  cityTable_->registerFactory("cityCell", [] {
    auto cell = std::make_shared<platform::TableViewCell>(platform::TableViewCellStyle::Default, "cityCell");
    cell->setBackgroundColor(platform::Color::white());
    auto label = platform::makeView<platform::Label>(platform::Rect{{15, 0}, {200, 50}});
    label->setTag(kCityLabelTag);
    label->setFont(platform::Font::system(16));
    label->setTextColor(kCityGrey);
    cell->contentView()->addSubview(label);
    return cell;
  });
  // shared_from_this needs the page to be owned by a shared_ptr already, so this method must not
  // be called from the constructor.
  cityTable_->setDataSource(std::dynamic_pointer_cast<platform::TableViewDataSource>(shared_from_this()));
  cityTable_->setDelegate(std::dynamic_pointer_cast<platform::TableViewDelegate>(shared_from_this()));
  cityContentView_->addSubview(cityTable_);
}

void NewRegisterViewController::viewDidLoad() {
  AccountFormPage::viewDidLoad();
  buildCityChooser();
  onControl(verifyCodeButton(), platform::ControlEventTouchUpInside, &NewRegisterViewController::clickVerifyCodeButton);
  onControl(selectCity_.lock(), platform::ControlEventTouchUpInside, &NewRegisterViewController::clickSelectCityButton);
  onControl(agreeButton(), platform::ControlEventTouchUpInside, &NewRegisterViewController::clickAgreebutton);
  onControl(confirmButton(), platform::ControlEventTouchUpInside, &NewRegisterViewController::clickConfirmButton);
  // The tap is measured in the label's own coordinates, because agreementLabelTapped compares x
  // with a position inside the label's text.
  if (auto label = agreementLabel()) {
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    tap->addTarget(this, platform::weakBind(this, [](NewRegisterViewController& page, platform::GestureRecognizer& g) {
                     if (auto view = g.view()) page.agreementLabelTapped(g.locationInView(view.get()).x);
                   }));
    label->addGestureRecognizer(tap);
  }
}

void NewRegisterViewController::viewWillAppear(bool animated) {
  AccountFormPage::viewWillAppear(animated);
  // A page opened over this one stopped the code button's count; it goes on from the sending.
  countdown_->resume();
}

// Besides cancelling the requests, this ends editing. viewWillAppear resumes the countdown, while
// a cancelled request is not sent again by itself.
void NewRegisterViewController::viewWillDisappear(bool animated) {
  AccountFormPage::viewWillDisappear(animated);
  countdown_->stop();
  resiginAllTextField();
  // The three members have different pointer types, so the list names their common base. A request
  // that was never made is null and is skipped.
  for (auto api : std::initializer_list<std::shared_ptr<KDMNetworkAPIBase>>{cityApi_, captchaApi_, registerApi_}) {
    if (api) api->cancel();
  }
  // Nothing will end the loading now.
  TaviProgressHUD::dismiss(*this);
}

// Limits typing by field. The length before the change is what counts, in UTF-16 units;
// checkAllUserMessage measures name, code and password again before registering.
bool NewRegisterViewController::shouldChangeCharactersInRange(platform::TextField& field, platform::TextRange,
                                                              const std::string& replacement) {
  // An empty replacement is a deletion and has to pass before the limits, or a full field could
  // not be shortened.
  if (replacement.empty()) return true;
  std::size_t limit = 0;
  if (&field == nameTextField().get()) limit = kNameLimit;
  if (&field == phoneTextField().get()) limit = kPhoneLimit;
  if (&field == verifyCodeTextField().get()) limit = kCodeLimit;
  if (&field == passwordTextField().get()) limit = kPasswordLimit;
  // Typed text is refused here, since the city must match a row of the list;
  // didSelectRowAtIndexPath sets the field instead.
  if (&field == citynameTextField().get()) return false;
  // A limit of 0 means none was set for the field, as with the recommender code.
  return limit == 0 || platform::utf16Length(field.text()) < limit;
}

// ---- the keyboard ----

void NewRegisterViewController::textFieldDidBeginEditing(platform::TextField& field) {
  // The sums below are done in window coordinates, so a form that is not in a window is left
  // alone.
  auto table = mainTable();
  auto window = table ? table->window() : nullptr;
  if (!window || !table->superview()) return;
  // The keyboard comes up (or is up) over the bottom of the window; the form may scroll that far
  // past its end.
  const platform::Rect frame = table->superview()->convertRectToView(table->frame(), nullptr);
  // With a window 667 high and a keyboard of 216, the keyboard's top is at 451. A form ending at
  // 667 then gets a bottom inset of 216; one ending at 400 gets 0.
  const double keyboardTop = window->bounds().maxY() - window->keyboardHeight();
  auto inset = table->contentInset();
  inset.bottom = std::max(0.0, frame.maxY() - keyboardTop);
  table->setContentInset(inset);
  // The field whole between the top of the form and the keyboard, with a little room around it.
  constexpr double kRoom = 8;
  const platform::Rect at = field.convertRectToView(field.bounds(), nullptr);
  const double top = frame.minY() + inset.top, bottom = std::min(frame.maxY(), keyboardTop);
  double by = 0;
  // Example with the visible bottom at 451 and the top at 64: a field from 456 to 500 gives 500 +
  // 8 - 451, so the form scrolls by 57. A field starting at 40 gives 40 - 8 - 64, which scrolls
  // back by 32. The second test comes last so that the upper edge wins when the field does not fit
  // whole.
  if (at.maxY() + kRoom > bottom) by = at.maxY() + kRoom - bottom;
  if (at.minY() - by - kRoom < top) by = at.minY() - kRoom - top;
  if (by == 0) return;
  // Read after the new inset is set, so that the limits can include the extra room at the end.
  const platform::Point lo = table->minimumContentOffset(), hi = table->maximumContentOffset();
  const platform::Point offset = table->contentOffset();
  table->setContentOffset({offset.x, std::clamp(offset.y + by, lo.y, hi.y)}, true);
}

void NewRegisterViewController::textFieldDidEndEditing(platform::TextField&) {
  // Another field taking over lifts the form again as its editing begins.
  auto table = mainTable();
  if (!table) return;
  auto inset = table->contentInset();
  // No room was added for the keyboard, so there is nothing to take back.
  if (inset.bottom == 0) return;
  inset.bottom = 0;
  table->setContentInset(inset);
  const platform::Point offset = table->contentOffset();
  // With the inset gone the form may stand past its end; it is moved back to the highest offset
  // still allowed. An offset within the limit stays as it is.
  const double highest = table->maximumContentOffset().y;
  if (offset.y > highest) table->setContentOffset({offset.x, highest}, true);
}

// ---- the verification code ----

void NewRegisterViewController::clickVerifyCodeButton() {
  // Both checks leave before the button is disabled, so a refused number needs no restoring of the
  // button.
  const std::string phone = textOf(phoneTextField());
  if (stringIsBlankString(phone)) {
    TaviProgressHUD::showInfoWithStatus("请输入11位有效手机号码。");
    return;
  }
  if (!Function::samplePredicateTel(phone)) {
    TaviProgressHUD::showInfoWithStatus("手机号码输入有误，请输入11位有效手机号码。");
    return;
  }
  // Disabled before the request goes out, so a second tap cannot ask for another code meanwhile.
  // Each outcome below then hands the button to the countdown, through start or makeNormal.
  if (auto button = verifyCodeButton()) button->setEnabled(false);
  if (captchaApi_) captchaApi_->cancel();
  captchaApi_ = std::make_shared<KDMGetCaptchaCodeAPI>("vcode", phone);
  captchaApi_->setSuccessBlock(
      platform::weakBind(this, [](NewRegisterViewController& page, const std::shared_ptr<KDMNetworkResponseBase>& r) {
        auto reply = std::dynamic_pointer_cast<KDMGetCaptchaCodeResponse>(r);
        const std::string msg = reply ? reply->msg().value_or("") : "";
        // Success is recognised by this exact wording of the server's message. A reply of another
        // type or without a message counts as an empty text and is shown as a network failure.
        if (msg == "发送成功") {
          page.countdown_->start();
        } else {
          page.countdown_->makeNormal();
        }
        TaviProgressHUD::showInfoWithStatus(msg.empty() ? kRegisterNetworkFailure : msg);
      }));
  captchaApi_->setFailBlock(platform::weakBind(this, [](NewRegisterViewController& page, const auto&) {
    TaviProgressHUD::showInfoWithStatus(kRegisterNetworkFailure);
    page.countdown_->makeNormal();
  }));
  captchaApi_->startInEngine(mainEngine());
}

// ---- the city chooser ----

void NewRegisterViewController::clickSelectCityButton() {
  // The keyboard goes first, so that it does not stay up over the panel.
  resiginAllTextField();
  showSelectCityView(true);
}

void NewRegisterViewController::clickHidenCityView() { showSelectCityView(false); }

void NewRegisterViewController::showSelectCityView(bool show) {
  if (!cityContentView_) return;
  if (show) {
    // Asked for before the panel is on screen; a reply that comes later reloads the table in
    // place.
    getBoughtCarCityList();
    cityContentView_->setFrame(platform::screenBounds());
    cityContentView_->setAlpha(0);
    // The panel is the page's own: it goes when the page goes, and back closes it first.
    if (!addViewOverWindow(cityContentView_, platform::weakBind(this, [](NewRegisterViewController& page) {
          page.showSelectCityView(false);
        })))
      return;
    platform::View::animate(0.3, [view = cityContentView_] { view->setAlpha(1); });
  } else {
    // The panel is removed in the completion, once it has faded out. The blocks hold the view
    // itself and not the page, so the fade can finish even if the page is gone.
    platform::View::animate(
        0.2, [view = cityContentView_] { view->setAlpha(0); },
        [view = cityContentView_](bool) { view->removeFromSuperview(); });
  }
}

void NewRegisterViewController::getBoughtCarCityList() {
  // A loaded list is kept and not fetched again, which also keeps selectRow_ pointing at the same
  // city.
  if (!cityDataArray_.empty()) {
    cityTable_->reloadData();
    return;
  }
  if (cityApi_) cityApi_->cancel();
  cityApi_ = std::make_shared<KDMGetBoughtCarCityListAPI>("city");
  // Takes away the retry view that an earlier failure may have left on the table.
  removeNoInfoView(*cityTable_);
  cityApi_->setSuccessBlock(
      platform::weakBind(this, [](NewRegisterViewController& page, const std::shared_ptr<KDMNetworkResponseBase>& r) {
        auto reply = std::dynamic_pointer_cast<KDMGetBoughtCarCityListResponse>(r);
        // An empty list is treated as a failure. The array stays empty, so the next opening of the
        // panel asks again.
        if (!reply || reply->cityList().empty()) {
          TaviProgressHUD::showInfoWithStatus(kRegisterNetworkFailure);
          return;
        }
        for (auto& city : reply->cityList()) page.cityDataArray_.push_back(city);
        page.cityTable_->reloadData();
      }));
  cityApi_->setFailBlock(platform::weakBind(this, [](NewRegisterViewController& page, const auto&) {
    TaviProgressHUD::showInfoWithStatus(kRegisterNetworkFailure);
    // The retry runs this same method, which removes the view and sends a new request.
    showNoInfoViewOfType(*page.cityTable_, 12, platform::weakBind(&page, [](NewRegisterViewController& self) {
                           self.getBoughtCarCityList();
                         }));
  }));
  cityApi_->startInEngine(mainEngine());
}

// The page serves two tables, the form and the city list; the table methods tell them apart by
// address and pass the form's calls to the base class.
int NewRegisterViewController::numberOfRowsInSection(platform::TableView& table, int section) {
  if (&table == cityTable_.get()) return static_cast<int>(cityDataArray_.size());
  return AccountFormPage::numberOfRowsInSection(table, section);
}

std::shared_ptr<platform::TableViewCell> NewRegisterViewController::cellForRowAtIndexPath(platform::TableView& table,
                                                                                        platform::IndexPath path) {
  if (&table != cityTable_.get()) return AccountFormPage::cellForRowAtIndexPath(table, path);
  auto cell = table.dequeueReusableCellWithIdentifier("cityCell", path);
  if (!cell) return std::make_shared<platform::TableViewCell>();
  if (auto label = std::dynamic_pointer_cast<platform::Label>(cell->viewWithTag(kCityLabelTag))) {
    const auto row = static_cast<std::size_t>(path.row);
    // A row beyond the list, or a city without a name, shows an empty text.
    label->setText(row < cityDataArray_.size() ? cityDataArray_[row]->CityName.value_or("") : "");
    // A reused cell may still be orange from a touch, so the colour is set back here.
    label->setTextColor(kCityGrey);
  }
  return cell;
}

double NewRegisterViewController::heightForRowAtIndexPath(platform::TableView& table, platform::IndexPath path) {
  if (&table == cityTable_.get()) return 50;
  return AccountFormPage::heightForRowAtIndexPath(table, path);
}

// Colours the touched city while the finger is down; didUnhighlightRowAtIndexPath turns it grey
// again. Rows of the form are left alone.
void NewRegisterViewController::didHighlightRowAtIndexPath(platform::TableView& table, platform::IndexPath path) {
  if (&table != cityTable_.get()) return;
  if (auto cell = table.cellForRowAtIndexPath(path)) {
    if (auto label = std::dynamic_pointer_cast<platform::Label>(cell->viewWithTag(kCityLabelTag))) label->setTextColor(kCityOrange);
  }
}

void NewRegisterViewController::didUnhighlightRowAtIndexPath(platform::TableView& table, platform::IndexPath path) {
  if (&table != cityTable_.get()) return;
  if (auto cell = table.cellForRowAtIndexPath(path)) {
    if (auto label = std::dynamic_pointer_cast<platform::Label>(cell->viewWithTag(kCityLabelTag))) label->setTextColor(kCityGrey);
  }
}

void NewRegisterViewController::didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath path) {
  if (&table != cityTable_.get()) return;
  const auto row = static_cast<std::size_t>(path.row);
  if (row >= cityDataArray_.size()) return;
  // The row is kept as well as the name because registration sends the CityId found under it. A
  // city without a name leaves the field empty, and checkAllUserMessage then refuses it.
  selectRow_ = path.row;
  table.reloadData();
  if (auto city = citynameTextField()) city->setText(cityDataArray_[row]->CityName.value_or(""));
  showSelectCityView(false);
}

// ---- agreement and registration ----

void NewRegisterViewController::clickAgreebutton() {
  if (auto agree = agreeButton()) agree->setSelected(!agree->isSelected());
}

void NewRegisterViewController::agreementLabelTapped(double x) {
  // Taps on the left part of the label, up to and including the limit, do nothing; those further
  // right open the agreement.
  if (x <= kAgreementTapStart) return;
  openURL(*this, hostFor(kdm_config::kMobileWebHost) + "HtmlPage/Protocol.html");
}

// Returns the text of the first problem, going through the fields from top to bottom, or an empty
// string when the form may be sent.
std::string NewRegisterViewController::checkAllUserMessage() const {
  const std::string name = textOf(nameTextField());
  const std::string phone = textOf(phoneTextField());
  const std::string code = textOf(verifyCodeTextField());
  const std::string password = textOf(passwordTextField());
  if (stringIsBlankString(name)) return "姓名不为空，最多10个字符。";
  if (platform::utf16Length(name) > kNameLimit) return "姓名最多10个字符。";
  if (FreeText::hasHiddenCharacters(name, false)) return "姓名含有无法显示的字符，请重新输入。";
  if (stringIsBlankString(phone)) return "请输入11位有效手机号码。";
  if (!Function::samplePredicateTel(phone)) return "手机号码输入有误，请输入11位有效手机号码。";
  // The length must match exactly, and the blank test catches a code of the right length made of
  // spaces.
  if (platform::utf16Length(code) != kCodeLimit || stringIsBlankString(code)) return "验证码错误，请重新输入。";
  if (platform::utf16Length(password) != kPasswordLimit || stringIsBlankString(password)) {
    return "密码不合规范，请输入6位数字密码。";
  }
  const auto row = static_cast<std::size_t>(selectRow_);
  // Both the shown name and the row are tested. registerNewUser relies on this, since it reads
  // cityDataArray_ at selectRow_ directly.
  if (textOf(citynameTextField()).empty() || selectRow_ < 0 || row >= cityDataArray_.size()) {
    return "请选择您要购车的城市。";
  }
  auto agree = agreeButton();
  if (!agree || !agree->isSelected()) return "请同意并勾选《多凡特买家用户使用协议》";
  return {};
}

void NewRegisterViewController::clickConfirmButton() {
  resiginAllTextField();
  const std::string problem = checkAllUserMessage();
  if (!problem.empty()) {
    TaviProgressHUD::showInfoWithStatus(problem);
    return;
  }
  registerNewUser();
}

// Call it only after checkAllUserMessage has returned an empty string. An earlier registration
// still under way is cancelled first.
void NewRegisterViewController::registerNewUser() {
  const std::string phone = textOf(phoneTextField());
  const std::string password = textOf(passwordTextField());
  if (registerApi_) registerApi_->cancel();
  registerApi_ = std::make_shared<KDMCreateNewUserAPI>(
      "regist", phone, cityDataArray_[static_cast<std::size_t>(selectRow_)]->CityId, password,
      textOf(recommenderCodeTextField()), textOf(nameTextField()), textOf(verifyCodeTextField()), "ios");
  TaviProgressHUD::showWithStatus("正在注册", *this);
  // The phone number and password are copied into the block, so the login uses what was registered
  // even if the fields change before the reply.
  registerApi_->setSuccessBlock(platform::weakBind(
      this, [phone, password](NewRegisterViewController& page, const std::shared_ptr<KDMNetworkResponseBase>& r) {
        auto reply = std::dynamic_pointer_cast<KDMCreateNewUserResponse>(r);
        const std::string msg = reply ? reply->msg().value_or("") : "";
        if (msg == "注册成功") {
          TaviProgressHUD::showInfoWithStatus(msg);
          page.beginLoginWithUsername(phone, password);
          return;
        }
        TaviProgressHUD::showInfoWithStatus(msg.empty() ? "服务器返回异常" : msg);
        // A refused or failed registration resets the code button, so the user can ask for a new
        // code without waiting out the count.
        page.countdown_->makeNormal();
      }));
  registerApi_->setFailBlock(platform::weakBind(this, [](NewRegisterViewController& page, const auto&) {
    TaviProgressHUD::showInfoWithStatus(kRegisterNetworkFailure);
    page.countdown_->makeNormal();
  }));
  registerApi_->startInEngine(mainEngine());
}

// Without a loginBlock_ nothing more happens after registration, and the success message stays the
// last one shown.
void NewRegisterViewController::beginLoginWithUsername(const std::string& name, const std::string& password) {
  if (!loginBlock_) return;
  TaviProgressHUD::showInfoWithStatus("正在登陆");
  loginBlock_(name, password);
}

}  // namespace app
