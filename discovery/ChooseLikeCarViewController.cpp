/*
 * Shows the cars that match the dealer's preferences, or an explanatory view with a button to the
 * preferences page when there are none. The first appearance, a pull down, a new sort order and
 * the return from an opened car go through refreshData, a pull up through loadNextPageData; both
 * end in requestData. lastPublishID_ and currentPublishID_ tell the server where to go on, and
 * isPullDown_ decides whether the reply replaces dataArr_ or is appended to it. The replies then
 * switch between the table with its sort bar, the explanatory view and the failure notice.
 */
#include "discovery/ChooseLikeCarViewController.h"

#include "auction/AuctionViewController.h"
#include "discovery/CarListRows.h"
#include "core/PageClassRegistry.h"
#include "core/net/KDMNetworkEngines.h"
#include "core/session/UserManager.h"
#include "discovery/CenterCityModel.h"
#include "discovery/ChooseCarHelper.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/WeakBind.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "ui/NoInfoView.h"
#include "ui/ScrollViewRefresh.h"
#include "ui/TaviProgressHUD.h"

namespace app {

namespace {

using platform::Color;
using platform::Rect;
using MaskType = TaviProgressHUD::MaskType;

// Used both for the sort bar's height and for the table's top edge in the layout, so the two stay
// flush.
constexpr double kBarHeight = 46;
// Leaves room below the lowest control of the explanatory view, the button, which ends at 280 + 40
// = 320.
constexpr double kExplanationHeight = 355;

}  // namespace

// Both callbacks hold a plain `this`, so they are valid only while the page lives. The first hands
// out a pointer to dataArr_ itself, so the toggle works on the page's current rows.
ChooseLikeCarViewController::ChooseLikeCarViewController()
    : BaseViewController(kLayoutName),
      follow_(std::make_shared<CarFollowToggle>([this]() -> CarFollowToggle::Rows* { return &dataArr_; },
                                                [this](std::size_t row) { return visibleCell(row); })) {}

// The toggle is cancelled here because its callbacks point into this page. The table may already
// be gone, hence the lock.
ChooseLikeCarViewController::~ChooseLikeCarViewController() {
  if (likeCarsListApi_) likeCarsListApi_->cancel();
  follow_->cancel();
  if (auto table = tableView_.lock()) removeRefreshControl(*table);
}

void ChooseLikeCarViewController::registerLayout() {
  // Registered under the same name that the constructor hands to the base class.
  platform::LayoutRegistry::registerLayout(kLayoutName, [] {
    platform::LayoutObjects objects;
    const Rect screen = platform::screenBounds();
    const double height = screen.size.height - 64;
    auto view = platform::makeView<platform::View>(Rect{0, 0, screen.size.width, height});
    view->setBackgroundColor(Color::white());
    // On a screen 568 points high the page is 504 high and the table takes the 458 left under the
    // bar.
    auto table = platform::makeView<platform::TableView>(Rect{0, kBarHeight, screen.size.width, height - kBarHeight});
    table->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
    // The explanatory view built below is not added to this view; viewDidLoad moves it into a
    // scroll view of its own.
    view->addSubview(table);

    // The explanatory view: what the tab shows and how to get cars into it.
    auto explanation = platform::makeView<platform::View>(Rect{0, 0, screen.size.width, kExplanationHeight});
    auto picture = platform::makeView<platform::ImageView>(Rect{(screen.size.width - 120) / 2, 40, 120, 120});
    picture->setImage(platform::Image::named("noYouLikeCars"));
    explanation->addSubview(picture);
    auto title = platform::makeView<platform::Label>(Rect{15, 180, screen.size.width - 30, 24});
    title->setText("还没有符合您偏好的拍品");
    title->setFont(platform::Font::system(17));
    title->setTextColor(Color::rgb(38, 43, 47));
    title->setTextAlignment(platform::TextAlignment::Center);
    explanation->addSubview(title);
    auto detail = platform::makeView<platform::Label>(Rect{30, 212, screen.size.width - 60, 44});
    detail->setText("设置您关心的品牌、价格、车龄和车况，这里将为您列出正在拍卖的合意车辆");
    detail->setFont(platform::Font::system(14));
    detail->setNumberOfLines(0);
    detail->setTextColor(Color::rgb(175, 175, 175));
    detail->setTextAlignment(platform::TextAlignment::Center);
    explanation->addSubview(detail);
    auto button = platform::Button::make();
    button->setFrame(Rect{(screen.size.width - 200) / 2, 280, 200, 40});
    button->setTitle("设置我的偏好", platform::ControlState::Normal);
    // The white title has no background of its own here; noSetPreferance gives the button its
    // images just before the view is shown.
    button->setTitleColor(Color::white(), platform::ControlState::Normal);
    explanation->addSubview(button);

    // viewDidLoad looks the objects up by these strings, so a name must be changed in both places.
    objects.outlets = {{"view", view}, {"tableView", table}, {"haveNoLikeCarsView", explanation},
                       {"setMyLikeCarSelectionsButton", button}};
    objects.topLevel = {view, explanation};
    return objects;
  });
}

void ChooseLikeCarViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  const Rect screen = platform::screenBounds();
  // Under the status and navigation bars (20 and 44 points before 7.0, 64 together since).
  const double height = screen.size.height - 64;
  haveNoLikeCarsScrollView_ = platform::makeView<platform::ScrollView>(Rect{0, 0, screen.size.width, height});
  haveNoLikeCarsView_ = outlet<platform::View>("haveNoLikeCarsView");
  // Moved down 20 points inside the scroll view, so it ends at 20 + 355 = 375.
  if (haveNoLikeCarsView_) {
    haveNoLikeCarsView_->setFrame(Rect{0, 20, screen.size.width, kExplanationHeight});
    haveNoLikeCarsScrollView_->addSubview(haveNoLikeCarsView_);
  }
  // The content is a fixed 520 high. On a 568-point screen the scroll view is 504 high, so it
  // scrolls by 16 points; on a 667-point screen everything fits.
  haveNoLikeCarsScrollView_->setContentSize({screen.size.width, 520});
  // Hidden until a reply shows that there is nothing to list, as is the sort bar below.
  haveNoLikeCarsScrollView_->setHidden(true);
  view()->addSubview(haveNoLikeCarsScrollView_);
  setMyLikeCarSelectionsButton_ = outlet<platform::Button>("setMyLikeCarSelectionsButton");
  if (auto button = setMyLikeCarSelectionsButton()) {
    button->addTarget(this, platform::ControlEventTouchUpInside,
                      platform::weakBind(this, [](ChooseLikeCarViewController& self, platform::Control&) {
                        self.setMyLikeCarsButtonClicked();
                      }));
  }

