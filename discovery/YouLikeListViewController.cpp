/*
 * Loads and shows two car lists behind a pair of tabs. Each list has its own request, whose answer
 * passes through a handler into a row vector, from which the table is then reloaded; rowsOf maps a
 * table to its vector. Paging of the subscription list rests on shared state: isPullDown_ says
 * whether the pending answer replaces or extends the rows, lastPublishId_ is the cursor, and
 * currentPublishID_ is the car to return to. They must be set before requestListData, and
 * isPullDown_ must hold until the answer is handled. The subscription condition lives in
 * YouLikeFilterSingleton, which the answer to a first page refills.
 */
#include "discovery/YouLikeListViewController.h"

#include "auction/AuctionViewController.h"
#include "core/BackButtonHandling.h"
#include "core/FullScreenTable.h"
#include "core/NavigationBarStyle.h"
#include "core/net/KDMNetworkEngines.h"
#include "core/session/UserManager.h"
#include "core/util/Palette.h"
#include "discovery/CarFollowToggle.h"
#include "discovery/YouLikeFilterSingleton.h"
#include "discovery/YouLikeFilterViewController.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/WeakBind.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "ui/NoInfoView.h"
#include "ui/ScrollViewRefresh.h"
#include "ui/TaviProgressHUD.h"

namespace app {

namespace {

constexpr char kNoMoreData[] = "没有更多数据";
// Cursor value that marks the end of the subscription list; loadNextPageData sends no request
// while lastPublishId_ holds it.
constexpr char kEndMark[] = "-1";
constexpr char kSystemCell[] = "systemRecommendedCell";
constexpr char kMenualCell[] = "menualTakeCell";
constexpr int kNoRecommendedType = 21;
constexpr int kNoSubscribedType = 22;
constexpr int kFailedLoadType = 12;
using MaskType = TaviProgressHUD::MaskType;

// Gives no value both when there is no current user and when the user has no session, and the
// callers pass that absence on to the request.
std::optional<std::string> currentSessionId() {
  auto user = UserManager::sharedInstance().currentUser();
  return user ? user->sessionId : std::nullopt;
}

// Treats an absent text and an empty one alike.
bool present(const std::optional<std::string>& text) { return text && !text->empty(); }

}  // namespace

// The follow request is not cancelled here, nor in viewDidDisappear: a toggle already sent may
// have taken effect on the server.
YouLikeListViewController::~YouLikeListViewController() {
  if (api_) api_->cancel();
  if (systemRecommenedCarApi_) systemRecommenedCarApi_->cancel();
  if (menualTable_) removeRefreshControl(*menualTable_);
}

// The page must already be owned by a shared_ptr, so this cannot run from the constructor. The two
// aliasing pointers share the page's ownership but point at its data source and delegate bases.
// The identifier has to be the one cellForRowAtIndexPath asks for with this table, because the
// cell layout is registered under it.
std::shared_ptr<platform::TableView> YouLikeListViewController::makeTable(platform::Rect frame,
                                                                          const std::string& identifier) {
  auto table = FullScreenTable::makeTable(frame, {.flushSeparators = platform::Color::rgb(217, 217, 217)});
  table->registerNib(AttentionCarTableViewCell::kLayoutName, identifier);
  auto self = std::static_pointer_cast<YouLikeListViewController>(shared_from_this());
  table->setDataSource(std::shared_ptr<platform::TableViewDataSource>(self, this));
  table->setDelegate(std::shared_ptr<platform::TableViewDelegate>(self, this));
  view()->addSubview(table);
  return table;
}

// The views are built before the two requests start, because the reply handlers reload the tables,
// which must exist by then.
void YouLikeListViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  attachBackButton(*this);
  addTabButton();
  extendViewBehindNavBar(*this, false);
  const platform::Rect area = view()->bounds();
  view()->setBackgroundColor(platform::Color::white());
  systemTable_ = makeTable(area, kSystemCell);
  // Starts below the strip: in an area 600 high it gets y 40 and height 560, while the recommended
  // list keeps the full area.
  menualTable_ = makeTable({0, kStripHeight, area.size.width, area.size.height - kStripHeight}, kMenualCell);

