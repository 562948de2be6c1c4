/*
 * Shows a grouped settings menu and runs the action of the tapped row. The constructor flattens
 * the static menu into cellTitles_, which the table callbacks read from then on. A tap looks the
 * row's action name up in a table of member functions and calls the match on a later turn of the
 * main queue. Most actions open a page inside its own navigation controller, while sign-out asks
 * first and continues in the alert callback. Version answers rewrite one row's message in
 * cellTitles_, and the table shows the new text when that cell is next filled.
 */
#include "account/MoreViewController.h"

#include <functional>
#include <map>

#include "core/FullScreenTable.h"
#include "KdmConfig.h"
#include "account/MoreViewSubCell.h"
#include "account/RecommendToFriendController.h"
#include "account/SetViewController.h"
#include "core/KDMWebViewController.h"
#include "core/PageClassRegistry.h"
#include "core/PushLikePresentation.h"
#include "core/RootNavigation.h"
#include "core/SettingManager.h"
#include "core/VersionMessageController.h"
#include "core/VersionService.h"
#include "core/net/ServerAuthority.h"
#include "account/KDMGetCarUniqueCodeAPI.h"
#include "money/KDMGetCouponPhpAPI.h"
#include "platform/foundation/Environment.h"
#include "core/session/UserManager.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/WeakBind.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "ui/KDMAlertView.h"
#include "ui/TaviProgressHUD.h"
#include "core/util/Palette.h"

namespace app {

using platform::Color;
using platform::Rect;

namespace {

// Given to the table and again to each cell, for both separator inset and layout margins, so the
// separators run the full width.
const platform::EdgeInsets kNoInsets{0, 0, 0, 0};

using RowAction = void (MoreViewController::*)();

// The keys must match the action names in menu() letter for letter. The compiler does not check
// this: a name without an entry shows up only as a logged warning when its row is tapped.
const std::map<std::string, RowAction>& rowActions() {
  static const std::map<std::string, RowAction> actions{
      {"pushScanQR", &MoreViewController::pushScanQR},
      {"pushQuestions", &MoreViewController::pushQuestions},
      {"pushVehicleCondition", &MoreViewController::pushVehicleCondition},
      {"pushSetting", &MoreViewController::pushSetting},
      {"changePwd", &MoreViewController::changePwd},
      {"pushRecommendTofriends", &MoreViewController::pushRecommendTofriends},
      {"pushFeedBack", &MoreViewController::pushFeedBack},
      {"pushPhoneCall", &MoreViewController::pushPhoneCall},
      {"pushVersionMsg", &MoreViewController::pushVersionMsg},
      {"pushAboutUs", &MoreViewController::pushAboutUs},
      {"signout", &MoreViewController::signout},
  };
  return actions;
}

// Parallel lists in which index i describes one row. The constructor loops over titles and indexes
// the other three unchecked, so each of them needs at least as many entries; a row without a
// message needs "".
struct MenuSection {
  std::vector<const char*> titles, icons, selectors, messages;
};

// Positions matter here. The version row, at section 2, row 5 counted from zero, is addressed by
// kVersionSection and kVersionRow, so moving it means changing those constants. The feedback row
// is recognised by its title instead, in both the cell and tap callbacks.
std::vector<MenuSection> menu() {
  return {
      {{"扫一扫"}, {"scanQRicon"}, {"pushScanQR"}, {"扫码看车况并关注"}},
      {{"常见问题", "车况等级"}, {"FAQicon", "carCondictionIcon"}, {"pushQuestions", "pushVehicleCondition"}, {"", ""}},
      {{"设置", "修改密码", "推荐给好友", "意见反馈", "拨打客服电话", "版本信息", "关于我们"},
       {"setingIcon", "changePwdIcon", "recommendIcon", "feedBackIcon", "contactSeverIcon", "VersionMessageicon",
        "aboutUsIcon"},
       {"pushSetting", "changePwd", "pushRecommendTofriends", "pushFeedBack", "pushPhoneCall", "pushVersionMsg",
        "pushAboutUs"},
       {"声音和振动", "", "", "", kdm_config::kCustomerServicePhone, kVersionRowLatest, ""}},
      {{"退出登录"}, {"exitIcon"}, {"signout"}, {""}},
  };
}

bool isDialable(char c) { return (c >= '0' && c <= '9') || std::string_view("+-,;*#").find(c) != std::string_view::npos; }

}  // namespace

// Keeps the dialable characters in order and drops the rest, so "400-123 (45)" becomes
// "tel:400-12345". Text such as "+-" keeps its signs but has no digit and gives none, so the
// caller never loads a link without a number.
std::optional<std::string> telephoneLink(const std::string& number) {
  std::string dialable;
  for (char c : number) {
    if (isDialable(c)) dialable += c;
  }
  if (dialable.find_first_of("0123456789") == std::string::npos) return std::nullopt;
  return "tel:" + dialable;
}

MoreViewController::MoreViewController() {
  for (const auto& section : menu()) {
    std::vector<CellTitleMesageModel> rows;
    for (std::size_t i = 0; i < section.titles.size(); ++i) {
      // The row model takes the action name before the icon, the reverse of the order in
      // MenuSection. All are texts, so a swap would still compile.
      rows.emplace_back(section.titles[i], section.selectors[i], section.icons[i], section.messages[i]);
    }
    cellTitles_.push_back(std::move(rows));
  }
  setTitle("更多");
}

void MoreViewController::loadView() {
  const Rect screen = platform::screenBounds();
  auto [root, table] = FullScreenTable::make(
      {.pageColor = std::nullopt, .tableColor = palette::pageGrey(), .style = platform::TableViewStyle::Grouped});
  mainTableView_ = table;
  // One header view per menu section. With a fifth section in menu() but not here,
  // viewForHeaderInSection would return null for it. The heights 12 and 6 are repeated in
  // heightForHeaderInSection and should change together.
  for (int section = 0; section < 4; ++section) {
    headViewsArray_.push_back(
        platform::makeView<platform::View>(Rect::make(0, 0, screen.width(), section == 0 ? 12 : 6)));
  }
  footView_ = platform::makeView<platform::View>(Rect::make(0, 0, screen.width(), 20));
  setView(root);
}

void MoreViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle("更多");
  mainTableView_->registerClass<MoreViewSubCell>(kMoreViewSubCellIdentifier);
  mainTableView_->setTableFooterView(footView_);
  mainTableView_->setSeparatorColor(Color::rgb(222, 222, 222));
  mainTableView_->setSeparatorInset(kNoInsets);
  mainTableView_->setLayoutMargins(kNoInsets);
  auto self = shared_from_this();
  // These pointers share ownership with the controller but point at its data source and delegate
  // parts. shared_from_this needs the controller to be held by a shared_ptr already, so this
  // cannot move into the constructor.
  mainTableView_->setDataSource(std::shared_ptr<platform::TableViewDataSource>(self, this));
  mainTableView_->setDelegate(std::shared_ptr<platform::TableViewDelegate>(self, this));
  // Cached for the life of the page. The cells read this copy, so whoever clears the stored
  // setting must clear the copy too, as the tap callback does.
  isShowFeedBck_ = SettingManager::sharedInstance().isShowFeedbackRedDot();
  getNewVersionMessage();
}

void MoreViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  checkVersionOnAppearance();
}

void MoreViewController::viewDidDisappear(bool animated) {
  BaseViewController::viewDidDisappear(animated);
  // Either request may be absent. The progress display is dismissed regardless, so it does not
  // stay on screen after the page has gone.
  if (getCarUniqueIdApi_) getCarUniqueIdApi_->cancel();
  if (getCouponApi_) getCouponApi_->cancel();
  TaviProgressHUD::dismiss();
}

void MoreViewController::setVersionRowText(const std::string& text) {
  // Indexes without a bounds check and relies on the rows the constructor filled in. It changes
  // the stored text only; a cell already on screen keeps the old one until a reload.
  cellTitles_[kVersionSection][kVersionRow].addMessageKey = text;
}

void MoreViewController::getNewVersionMessage() {
  // Writes the row for both answers but does not reload the table. On failure the row keeps its
  // present text.
  VersionService::sharedInstance().ishasNewVersionwhenSuccess(
      platform::weakBind(this, [](MoreViewController& self, bool isNewer, const platform::Json&) {
        self.setVersionRowText(isNewer ? kVersionRowNewer : kVersionRowLatest);
      }),
      [] {});
}

void MoreViewController::checkVersionOnAppearance() {
  VersionService::sharedInstance().ishasNewVersionwhenSuccess(
      platform::weakBind(this,
                         [](MoreViewController& self, bool isNewer, const platform::Json& info) {
                           // The version page reads the same answer from the defaults.
                           storeVersionQueryAnswer(isNewer, info);
                           // Only a newer version changes the text here; the other answer leaves
                           // the row as it was. The reload is queued after the text is set, so the
                           // refilled cells pick it up.
                           if (isNewer) self.setVersionRowText(kVersionRowNewer);
                           platform::mainQueue().async(platform::weakBind(
                               &self, [](MoreViewController& page) { page.mainTableView_->reloadData(); }));
                         }),
      [] {});
}