  dataArr_.clear();
  // "0" in both ids means a load from the top of the list.
  lastPublishID_ = "0";
  currentPublishID_ = "0";
  // Loading does not start here: the flag makes the first viewDidAppear call refreshData.
  shouldRefresh_ = true;
  isPullDown_ = true;

  auto& center = platform::NotificationCenter::defaultCenter();
  observers_.push_back(center.addObserver(
      kCenterCitySelectionChangedNotification, nullptr,
      platform::weakBind(this, [](ChooseLikeCarViewController& self, const platform::Notification&) { self.changeCity(); })));
  observers_.push_back(center.addObserver(
      kPayAttentionToACarSuccessNotification, nullptr,
      platform::weakBind(this, [](ChooseLikeCarViewController& self, const platform::Notification& n) {
        self.payAttenionToACar(n);
      })));

  barView_ = platform::makeView<KDMBarButtonView>(Rect{0, 0, screen.size.width, kBarHeight});
  barView_->setTitleArr({"最感兴趣", "最快开始"});
  barView_->setBarButtonClicked(
      platform::weakBind(this, [](ChooseLikeCarViewController& self, long index) { self.sortBarClicked(index); }));
  barView_->setHidden(true);
  view()->addSubview(barView_);

  auto table = outlet<platform::TableView>("tableView");
  // Held weakly, so each use has to lock it and cope with a null table.
  tableView_ = table;
  if (!table) return;
  table->setSeparatorColor(Color::rgb(217, 217, 217));
  table->setRowHeight(AttentionCarTableViewCell::kRowHeight);
  // The two pointers made from `self` share its ownership count but point at the page's data
  // source and delegate bases. shared_from_this needs the page to be owned by a shared_ptr
  // already, so viewDidLoad must not run from the constructor.
  auto self = std::static_pointer_cast<ChooseLikeCarViewController>(shared_from_this());
  carlist::setUpTable(*table, std::shared_ptr<platform::TableViewDataSource>(self, this),
                      std::shared_ptr<platform::TableViewDelegate>(self, this),
                      platform::weakBind(this, [](ChooseLikeCarViewController& page) { page.refreshData(); }),
                      platform::weakBind(this, [](ChooseLikeCarViewController& page) { page.loadNextPageData(); }));
}