  indicaterView_ = platform::makeView<platform::View>(platform::Rect{0, 0, area.size.width, kStripHeight});
  indicaterView_->setBackgroundColor(palette::pageGrey());
  auto strip = platform::makeView<platform::Label>(platform::Rect{15, 0, area.size.width - 30, kStripHeight});
  strip->setText("设置订阅条件，新车上拍及时知道 >");
  strip->setFont(platform::Font::system(14));
  strip->setTextColor(palette::orange());
  indicaterView_->addSubview(strip);
  // A tap anywhere on the strip opens the editor (a plain button over it, so it takes the tap).
  auto open = platform::Button::make();
  open->setFrame(indicaterView_->bounds());
  open->addTarget(this, platform::ControlEventTouchUpInside,
                  platform::weakBind(this, [](YouLikeListViewController& page, platform::Control&) { page.gotoFilterView(); }));
  indicaterView_->addSubview(open);
  view()->addSubview(indicaterView_);

  // "0" stands for no cursor and no car to return to; requestListData and getPostData compare
  // currentPublishID_ with it.
  lastPublishId_ = "0";
  isPullDown_ = true;
  currentPublishID_ = "0";
  menualArr_.clear();
  systemArr_.clear();
  // The recommended list gets no such handler, since it has no pages; the destructor takes the
  // control off again.
  addPullToRefreshHandler(*menualTable_, platform::weakBind(this, [](YouLikeListViewController& page) { page.refreshData(); }),
                          platform::weakBind(this, [](YouLikeListViewController& page) { page.loadNextPageData(); }));
  // The call made through addTabButton came before the tables existed and changed no visibility,
  // so the selected tab is applied here.
  topTabPitchOn();
  refreshData();
  // Comes after refreshData because requestListData dismisses the HUD, which would take away the
  // loading message shown by this call.
  requestSystemRecommendedData();
}

void YouLikeListViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // The tabs live in the navigation bar, also when the page is pushed over a page that hides it.
  if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

// With the subscription tab open, the first appearance replaces the request from viewDidLoad if
// that is still pending. On the way back from a car page the reload goes out with the
// currentPublishID_ that openCar set.
void YouLikeListViewController::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  if (type_ == 1) refreshData();
}

void YouLikeListViewController::viewDidDisappear(bool animated) {
  BaseViewController::viewDidDisappear(animated);
  if (api_) api_->cancel();
  if (systemRecommenedCarApi_) systemRecommenedCarApi_->cancel();
  TaviProgressHUD::dismiss();
}

// ---- tabs ----

void YouLikeListViewController::addTabButton() {
  topButtonView_ = platform::makeView<platform::ImageView>(platform::Rect{0, 0, 2 * kTabWidth, 32});
  topButtonView_->setBackgroundColor(platform::Color::clear());
  topButtonView_->setImage(platform::Image::named("YouLike_tab1"));
  // Turned on explicitly so that taps reach the two buttons inside the image view.
  topButtonView_->setUserInteractionEnabled(true);
  const char* titles[2] = {"系统推荐", "手动订阅"};
  for (int i = 0; i < 2; ++i) {
    auto button = platform::Button::make();
    // Button 0 covers x 0 to 100 and has tag 100, button 1 covers 100 to 200 and has tag 101.
    button->setFrame({i * kTabWidth, 0, kTabWidth, 32});
    button->setTag(kRecommendedTag + i);
    button->setTitle(titles[i], platform::ControlState::Normal);
    button->setTitleColor(platform::Color::white(), platform::ControlState::Normal);
    button->setTitleColor(palette::orange(), platform::ControlState::Selected);
    button->addTarget(this, platform::ControlEventTouchUpInside,
                      platform::weakBind(this, [tag = kRecommendedTag + i](YouLikeListViewController& page, platform::Control&) {
                        page.topButtonClicked(tag);
                      }));
    topButtonView_->addSubview(button);
    tabButtons_[i] = button;
  }
  navigationItem().setTitleView(topButtonView_);
  // Applies a tab chosen with setType before the page loaded; any type but 0 opens the
  // subscription tab.
  topButtonClicked(type_ == 0 ? kRecommendedTag : kSubscribedTag);
}

// Changes the selection and the visible list without a request, so rows already loaded stay as
// they are. It also runs before the tables exist, from addTabButton.
void YouLikeListViewController::topButtonClicked(int tag) {
  for (auto& button : tabButtons_)
    if (button) button->setSelected(button->tag() == tag);
  // Any tag other than kRecommendedTag means the subscription list.
  type_ = tag == kRecommendedTag ? 0 : 1;
  if (topButtonView_) topButtonView_->setImage(platform::Image::named(tag == kRecommendedTag ? "YouLike_tab1" : "YouLike_tab2"));
  topTabPitchOn();
}

