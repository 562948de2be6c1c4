/*
 * Keeps a two-section table in step with the deposit reply. The registered layout supplies the
 * views, viewDidLoad fetches them by outlet name and wires the handlers, and
 * requestDataFromNetWork then refills the state. An accepted reply writes the top-up amounts and
 * both balances before the reload, and the cell methods only read them. Titles come from
 * dataArray_, while figures and taps are chosen by section and row number, so reordering the
 * titles means changing those checks too.
 */
#include "money/DepositViewController.h"

#include "KdmConfig.h"
#include "core/KDMWebViewController.h"
#include "core/BackButtonHandling.h"
#include "core/NavigationBarStyle.h"
#include "core/net/ServerAuthority.h"
#include "core/session/UserManager.h"
#include "money/AvailableDeposit.h"
#include "money/DepositCurrentMoneyCell.h"
#include "money/DepositMessageCell.h"
#include "money/DepositRecordController.h"
#include "platform/foundation/WeakBind.h"
#include "money/MoneyCells.h"
#include "core/net/KDMNetworkEngines.h"
#include "money/PayMarginViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "ui/ScrollViewRefresh.h"
#include "ui/TaviProgressHUD.h"
#include "core/util/Palette.h"

namespace app {

namespace {

constexpr double kFooterHeight = 120;

// An amount as the page shows it; no amount known shows no figure.
std::string amountText(const std::optional<std::string>& amount) { return amount ? *amount + "元" : ""; }

// The same cap on all four sides keeps the edges at their own size while the middle stretches, so
// with a cap of 2 a small picture can back a button of any width.
platform::Image stretched(const std::string& name, double cap) {
  return platform::Image::named(name).resizableImage({cap, cap, cap, cap}, platform::ImageResizingMode::Stretch);
}

}  // namespace

DepositViewController::DepositViewController() : BaseViewController(kLayoutName) {}

void DepositViewController::registerLayout() {
  // The outlet names set in here are the keys viewDidLoad asks for; rename them in both places
  // together.
  platform::LayoutRegistry::registerLayout(kLayoutName, [] {
    std::shared_ptr<platform::TableView> table;
    auto objects = tablePageLayout("mainTableView", table);
    const platform::Rect screen = platform::screenBounds();
    auto sectionFoot = platform::makeView<platform::View>(platform::Rect{0, 0, screen.size.width, kSectionFooterHeight});
    sectionFoot->setBackgroundColor(platform::Color::clear());
    auto foot = platform::makeView<platform::View>(platform::Rect{0, 0, screen.size.width, kFooterHeight});
    foot->setBackgroundColor(platform::Color::clear());
    auto recharge = platform::Button::make();
    // Leaves 15 points free on each side, so a 320 point wide screen gives a 290 point button. It
    // ends at 40 + 44 = 84 of the footer's 120 points, which leaves 36 below it.
    recharge->setFrame({15, 40, screen.size.width - 30, 44});
    recharge->setTitle("充值", platform::ControlState::Normal);
    recharge->setTitleColor(platform::Color::white(), platform::ControlState::Normal);
    foot->addSubview(recharge);
    objects.outlets["sectionFootView"] = sectionFoot;
    objects.outlets["footView"] = foot;
    objects.outlets["rechargeDepositeButton"] = recharge;
    // Neither footer has a parent view yet, so both are handed over as top-level objects as well
    // as outlets.
    objects.topLevel.push_back(sectionFoot);
    objects.topLevel.push_back(foot);
    return objects;
  });
}

void DepositViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle("保证金");
  attachBackButton(*this);
  extendViewBehindNavBar(*this, false);
  view()->setBackgroundColor(palette::pageGrey());
  chargMoneyList_.clear();
  // The outer index is the section and the inner one the row: section 0 holds the two balances,
  // section 1 the two rows that lead to other pages.
  dataArray_ = {{"可用金额", "冻结金额"}, {"保证金使用记录", "常见问题"}};
  auto table = outlet<platform::TableView>("mainTableView");
  mainTableView_ = table;
  // Both footers are held by shared pointers because the section footer is handed out again from
  // viewForFooterInSection. The table and the button are held weakly, so each later use has to
  // lock them and cope with null.
  sectionFootView_ = outlet("sectionFootView");
  footView_ = outlet("footView");
  auto recharge = outlet<platform::Button>("rechargeDepositeButton");
  rechargeDepositeButton_ = recharge;
  auto self = std::static_pointer_cast<DepositViewController>(shared_from_this());
  if (recharge) {
    recharge->setBackgroundImage(stretched("conformButtonOrange", 2), platform::ControlState::Normal);
    recharge->setBackgroundImage(stretched("conformButtonOrange_pressed", 2), platform::ControlState::Highlighted);
    recharge->addTarget(this, platform::ControlEventTouchUpInside,
                        platform::weakBind(this, [](DepositViewController& page, platform::Control&) {
                          page.rechargeDepositClick();
                        }));
  }
  // The button is wired before this return because it does not depend on the table; everything
  // below does.
  if (!table) return;
  table->setTableFooterView(footView_);
  table->setBackgroundView(nullptr);
  table->setBackgroundColor(platform::Color::clear());
  table->setSeparatorColor(platform::Color::rgb(222, 222, 222));
  table->setSeparatorInset({0, 12, 0, 12});
  table->setLayoutMargins({0, 12, 0, 12});
  // Both identifiers have to be registered before the table asks for its first cell, and they must
  // match those used in cellForRowAtIndexPath.
  table->registerNib(DepositMessageCell::kLayoutName, kMessageCellIdentifier);
  table->registerNib(DepositCurrentMoneyCell::kLayoutName, kMoneyCellIdentifier);
  // The aliasing constructor yields a pointer to the data source part of this object that shares
  // the controller's own reference count. A shared_ptr built from the bare pointer would start a
  // second count and destroy the controller twice.
  table->setDataSource(std::shared_ptr<platform::TableViewDataSource>(self, this));
  table->setDelegate(std::shared_ptr<platform::TableViewDelegate>(self, this));
  // Until a reply comes the page shows the available deposit the app holds for the dealer, and no
  // frozen figure: a failed first load never shows zeros as his deposit.
  if (auto user = UserManager::sharedInstance().currentUser()) currActiveBalance_ = user->fund;
  // A pull on the table asks again.
  addPullToRefreshHandler(*table, platform::weakBind(this, [](DepositViewController& page) {
                            page.requestDataFromNetWork();
                          }),
                          nullptr);
}

void DepositViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  requestDataFromNetWork();
}

// Nothing is lost by cancelling here, since viewWillAppear sends a fresh request on the way back.
void DepositViewController::viewDidDisappear(bool animated) {
  BaseViewController::viewDidDisappear(animated);
  if (api_) api_->cancel();
  TaviProgressHUD::dismiss();
}

void DepositViewController::requestDataFromNetWork() {
  // The earlier request is cancelled before api_ is replaced, because afterwards this page has no
  // pointer left to cancel it with.
  if (api_) api_->cancel();
  auto user = UserManager::sharedInstance().currentUser();
  // The id is copied into the success block, so learnFrom gets the session the request was sent
  // with and not whichever one is current when the reply arrives.
  const std::optional<std::string> sessionId = user ? user->sessionId : std::nullopt;
  api_ = std::make_shared<KDMGetDepositAPI>(sessionId);
  api_->setSuccessBlock(platform::weakBind(
      this, [sessionId](DepositViewController& self, const std::shared_ptr<KDMNetworkResponseBase>& response) {
        TaviProgressHUD::dismiss();
        // Closing the pull header before the checks below lets a reply of the wrong type or with
        // an error result end the pull as well.
        self.endPulling();
        auto reply = std::dynamic_pointer_cast<KDMGetDepositResponse>(response);
        if (!reply) return;
        // This runs ahead of the result check, so AvailableDeposit is also given replies that the
        // page itself goes on to ignore.
        AvailableDeposit::learnFrom(*reply, sessionId);
        if (reply->result() != 0) return;
        self.chargMoneyList_ = reply->chargeMoneyList();
        // The flag is applied in both directions, so a button hidden by one reply comes back when
        // a later one says otherwise.
        if (auto recharge = self.rechargeDepositeButton_.lock()) recharge->setHidden(reply->isMobileRegist());
        // An accepted reply gives both figures; one it leaves out reads as 0.
        self.currActiveBalance_ = reply->currActiveBalance().value_or("0");
        self.currFreezeBalance_ = reply->currFreezeBalance().value_or("0");
        // Cells take their figures only in cellForRowAtIndexPath, so the new balances stay unseen
        // until the table reloads.
        if (auto table = self.mainTableView_.lock()) table->reloadData();
      }));
  api_->setFailBlock(platform::weakBind(this, [](DepositViewController& self, const std::optional<platform::HttpError>&) {
    self.endPulling();
    TaviProgressHUD::showInfoWithStatus("网络不给力");
  }));
  api_->startInEngine(KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net));
}