void ChooseLikeCarViewController::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  // Without the flag each return to the tab would reload the list. openCarAtRow sets it again, so
  // coming back from a car does refresh the rows.
  if (shouldRefresh_) refreshData();
  isPullingDown_ = false;
}

void ChooseLikeCarViewController::viewDidDisappear(bool animated) {
  BaseViewController::viewDidDisappear(animated);
  // Stops the follow request and the list request before the progress notice and the table's
  // loading state are cleared, so that neither goes on working for a page out of sight.
  follow_->cancel();
  if (likeCarsListApi_) likeCarsListApi_->cancel();
  TaviProgressHUD::dismiss();
  isPullingDown_ = false;
  if (auto table = tableView_.lock()) carlist::endLoadingAtOnce(*table, isPullDown_);
}

// ---- loading ----

void ChooseLikeCarViewController::sortBarClicked(long index) {
  // The bar's index is the sort value itself. Other indexes and a tap on the current order are
  // dropped, so neither causes a reload.
  if (index != kMostInteresting && index != kStartingSoonest) return;
  const int64_t sort = index == kStartingSoonest ? kStartingSoonest : kMostInteresting;
  if (sort == sort_) return;
  sort_ = sort;
  // Ends the loading state of a request still running under the old order; requestData then
  // cancels that request.
  endLoading();
  // requestData shows its notice only for an empty list, so a change of order over visible rows
  // needs this one.
  TaviProgressHUD::showWithStatus("努力加载中...", *this);
  refreshData();
}

void ChooseLikeCarViewController::refreshData() {
  shouldRefresh_ = false;
  isPullDown_ = true;
  isPullingDown_ = true;
  // Example: the last row has id "57" and the car opened was "31". The request carries
  // lastPublishID "57", currentPublishID "31" and currentPage 0, and its reply replaces all the
  // rows because isPullDown_ is true. An empty id counts like "0" and loads from the top.
  if (!currentPublishID_.empty() && currentPublishID_ != "0") {
    // Back from a car opened here: the rows again, up to the last one.
    if (!dataArr_.empty()) lastPublishID_ = dataArr_.back()->Id.value_or("0");
  } else {
    currentPublishID_ = "0";
    lastPublishID_ = "0";
  }
  requestData();
}

void ChooseLikeCarViewController::loadNextPageData() {
  // A next page must not start during a reload: requestData would cancel the reload and go on from
  // a cursor that refreshData has just reset.
  if (isPullingDown_) return;
  // Clears the opened car, so the request continues from lastPublishID_, the cursor left by the
  // last reply.
  currentPublishID_ = "0";
  isPullDown_ = false;
  requestData();
}

std::string ChooseLikeCarViewController::getPostData() const {
  platform::Json req = platform::Json::object();
  req["channelID"] = channelId_;
  // List type 2 sends the selected centre cities; other types send the single entry "0".
  req["citySearch"] = carListType_ == 2 ? platform::Json(ChooseCarHelper::getNowCityIdArr()) : platform::Json::array({"0"});
  req["pageSize"] = kPageSize;
  req["lastPublishID"] = lastPublishID_;
  // The page's own sort value is not what is sent: starting soonest becomes "10", most interesting
  // "12".
  req["orderNum"] = platform::Json::array({sort_ == kStartingSoonest ? "10" : "12"});
  req["currentPublishID"] = currentPublishID_;
  // Not a running page number: it stays 1 for later pages too, where lastPublishID does the
  // advancing, and is 0 only when rows are asked for again after an opened car.
  req["currentPage"] = currentPublishID_.empty() || currentPublishID_ == "0" ? 1 : 0;
  return platform::convertJsonToString(req);
}