void YouLikeListViewController::topTabPitchOn() {
  // systemTable_ stands in for all three views, because viewDidLoad creates them together before
  // it calls this method.
  if (!systemTable_) return;
  systemTable_->setHidden(type_ != 0);
  menualTable_->setHidden(type_ == 0);
  indicaterView_->setHidden(type_ == 0);
}

// ---- the recommended list ----

void YouLikeListViewController::requestSystemRecommendedData() {
  if (systemRecommenedCarApi_) systemRecommenedCarApi_->cancel();
  // A notice left by an earlier empty answer or failure must not stay over the new result.
  if (systemTable_) removeNoInfoView(*systemTable_);
  // The loading message is needed just when there are no rows to look at.
  if (systemArr_.empty()) TaviProgressHUD::showWithStatus("努力加载中...", MaskType::None);
  systemRecommenedCarApi_ = std::make_shared<KDMGuessLikeCarsAPI>(currentSessionId(), false);
  systemRecommenedCarApi_->setSuccessBlock(platform::weakBind(
      this, [](YouLikeListViewController& page, const std::shared_ptr<KDMNetworkResponseBase>& r) { page.handleSystemReply(r); }));
  systemRecommenedCarApi_->setFailBlock(platform::weakBind(
      this, [](YouLikeListViewController& page, const std::optional<platform::HttpError>&) { page.handleSystemFailure(); }));
  systemRecommenedCarApi_->startInEngine(KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net));
}

// Result 0 takes the rows over, 2 is accepted quietly and leaves the stored rows alone, and other
// values show a server error. A response of another type is handled like a failed request.
void YouLikeListViewController::handleSystemReply(const std::shared_ptr<KDMNetworkResponseBase>& response) {
  auto reply = std::dynamic_pointer_cast<KDMGuessLikeCarsResponse>(response);
  if (!reply) {
    handleSystemFailure();
    return;
  }
  switch (reply->result()) {
    case 0:
      if (!reply->cars().empty()) {
        // Rows are appended, not replaced, so a call while the list holds rows would add to them.
        // Within this class the request is made at load, after the list is cleared, and from the
        // failure notice, which appears for an empty list.
        systemArr_.insert(systemArr_.end(), reply->cars().begin(), reply->cars().end());
        systemTable_->reloadData();
      } else {
        showNoInfoViewOfType(*systemTable_, kNoRecommendedType, nullptr);
      }
      TaviProgressHUD::dismiss();
      return;
    case 2:
      if (reply->cars().empty()) showNoInfoViewOfType(*systemTable_, kNoRecommendedType, nullptr);
      TaviProgressHUD::dismiss();
      return;
    default:
      TaviProgressHUD::dismiss();
      TaviProgressHUD::showInfoWithStatus("服务器返回异常");
  }
}

// With rows on screen a failure just takes the HUD away. An empty list gets the failure notice,
// whose callback repeats the request.
void YouLikeListViewController::handleSystemFailure() {
  TaviProgressHUD::dismiss();
  if (!systemArr_.empty() || !systemTable_) return;
  showNoInfoViewOfType(*systemTable_, kFailedLoadType, platform::weakBind(this, [](YouLikeListViewController& page) {
                         page.requestSystemRecommendedData();
                       }));
}

// ---- the subscription list ----

void YouLikeListViewController::refreshData() {
  // The reset comes first, since requestListData reads isPullDown_ and lastPublishId_ to build the
  // request.
  resetRequestData();
  requestListData();
}

// Leaves currentPublishID_ alone, so that a reload on the way back from a car page can still name
// that car.
void YouLikeListViewController::resetRequestData() {
  isPullDown_ = true;
  lastPublishId_ = "0";
}

void YouLikeListViewController::loadNextPageData() {
  // After the last page there is nothing to ask for until the next first page.
  if (lastPublishId_ == kEndMark) {
    showNoMoreData();
    // No request follows whose answer would end the indicator, so it is ended at once.
    if (menualTable_) endLoadMoreRefreshing(*menualTable_);
    return;
  }
  // Set before the request, so that the answer is added to the rows instead of replacing them.
  isPullDown_ = false;
  requestListData();
}