bool MoreViewController::performSelectorNamed(const std::string& selector) {
  auto it = rowActions().find(selector);
  if (it == rowActions().end()) {
    platform::logWarning("more page: no method " + selector);
    return false;
  }
  (this->*(it->second))();
  return true;
}

// Each page becomes the root of a new navigation controller, presented from this page's own
// navigation controller or, without one, from the page itself. Null is ignored here because the
// pages made by class name are passed in unchecked.
void MoreViewController::customPushController(const std::shared_ptr<platform::ViewController>& page) {
  if (!page) return;
  auto navigation = platform::NavigationController::make(page);
  if (auto own = navigationController()) {
    presentAsPushAndPopAnimation(*own, navigation);
  } else {
    presentAsPushAndPopAnimation(*this, navigation);
  }
}

// The camera scanner, except on systems below 7.0 with a screen other than 480 points high, which
// get the placeholder.
void MoreViewController::pushScanQR() {
  auto& environment = platform::environment();
  auto self = std::static_pointer_cast<MoreViewController>(shared_from_this());
  // System 6.1 with a height of 568 takes this branch; 6.1 with 480, or 7.0 with any height, goes
  // on to the camera. The two scanners report through different delegate interfaces, so each
  // branch converts the controller to its own.
  if (!environment.systemVersionAtLeast("7.0") && environment.screen().height != 480) {
    auto page = std::make_shared<ScanViewController>();
    page->setDelegate(std::shared_ptr<ScanViewControllerDelegate>(self, this));
    customPushController(page);
    return;
  }
  auto page = std::make_shared<QRCodeAppleOwnViewController>();
  page->setDelegate(std::shared_ptr<QRCodeAppleOwnViewControllerDelegate>(self, this));
  customPushController(page);
}

void MoreViewController::pushRecommendTofriends() {
  customPushController(std::make_shared<RecommendToFriendController>());
}

void MoreViewController::openHelpPage(const std::string& title, const std::string& page) {
  auto web = std::make_shared<KDMWebViewController>();
  web->parseParams(platform::Json{{kKDMWebViewParamsTitleKey, title}});
  // The host text must end in a slash, since "HtmlPage/" is appended directly.
  web->openURL(hostFor(kdm_config::kMobileWebHost) + "HtmlPage/" + page);
  customPushController(web);
}

void MoreViewController::pushQuestions() { openHelpPage("常见问题", "CommonProblems.html"); }

void MoreViewController::pushVehicleCondition() { openHelpPage("车况等级", "Condition.html"); }

void MoreViewController::pushAboutUs() { openHelpPage("关于我们", "About.html"); }

void MoreViewController::pushSetting() { customPushController(std::make_shared<SetViewController>()); }

// The page is found by the text of its class name, so renaming the class means changing this
// string as well. The same holds for the feedback page below, whose name must stay spelled as it
// is registered.
void MoreViewController::changePwd() { customPushController(makePageOfClass("ChangePwdController")); }

void MoreViewController::pushFeedBack() { customPushController(makePageOfClass("AdivceFeedBackViewController")); }

void MoreViewController::pushVersionMsg() { customPushController(std::make_shared<VersionMessageController>()); }

void MoreViewController::pushPhoneCall() {
  auto link = telephoneLink(kdm_config::kCustomerServicePhone);
  if (!link) return;
  // The platform offers the call for a "tel:" link loaded in a web view on the page.
  if (phoneCallWebView_) phoneCallWebView_->removeFromSuperview();
  // The web view has no size, so nothing is visible. The previous one is removed first, so
  // repeated calls do not pile up subviews.
  phoneCallWebView_ = platform::makeView<platform::WebView>(Rect::make(0, 0, 0, 0));
  view()->addSubview(phoneCallWebView_);
  phoneCallWebView_->loadRequest(platform::URLRequest{*link});
}