void ChooseLikeCarViewController::requestData() {
  // One list request at a time. The reply handlers read isPullDown_ when the reply arrives, so an
  // older reply could otherwise be appended where it should replace, or the reverse.
  if (likeCarsListApi_) likeCarsListApi_->cancel();
  auto table = tableView_.lock();
  if (table) {
    // Takes away the failure notice and the end-of-list state of the previous load, as this
    // request may bring different results.
    removeNoInfoView(*table);
    resetLoadMoreDataOver(*table);
  }
  hiddenNoSetPreferance();
  if (dataArr_.empty()) TaviProgressHUD::showWithStatus("努力加载中...", MaskType::None);
  auto user = UserManager::sharedInstance().currentUser();
  // Without a current user the request goes out with no session id.
  likeCarsListApi_ = std::make_shared<KDMLikeCarsListAPI>(user ? user->sessionId : std::nullopt, getPostData());
  likeCarsListApi_->setSuccessBlock(platform::weakBind(
      this, [](ChooseLikeCarViewController& page, const std::shared_ptr<KDMNetworkResponseBase>& response) {
        page.handleReply(response);
      }));
  likeCarsListApi_->setFailBlock(platform::weakBind(
      this, [](ChooseLikeCarViewController& page, const std::optional<platform::HttpError>&) { page.handleFailure(); }));
  likeCarsListApi_->startInEngine(KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net));
}

void ChooseLikeCarViewController::handleReply(const std::shared_ptr<KDMNetworkResponseBase>& response) {
  auto reply = std::dynamic_pointer_cast<KDMLikeCarsListResponse>(response);
  // A missing reply or one of another type is handled like a network failure.
  if (!reply) {
    handleFailure();
    return;
  }
  switch (reply->result()) {
    case 0:
      handleNetWorkData(*reply);
      return;
    // No cars for this request. After a refresh the old rows go and the explanatory view appears;
    // after a pull up the loaded rows stay and the list is only marked as ended.
    case 2:
      endLoading();
      if (isPullDown_) {
        dataArr_.clear();
        if (auto table = tableView_.lock()) table->reloadData();
      }
      showNoMoreData();
      if (dataArr_.empty()) noSetPreferance();
      TaviProgressHUD::dismiss();
      return;
    default:
      endLoading();
      // The reply's own message is not displayed; it only decides between a fixed error notice and
      // closing the progress notice.
      if (reply->message() && !reply->message()->empty()) {
        TaviProgressHUD::showErrorWithStatus("服务器返回异常");
      } else {
        TaviProgressHUD::dismiss();
      }
      noSetPreferance();
  }
}

void ChooseLikeCarViewController::handleNetWorkData(const KDMLikeCarsListResponse& reply) {
  // A refresh replaces the rows, a next page adds to them: with 20 rows shown, a next page of 5
  // gives 25.
  if (isPullDown_) dataArr_.clear();
  const auto& cars = reply.auctionListEntity();
  dataArr_.insert(dataArr_.end(), cars.begin(), cars.end());
  // A reply without a cursor cannot be continued: it counts as the last page.
  lastPublishID_ = reply.lastPublishID().value_or(carlist::kEndMark);
  // The return from an opened car is now served, so the next refresh starts from the top. On
  // failure the id is kept, and a retry asks for the same rows.
  currentPublishID_ = "0";
  // Called after the new rows are in, since endLoading passes on the size of dataArr_.
  endLoading();
  TaviProgressHUD::dismiss();
  auto table = tableView_.lock();
  if (table) table->reloadData();
  if (lastPublishID_ == carlist::kEndMark) showNoMoreData();
  if (dataArr_.empty()) {
    noSetPreferance();
    return;
  }
  // noSetPreferance may have hidden the bar and the table, and hiddenNoSetPreferance does not
  // bring them back.
  barView_->setHidden(false);
  if (table) table->setHidden(false);
  hiddenNoSetPreferance();
}

void ChooseLikeCarViewController::handleFailure() {
  endLoading();
  // Rows already loaded stay, with just a short notice. After a failed next page lastPublishID_ is
  // unchanged, so another pull up asks for the same page.
  if (!dataArr_.empty()) {
    TaviProgressHUD::showInfoWithStatus("网络不给力呀", MaskType::None);
    return;
  }
  TaviProgressHUD::dismiss();
  auto table = tableView_.lock();
  if (!table) return;
  // The notice lives on the table: it shows while the explanatory view is away.
  table->setHidden(false);
  showNoInfoViewOfType(*table, kFailedLoadType,
                       platform::weakBind(this, [](ChooseLikeCarViewController& page) { page.refreshData(); }));
}