// Adds the paging values to the stored filter condition. For a next page with cursor "812" it
// sends lastPublishID "812", currentPublishID "0" and currentPage 1; on the way back from car
// "835" it sends lastPublishID "0", currentPublishID "835" and currentPage 0.
std::string YouLikeListViewController::getPostData() const {
  platform::Json req = YouLikeFilterSingleton::sharedInstance().model()->dictionaryOfChooseCarSelections();
  req["channelID"] = "0";
  req["pageSize"] = kPageSize;
  req["lastPublishID"] = lastPublishId_;
  req["currentPublishID"] = currentPublishID_;
  // This is a flag and not a page counter: it stays 1 for later pages, which the cursor tells
  // apart. An empty id, from a car without one, counts as no car.
  req["currentPage"] = !currentPublishID_.empty() && currentPublishID_ != "0" ? 0 : 1;
  return platform::convertJsonToString(req);
}

// isPullDown_ is read again when the answer arrives, so an earlier request has to be cancelled
// before its answer could be handled under the new value.
void YouLikeListViewController::requestListData() {
  if (api_) api_->cancel();
  if (menualTable_) {
    removeNoInfoView(*menualTable_);
    resetLoadMoreDataOver(*menualTable_);
  }
  TaviProgressHUD::dismiss();
  // A plain first page passes an empty string in place of the condition, and the condition in the
  // answer is then stored in the filter singleton. A next page, or a reload that names a car,
  // sends the full body from getPostData.
  const bool storedCondition = isPullDown_ && currentPublishID_ == "0";
  api_ = std::make_shared<KDMYouLikeMenualTakeAPI>(currentSessionId(), storedCondition ? std::string() : getPostData());
  api_->setSuccessBlock(platform::weakBind(
      this, [](YouLikeListViewController& page, const std::shared_ptr<KDMNetworkResponseBase>& r) { page.handleMenualReply(r); }));
  api_->setFailBlock(platform::weakBind(
      this, [](YouLikeListViewController& page, const std::optional<platform::HttpError>&) { page.handleMenualFailure(); }));
  api_->startInEngine(KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net));
}

// Result 0 carries rows; 2 ends the list and, on a first page, also empties it; other values keep
// the rows held so far.
void YouLikeListViewController::handleMenualReply(const std::shared_ptr<KDMNetworkResponseBase>& response) {
  auto reply = std::dynamic_pointer_cast<KDMYouLikeMenualTakeResponse>(response);
  if (!reply) {
    handleMenualFailure();
    return;
  }
  switch (reply->result()) {
    case 0:
      handleSuccessResponse(*reply);
      return;
    case 2:
      endLoading();
      if (isPullDown_) {
        menualArr_.clear();
        menualTable_->reloadData();
        // The condition is stored even when no car matches, so gotoFilterView can hand it to the
        // editor.
        YouLikeFilterSingleton::sharedInstance().setModel(reply->model());
      }
      showNoMoreData();
      addNoCarIcon();
      return;
    default:
      endLoading();
      if (present(reply->message())) TaviProgressHUD::showErrorWithStatus("服务器返回异常");
      addNoCarIcon();
  }
}

// Order matters here: the rows go in before endLoading, which compares their count with the page
// size, and the table is reloaded before it is scrolled to one of the new rows.
void YouLikeListViewController::handleSuccessResponse(const KDMYouLikeMenualTakeResponse& reply) {
  if (isPullDown_) menualArr_.clear();
  menualArr_.insert(menualArr_.end(), reply.dataArr().begin(), reply.dataArr().end());
  if (isPullDown_) YouLikeFilterSingleton::sharedInstance().setModel(reply.model());
  // Written after setModel so that it lands on the model now stored. A later page stores no new
  // model but still updates this text.
  YouLikeFilterSingleton::sharedInstance().model()->brandAndSeriesString = reply.brandAndSeriesString();
  // A reply without a cursor cannot be continued: it ends the list rather than send an absent one.
  lastPublishId_ = reply.lastPublishID().value_or(kEndMark);
  endLoading();
  menualTable_->reloadData();
  if (lastPublishId_ == kEndMark) showNoMoreData();
  addNoCarIcon();
  const int64_t index = reply.pageIndex();
  // The index is a row of the whole list. With 20 rows, 7 brings row 7 to the top, 0 needs no
  // scrolling, and 20 is out of range and ignored.
  if (index > 0 && static_cast<std::size_t>(index) < menualArr_.size()) {
    const auto path = platform::IndexPath::forRow(static_cast<int>(index), 0);
    menualTable_->scrollToRowAtIndexPath(path, platform::TableViewScrollPosition::Top, false);
  }
}