// Only asks. The alert is kept in signOutAlert_ so that clickedButtonAtIndex can tell it from
// others; sign-out itself starts there, on button 0.
void MoreViewController::signout() {
  auto delegate = std::static_pointer_cast<MoreViewController>(shared_from_this());
  signOutAlert_ = KDMAlertView::initWithTitle("", kSignOutMessage,
                                              std::shared_ptr<ThemedAlertViewDelegate>(delegate, this), "确认", "取消");
  signOutAlert_->show();
}

void MoreViewController::clickedButtonAtIndex(ThemedAlertView& alert, int buttonIndex) {
  if (&alert != signOutAlert_.get()) return;
  // This may release the last owner of the alert, so `alert` must not be used below this line.
  signOutAlert_.reset();
  if (buttonIndex != 0) return;
  // The completion captures nothing, so it does not depend on this page still existing. The login
  // page is shown first and the notice, if needed, after it.
  UserManager::sharedInstance().logoutCurrentSellerWithCompletion([] {
    showLoginViewController();
    // Signed out for this run; the dealer learns now that the next start will not be.
    if (UserManager::sharedInstance().userStored()) return;
    if (auto alert = KDMAlertView::initWithTitle("", kSignOutNotStoredText, {}, "知道了", "")) {
      alert->showWithCompletion([](ThemedAlertView&, int) {});
    }
  });
}

int MoreViewController::numberOfSectionsInTableView(platform::TableView& t) {
  (void)t;
  return static_cast<int>(cellTitles_.size());
}

int MoreViewController::numberOfRowsInSection(platform::TableView& t, int section) {
  (void)t;
  if (section < 0 || section >= static_cast<int>(cellTitles_.size())) return 0;
  return static_cast<int>(cellTitles_[section].size());
}

std::shared_ptr<platform::TableViewCell> MoreViewController::cellForRowAtIndexPath(platform::TableView& t,
                                                                                   platform::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<MoreViewSubCell>(t.dequeueReusableCellWithIdentifier(kMoreViewSubCellIdentifier, path));
  if (!cell) return nullptr;
  const auto& row = cellTitles_[path.section][path.row];
  const bool dot = row.titleKey == "意见反馈" && isShowFeedBck_;
  // The dot is passed every time, false included, because a reused cell may still carry the state
  // of another row.
  cell->fillCellMessageWithCellTitle(row.titleKey, row.iconImageKey, row.addMessageKey, dot);
  auto highlight = platform::makeView<platform::View>(cell->bounds());
  highlight->setBackgroundColor(palette::selectedRowGrey());
  cell->setSelectedBackgroundView(highlight);
  cell->setBackgroundColor(Color::white());
  cell->setSeparatorInset(kNoInsets);
  cell->setLayoutMargins(kNoInsets);
  return cell;
}

double MoreViewController::heightForHeaderInSection(platform::TableView& t, int section) {
  (void)t;
  return section == 0 ? 12 : 6;
}

std::shared_ptr<platform::View> MoreViewController::viewForHeaderInSection(platform::TableView& t, int section) {
  (void)t;
  if (section < 0 || section >= static_cast<int>(headViewsArray_.size())) return nullptr;
  headViewsArray_[section]->setBackgroundColor(palette::pageGrey());
  return headViewsArray_[section];
}

void MoreViewController::didSelectRowAtIndexPath(platform::TableView& t, platform::IndexPath path) {
  t.deselectRowAtIndexPath(path, true);
  const auto& row = cellTitles_[path.section][path.row];
  // The first tap on the feedback row clears the dot in three places: the stored setting for later
  // visits, the cached flag for later cell fills, and the cell on screen, which is null when the
  // row is not visible.
  if (row.titleKey == "意见反馈" && isShowFeedBck_) {
    SettingManager::sharedInstance().setIsShowFeedbackRedDot(false);
    isShowFeedBck_ = false;
    if (auto cell = std::dynamic_pointer_cast<MoreViewSubCell>(t.cellForRowAtIndexPath(path))) {
      cell->fillCellMessageWithCellTitle(row.titleKey, row.iconImageKey, row.addMessageKey, false);
    }
  }
  // The action runs after this callback has returned. The name is copied into the closure because
  // `row` refers into cellTitles_. Tapping section 0, row 0 queues "pushScanQR", which
  // performSelectorNamed resolves to the scanner.
  platform::mainQueue().async(platform::weakBind(
      this, [selector = row.selectorKey](MoreViewController& self) { self.performSelectorNamed(selector); }));
}

}  // namespace app