void ChooseLikeCarViewController::endLoading() {
  // Lets loadNextPageData work again. isPullDown_ must still describe the load that is ending, so
  // call this before changing it.
  isPullingDown_ = false;
  if (auto table = tableView_.lock()) carlist::endLoading(*table, isPullDown_, dataArr_.size());
}

void ChooseLikeCarViewController::showNoMoreData() {
  if (auto table = tableView_.lock()) carlist::showNoMoreData(*table);
}

void ChooseLikeCarViewController::noSetPreferance() {
  if (auto table = tableView_.lock()) table->setHidden(true);
  barView_->setHidden(true);
  if (auto button = setMyLikeCarSelectionsButton()) {
    // The 4-point edges keep their shape while the middle stretches to the button's size.
    button->setBackgroundImage(platform::Image::named("conformButtonOrange").resizableImage({4, 4, 4, 4}),
                               platform::ControlState::Normal);
    button->setBackgroundImage(platform::Image::named("conformButtonOrange_pressed").resizableImage({4, 4, 4, 4}),
                               platform::ControlState::Highlighted);
  }
  haveNoLikeCarsScrollView_->setHidden(false);
}

void ChooseLikeCarViewController::hiddenNoSetPreferance() { haveNoLikeCarsScrollView_->setHidden(true); }

void ChooseLikeCarViewController::setMyLikeCarsButtonClicked() {
  // The preferences list belongs to the subscription pages; it is reached by its class name.
  auto page = makePageOfClass(kPreferencesPageClass);
  // Nothing happens when the class name yields no page or this page has no navigation controller.
  auto nav = navigationController();
  if (page && nav) nav->pushViewController(page, true);
}

// ---- rows ----

std::shared_ptr<platform::TableViewCell> ChooseLikeCarViewController::cellForRowAtIndexPath(platform::TableView& table,
                                                                                           platform::IndexPath path) {
  auto cell = carlist::dequeueRow(
      table, path, platform::weakBind(this, [](ChooseLikeCarViewController& page, int64_t row) { page.payAttentionToACar(row); }));
  // A row outside dataArr_ still gets a cell, but one that is not filled.
  if (path.row >= 0 && static_cast<std::size_t>(path.row) < dataArr_.size()) dealCarListModel(*dataArr_[path.row], *cell);
  return cell;
}

void ChooseLikeCarViewController::dealCarListModel(const CarListDataItem& item, AttentionCarTableViewCell& cell) const {
  // A missing channel name counts as empty, leaving just the channel type.
  fillCarRow(item, cell, item.channelName.value_or("") + item.channelType);
}

void ChooseLikeCarViewController::didSelectRowAtIndexPath(platform::TableView&, platform::IndexPath path) {
  if (path.row >= 0) openCarAtRow(static_cast<std::size_t>(path.row));
}

void ChooseLikeCarViewController::openCarAtRow(std::size_t row) {
  // Done before the range check, so the highlight goes even when the row no longer has a car.
  if (auto table = tableView_.lock()) table->deselectRowAtIndexPath(platform::IndexPath::forRow(static_cast<int>(row), 0), false);
  if (row >= dataArr_.size()) return;
  const std::string publishId = dataArr_[row]->Id.value_or("");
  auto page = std::make_shared<AuctionViewController>();
  page->setAuctionId(publishId);
  page->setControllerType(0);
  // Set before the push, so that viewDidAppear on the way back finds the flag and refreshData the
  // id. A car without an id leaves "" here, and the list then reloads from the top.
  currentPublishID_ = publishId;
  shouldRefresh_ = true;
  // Also hands the id to whoever set the callback, if anyone did.
  if (openedCar_) openedCar_(publishId);
  if (auto nav = navigationController()) nav->pushViewController(page, true);
}

std::shared_ptr<AttentionCarTableViewCell> ChooseLikeCarViewController::visibleCell(std::size_t row) const {
  return carlist::visibleRow(tableView_, row);
}

void ChooseLikeCarViewController::payAttenionToACar(const platform::Notification& notification) {
  // Works on dataArr_ and looks the cell up by row, so a car followed elsewhere shows its new mark
  // here without a reload.
  CarFollowToggle::flipFollowMark(dataArr_, notification, [this](std::size_t row) { return visibleCell(row); });
}

}  // namespace app