// Rows already loaded stay, with a short error message. An empty list gets the failure notice,
// whose callback starts again at the first page.
void YouLikeListViewController::handleMenualFailure() {
  endLoading();
  if (!menualArr_.empty()) {
    TaviProgressHUD::showErrorWithStatus("网络不给力呀", MaskType::None);
    return;
  }
  if (menualTable_) {
    showNoInfoViewOfType(*menualTable_, kFailedLoadType,
                         platform::weakBind(this, [](YouLikeListViewController& page) { page.refreshData(); }));
  }
}

// Ends the indicator of the gesture that isPullDown_ records, so it must run before that flag
// changes.
void YouLikeListViewController::endLoading() {
  if (menualTable_) {
    if (isPullDown_) {
      endPullDownRefreshing(*menualTable_);
    } else {
      endLoadMoreRefreshing(*menualTable_);
    }
  }
  // The total is compared, not the last page: 12 rows after the first page show the message, but
  // 20 plus 5 do not, and then the end cursor decides.
  if (menualArr_.size() < static_cast<std::size_t>(kPageSize)) showNoMoreData();
  // The car to return to serves one request; once that is answered or has failed, the next refresh
  // asks for a plain first page.
  currentPublishID_ = "0";
}

void YouLikeListViewController::showNoMoreData() {
  if (menualTable_) endLoadMoreDataOverWithMessage(*menualTable_, kNoMoreData);
}

// The old notice is removed first, so a failure notice gives way to the empty-list one and two
// never lie on top of each other.
void YouLikeListViewController::addNoCarIcon() {
  if (!menualTable_) return;
  removeNoInfoView(*menualTable_);
  if (menualArr_.empty()) showNoInfoViewOfType(*menualTable_, kNoSubscribedType, nullptr);
}

// ---- rows ----

const YouLikeListViewController::Rows& YouLikeListViewController::rowsOf(const platform::TableView& table) const {
  // Compares addresses; a table other than the subscription one is taken for the recommended list.
  return &table == menualTable_.get() ? menualArr_ : systemArr_;
}

int YouLikeListViewController::numberOfRowsInSection(platform::TableView& table, int) {
  return static_cast<int>(rowsOf(table).size());
}

// A reused cell may still carry another row's tag and content, so the tag, the callback and the
// car are set again on each call.
std::shared_ptr<platform::TableViewCell> YouLikeListViewController::cellForRowAtIndexPath(platform::TableView& table,
                                                                                         platform::IndexPath path) {
  const std::string identifier = &table == menualTable_.get() ? kMenualCell : kSystemCell;
  auto cell = std::dynamic_pointer_cast<AttentionCarTableViewCell>(table.dequeueReusableCellWithIdentifier(identifier, path));
  if (!cell) cell = std::make_shared<AttentionCarTableViewCell>();
  auto selected = platform::makeView<platform::View>(cell->frame());
  selected->setBackgroundColor(palette::selectedRowGrey());
  cell->setSelectedBackgroundView(selected);
  cell->setTag(AttentionCarTableViewCell::kRowTagBase + path.row);
  cell->setPayAttention(platform::weakBind(this, [](YouLikeListViewController& page, int64_t row) { page.payAttentionToACar(row); }));
  const auto& rows = rowsOf(table);
  // A row outside the vector leaves the cell unfilled instead of reading past the end.
  if (path.row >= 0 && static_cast<std::size_t>(path.row) < rows.size()) dealCarListModel(*rows[path.row], *cell);
  return cell;
}

// The channel text joins name and type without a separator; a missing name leaves the type alone.
void YouLikeListViewController::dealCarListModel(const CarListDataItem& item, AttentionCarTableViewCell& cell) const {
  fillCarRow(item, cell, item.channelName.value_or("") + item.channelType);
}

void YouLikeListViewController::didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath path) {
  // A negative row is dropped before the conversion to an unsigned index, where -1 would become a
  // huge number.
  if (path.row >= 0) openCar(table, static_cast<std::size_t>(path.row));
}