void DepositViewController::endPulling() {
  if (auto table = mainTableView_.lock()) endPullDownRefreshing(*table);
}

// The amounts are empty until an accepted reply brings some, so a tap before then, or after a
// reply that offers none, ends in a message instead of an empty top-up page.
void DepositViewController::rechargeDepositClick() {
  if (chargMoneyList_.empty()) {
    TaviProgressHUD::showErrorWithStatus("未获取到充值金额");
    return;
  }
  if (auto nav = navigationController()) {
    auto topUp = std::make_shared<PayMarginViewController>(chargMoneyList_);
    // A payment confirmed after the dealer came back (its page was left while it ran, or the host
    // answered only on a later ask) raises the balance this page already shows: ask again.
    topUp->setSuccessHandler(platform::weakBind(this, [](DepositViewController& page) {
      // Only a page in a window asks at once; a covered one asks in viewWillAppear when it
      // returns. isViewLoaded is tested first so that view() is called only when there is a view.
      if (page.isViewLoaded() && page.view()->window()) page.requestDataFromNetWork();
    }));
    nav->pushViewController(topUp, true);
  }
}

int DepositViewController::numberOfSectionsInTableView(platform::TableView&) {
  return static_cast<int>(dataArray_.size());
}

// A section outside dataArray_ has no rows, and the signed check comes before the cast so that a
// negative section cannot turn into a huge index.
int DepositViewController::numberOfRowsInSection(platform::TableView&, int section) {
  if (section < 0 || section >= static_cast<int>(dataArray_.size())) return 0;
  return static_cast<int>(dataArray_[static_cast<std::size_t>(section)].size());
}

std::shared_ptr<platform::TableViewCell> DepositViewController::cellForRowAtIndexPath(platform::TableView& table,
                                                                                    platform::IndexPath path) {
  // at() throws on a path outside dataArray_ instead of reading past its end.
  const std::string& name = dataArray_.at(static_cast<std::size_t>(path.section)).at(static_cast<std::size_t>(path.row));
  if (path.section == 0) {
    auto cell = std::dynamic_pointer_cast<DepositCurrentMoneyCell>(
        table.dequeueReusableCellWithIdentifier(kMoneyCellIdentifier, path));
    // A null or differently typed cell becomes a plain blank row, so the table still gets a cell.
    if (!cell) return std::make_shared<platform::TableViewCell>();
    cell->depositeItemTitleLable()->setText(name);
    // Row 0 pairs with the available balance and row 1 with the frozen one, in the order of the
    // titles. A balance of "500" shows as "500元", and an unknown one as empty text.
    cell->depositeMoneyItemLable()->setText(amountText(path.row == 0 ? currActiveBalance_ : currFreezeBalance_));
    return cell;
  }
  auto cell = std::dynamic_pointer_cast<DepositMessageCell>(
      table.dequeueReusableCellWithIdentifier(kMessageCellIdentifier, path));
  if (!cell) return std::make_shared<platform::TableViewCell>();
  cell->depositeItemNameLable()->setText(name);
  return cell;
}

double DepositViewController::heightForRowAtIndexPath(platform::TableView&, platform::IndexPath) { return kRowHeight; }

double DepositViewController::heightForHeaderInSection(platform::TableView&, int) { return 0; }

// Has to agree with viewForFooterInSection: only section 0 has a footer, a clear strip 20 points
// high that sets the two sections apart.
double DepositViewController::heightForFooterInSection(platform::TableView&, int section) {
  return section == 0 ? kSectionFooterHeight : 0;
}

std::shared_ptr<platform::View> DepositViewController::viewForFooterInSection(platform::TableView&, int section) {
  return section == 0 ? sectionFootView_ : nullptr;
}

void DepositViewController::didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath path) {
  // Deselecting comes before any return, so a tapped balance row, which opens nothing, does not
  // stay highlighted.
  table.deselectRowAtIndexPath(path, true);
  if (path.section != 1) return;
  if (path.row == 0) {
    if (auto nav = navigationController()) nav->pushViewController(std::make_shared<DepositRecordController>(), true);
  } else if (path.row == 1) {
    // The host is looked up at each tap and joined as plain text with a path that has no leading
    // slash.
    openURL(*this, hostFor(kdm_config::kMobileWebHost) + "HtmlPage/CommonProblemsMargin.html",
            platform::Json{{kKDMWebViewParamsTitleKey, "常见问题"}});
  }
}

}  // namespace app