void YouLikeListViewController::openCar(platform::TableView& table, std::size_t row) {
  const auto& rows = rowsOf(table);
  if (row >= rows.size()) return;
  table.deselectRowAtIndexPath(platform::IndexPath::forRow(static_cast<int>(row), 0), false);
  const std::string publishId = rows[row]->Id.value_or("");
  // Kept for the reload in viewDidAppear, which sends it along. The recommended list is not
  // reloaded on return, so its cars are not recorded.
  if (&table == menualTable_.get()) currentPublishID_ = publishId;
  auto page = std::make_shared<AuctionViewController>();
  page->setAuctionId(publishId);
  page->setControllerType(0);
  if (auto nav = navigationController()) nav->pushViewController(page, true);
}

// The index is a row of the visible tab's list. The new state is shown after the server confirms
// it, so a refusal or a network failure leaves nothing to undo.
void YouLikeListViewController::payAttentionToACar(int64_t index) {
  // A toggle cannot be called back once the server made it: further taps wait for its answer.
  if (payAttenionApi_ && payAttenionApi_->isRequesting()) return;
  // The list and the car are the ones tapped, whatever tab shows when the answer comes.
  const bool subscription = type_ != 0;
  const Rows& rows = subscription ? menualArr_ : systemArr_;
  if (index < 0 || static_cast<std::size_t>(index) >= rows.size()) {
    TaviProgressHUD::showErrorWithStatus("关注失败，请稍后再试！", MaskType::None);
    return;
  }
  const auto item = rows[index];
  const bool followed = platform::boolValue(item->isAttention.value_or(""));
  // Both conditions are needed: a car with a bid can still be followed, but once followed it
  // cannot be unfollowed.
  if (platform::boolValue(item->isBid.value_or("")) && followed) {
    TaviProgressHUD::showErrorWithStatus("已出价的拍品不能进行取消关注操作", MaskType::None);
    return;
  }
  if (!present(item->Id) || !present(item->carSourceID)) {
    TaviProgressHUD::showErrorWithStatus("关注失败，请稍后再试！", MaskType::None);
    return;
  }
  // Copied out because the answer may come after the list has been replaced.
  const std::string auctionId = *item->Id;
  const bool toPayAttention = !followed;
  if (payAttenionApi_) payAttenionApi_->cancel();
  payAttenionApi_ = std::make_shared<KDMPayAttentionAPI>(currentSessionId(), auctionId, item->carSourceID);
  payAttenionApi_->setSuccessBlock(platform::weakBind(
      this, [auctionId, toPayAttention, subscription](YouLikeListViewController& page,
                                                      const std::shared_ptr<KDMNetworkResponseBase>& reply) {
        if (!reply || reply->result() != 0) {
          TaviProgressHUD::showErrorWithStatus(toPayAttention ? "关注失败，请稍后重试" : "取消关注失败，请稍后重试");
          return;
        }
        Rows& list = subscription ? page.menualArr_ : page.systemArr_;
        // Searched by id, since a refresh may have moved the car: tapped at row 3, it may be at
        // row 0 by now. Items without an id never match.
        for (std::size_t i = 0; i < list.size(); ++i) {
          if (list[i]->Id != auctionId) continue;
          // The item is updated before the cell, so the state is kept even when the table gives no
          // cell for the row.
          list[i]->isAttention = toPayAttention ? "1" : "0";
          auto table = subscription ? page.menualTable_ : page.systemTable_;
          auto cell = std::dynamic_pointer_cast<AttentionCarTableViewCell>(
              table->cellForRowAtIndexPath(platform::IndexPath::forRow(static_cast<int>(i), 0)));
          if (cell) cell->attentionStatus(toPayAttention);
          return;
        }
        TaviProgressHUD::showErrorWithStatus("操作失败，请稍后重试");
      }));
  payAttenionApi_->setFailBlock(platform::weakBind(this, [](YouLikeListViewController&, const std::optional<platform::HttpError>&) {
    TaviProgressHUD::showErrorWithStatus("网络不给力呀", MaskType::None);
  }));
  payAttenionApi_->startInEngine(KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net));
}

// The editor starts from the stored condition. Its callback and viewDidAppear may both refresh the
// list; the later refresh then cancels the earlier request.
void YouLikeListViewController::gotoFilterView() {
  auto nav = navigationController();
  if (!nav) return;
  auto editor = std::make_shared<YouLikeFilterViewController>();
  editor->setPostModel(YouLikeFilterSingleton::sharedInstance().model());
  editor->setRefreshTableView(platform::weakBind(this, [](YouLikeListViewController& page) { page.refreshData(); }));
  nav->pushViewController(editor, true);
}

}  // namespace app
