/*
 * Shows a paged car list with brand, filter and sort pages that open over it, and a second tab for
 * liked cars that covers the whole page. Choices made in the child pages are stored in one
 * selection model, and a new query is then built from that model together with the paging ids. Two
 * flags steer loading: one tells whether a reply replaces or extends the rows, the other holds
 * back paging while a rebuild runs. Opening and closing child pages goes through a single switch
 * method guarded by a transition flag.
 */
#include "discovery/ChooseCarViewController.h"

#include <utility>

#include "auction/channel/GetSockedPortManager.h"
#include "core/BackButtonHandling.h"
#include "core/CityButton.h"
#include "core/NavigationBarStyle.h"
#include "core/net/KDMNetworkEngines.h"
#include "core/session/UserManager.h"
#include "core/util/Palette.h"
#include "discovery/BranchViewController.h"
#include "discovery/CarListRows.h"
#include "discovery/CarPageEntry.h"
#include "discovery/ChooseCarHelper.h"
#include "discovery/ChooseLikeCarViewController.h"
#include "discovery/ClassifyViewController.h"
#include "discovery/LocationManager.h"
#include "discovery/SortViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/WeakBind.h"
#include "platform/ui/Window.h"
#include "ui/NoInfoView.h"
#include "ui/ScrollViewRefresh.h"
#include "ui/TaviProgressHUD.h"

namespace app {

namespace {

using carlist::kEndMark;
using MaskType = TaviProgressHUD::MaskType;

// Gives none when nobody is logged in; the list request is still made, just without a session id.
std::optional<std::string> currentSessionId() {
  auto user = UserManager::sharedInstance().currentUser();
  return user ? user->sessionId : std::nullopt;
}

bool present(const std::optional<std::string>& text) { return text && !text->empty(); }

}  // namespace

// The toggle reads rows and cells through these callbacks at the moment it needs them, so it works
// on the current list even after a reload. Both hold a bare this and must not run once the page is
// gone; the destructor cancels the toggle.
ChooseCarViewController::ChooseCarViewController()
    : BaseViewController(kLayoutName),
      follow_(std::make_shared<CarFollowToggle>(
          [this]() -> CarFollowToggle::Rows* { return &dataArr_; },
          [this](std::size_t row) { return visibleCell(row); })) {}

ChooseCarViewController::~ChooseCarViewController() {
  if (api_) api_->cancel();
  follow_->cancel();
  if (auto table = tableView_.lock()) removeRefreshControl(*table);
}

// Must run before a page is loaded, since the constructor refers to the layout by name only. It
// also registers the layouts of three child pages, which setUpBarAndChildPages creates later.
void ChooseCarViewController::registerLayout() {
  platform::LayoutRegistry::registerLayout(kLayoutName, [] {
    platform::LayoutObjects objects;
    const platform::Rect screen = platform::screenBounds();
    auto view = platform::makeView<platform::View>(screen);
    // Under the bar of brand, filter and sort.
    auto table = platform::makeView<platform::TableView>(
        platform::Rect{0, kBarHeight, screen.size.width, screen.size.height - kBarHeight});
    table->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
    view->addSubview(table);
    objects.outlets = {{"view", view}, {"tableView", table}};
    objects.topLevel = {view};
    return objects;
  });
  // The child pages over the list.
  ClassifyViewController::registerLayout();
  ChooseLikeCarViewController::registerLayout();
  SortViewController::registerLayout();
}

void ChooseCarViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  extendViewBehindNavBar(*this, false);
  if (carListType_ == 2) setTitle("全部拍品");
  auto table = outlet<platform::TableView>("tableView");
  tableView_ = table;
  if (table) table->setSeparatorColor(platform::Color::rgb(217, 217, 217));
  attachBackButton(*this);
  // List type 2 is the one whose query carries the selected cities, so the button to change them
  // appears there alone.
  if (carListType_ == 2) attachCityButton(*this);
  // A fresh channel address is ready before a car page opens.
  GetSockedPortManager::gettingSockedPort();
  auto& center = platform::NotificationCenter::defaultCenter();
  // A changed city selection invalidates the rows, so the list starts over from the top. The
  // callbacks are bound weakly, so a registered observer does not keep the page alive.
  observers_.push_back(center.addObserver(
      kCenterCitySelectionChangedNotification, nullptr,
      platform::weakBind(this, [](ChooseCarViewController& self, const platform::Notification&) { self.startNewQuery(); })));
  observers_.push_back(center.addObserver(
      kPayAttentionToACarSuccessNotification, nullptr,
      platform::weakBind(this, [](ChooseCarViewController& self, const platform::Notification& n) {
        self.payAttenionToACar(n);
      })));
  // Comes before the table check, so the bar, the tabs and the child pages exist even when the
  // layout has no table.
  setUpBarAndChildPages();
  if (!table) return;
  // The page must already be owned by a shared_ptr here. The two pointers built below share that
  // ownership while pointing at the data source and delegate parts of this same object.
  auto self = std::static_pointer_cast<ChooseCarViewController>(shared_from_this());
  carlist::setUpTable(*table, std::shared_ptr<platform::TableViewDataSource>(self, this),
                      std::shared_ptr<platform::TableViewDelegate>(self, this),
                      platform::weakBind(this, [](ChooseCarViewController& page) { page.refreshData(); }),
                      platform::weakBind(this, [](ChooseCarViewController& page) { page.loadNextPageData(); }));
}

void ChooseCarViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
}

void ChooseCarViewController::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  // The liked tab reloads the next time it shows.
  if (likeViewController_) likeViewController_->setShouldRefresh(true);
  // Runs on each appearance, including the return from a car page; resetRequestData decides
  // whether that is a fresh first page or a reload around the opened car.
  refreshData();
  // Pulling up is not held back by this reload.
  isPullingDown_ = false;
}

void ChooseCarViewController::viewDidDisappear(bool animated) {
  BaseViewController::viewDidDisappear(animated);
  // With the request cancelled no reply can be relied on to end the indicators, so they are ended
  // here. isPullDown_ still tells which of the two the last request had started.
  if (api_) api_->cancel();
  TaviProgressHUD::dismiss();
  isPullingDown_ = false;
  if (auto table = tableView_.lock()) {
    if (isPullDown_) {
      endPullDownRefreshingWithDelay(*table, false);
    } else {
      endLoadMoreRefreshing(*table);
    }
  }
}

// Passing no choice means close without changing the selection. The brand and sort handlers still
// start a new query in that case, while the filter handler does not. The liked tab is not among
// these pages, so back leaves the whole screen from there.
void ChooseCarViewController::backButtonPressed() {
  // A child page over the list closes first.
  if (currentSelectionController_ && currentSelectionController_ == branchViewcontroller_) {
    branchHandler(std::nullopt);
    return;
  }
  if (currentSelectionController_ && currentSelectionController_ == classiyfyViewController_) {
    // Closes the page; the ticks and the badge stay, the list keeps its filter.
    filterHandlerSelectionsArr(std::nullopt, filterNumber_, true);
    return;
  }
  if (currentSelectionController_ && currentSelectionController_ == sortViewController_) {
    sorthandler(std::nullopt);
    return;
  }
  BaseViewController::backButtonPressed();
}

// ---- the bar and its child pages ----

void ChooseCarViewController::setUpBarAndChildPages() {
  // Order matters: addTabButton comes last because it selects the starting tab at once, which may
  // show the liked page and needs both that page and the bar to exist. The child pages are only
  // created and attached here; their views are added in showChildPage.
  const platform::Rect screen = platform::screenBounds();
  barView_ = platform::makeView<KDMChooseCarBarButtonView>(platform::Rect{0, 0, screen.size.width, kBarHeight});
  barView_->setTitleArr({"品牌", "筛选", "排序"});
  barView_->setBarButtonClicked(platform::weakBind(
      this, [](ChooseCarViewController& self, long index, bool selected) { self.headerButtonClicked(index, selected); }));
  view()->addSubview(barView_);

  branchViewcontroller_ = std::make_shared<BranchViewController>();
  branchViewcontroller_->setCityId(getNowCityId());
  branchViewcontroller_->setChannalId(channelId_);
  branchViewcontroller_->setBrandAndSeriseSelection(platform::weakBind(
      this, [](ChooseCarViewController& self, const BrandAndSeriesModel& choice) { self.branchHandler(choice); }));
  addChildViewController(branchViewcontroller_);

  classiyfyViewController_ = std::make_shared<ClassifyViewController>();
  classiyfyViewController_->setCarListType(carListType_);
  classiyfyViewController_->setHandleSelections(platform::weakBind(
      this, [](ChooseCarViewController& self, const std::optional<ClassifyViewController::CodeLists>& codes, int64_t count,
               bool isFolding) { self.filterHandlerSelectionsArr(codes, count, isFolding); }));
  addChildViewController(classiyfyViewController_);

  sortViewController_ = std::make_shared<SortViewController>();
  sortViewController_->setSelectionOfSort(platform::weakBind(
      this, [](ChooseCarViewController& self, const std::string& name) { self.sorthandler(name); }));
  addChildViewController(sortViewController_);

  likeViewController_ = std::make_shared<ChooseLikeCarViewController>();
  likeViewController_->setChannelId(channelId_);
  likeViewController_->setCarListType(carListType_);
  // Setting both ids to the same car is what resetRequestData takes as a return from an opened
  // car, so the next refresh asks for the list around it.
  likeViewController_->setOpenedCar(platform::weakBind(this, [](ChooseCarViewController& self, const std::string& publishId) {
    self.setAuctionViewPublishID(publishId);
    self.setCurrentPublishID(publishId);
  }));
  addChildViewController(likeViewController_);

  addTabButton();
}

// An index outside the four known pages gives null, which headerButtonClicked checks before it
// opens anything.
std::shared_ptr<platform::ViewController> ChooseCarViewController::childPage(long index) const {
  if (index == kBrandPage) return branchViewcontroller_;
  if (index == kFilterPage) return classiyfyViewController_;
  if (index == kSortPage) return sortViewController_;
  if (index == kLikedPage) return likeViewController_;
  return nullptr;
}

void ChooseCarViewController::showChildPage(const std::shared_ptr<platform::ViewController>& page) {
  // Read once up front so that the begin and end calls stay paired. When this page itself is not
  // fully on screen, the child gets no appearance calls from here.
  const bool onScreen = appearanceState() == platform::AppearanceState::Appeared;
  if (onScreen) page->beginAppearanceTransition(true, false);
  view()->addSubview(page->view());
  page->didMoveToParentViewController(this);
  if (page == likeViewController_) setConstraitOfLikeCarsController();
  currentSelectionController_ = page;
  if (onScreen) page->endAppearanceTransition();
}

void ChooseCarViewController::setConstraitOfLikeCarsController() {
  // The liked tab covers the whole page, bar included, and follows its size.
  auto liked = likeViewController_->view();
  liked->setFrame(view()->bounds());
  liked->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
}

void ChooseCarViewController::addTabButton() {
  const double width = platform::screenBounds().size.width;
  // The title view is two fifths of the screen wide and each half one fifth: on a 375 point
  // screen, 150 in all and 75 per tab.
  topButtonView_ = platform::makeView<platform::View>(platform::Rect{0, 0, width / 2.5, 30});
  topButtonView_->setBackgroundColor(platform::Color::clear());
  topButtonView_->setUserInteractionEnabled(true);
  leftButtonView_ = platform::makeView<platform::ImageView>(platform::Rect{0, 0, width / 5, 30});
  rightButtonView_ = platform::makeView<platform::ImageView>(platform::Rect{width / 5, 0, width / 5, 30});
  topButtonView_->addSubview(leftButtonView_);
  topButtonView_->addSubview(rightButtonView_);
  const std::pair<const char*, int> tabs[] = {{"全部", kAllTabTag}, {"喜欢", kLikedTabTag}};
  for (const auto& [title, tag] : tabs) {
    // The button lies over the image view of its half and takes the same frame, so the images are
    // pure background and the tag alone identifies the tab.
    auto button = platform::Button::make();
    button->setFrame(tag == kAllTabTag ? leftButtonView_->frame() : rightButtonView_->frame());
    button->setTitle(title, platform::ControlState::Normal);
    button->titleLabel()->setFont(platform::Font::system(17));
    button->setTitleColor(platform::Color::white(), platform::ControlState::Normal);
    button->setTitleColor(palette::orange(), platform::ControlState::Selected);
    button->setTag(tag);
    button->addTarget(this, platform::ControlEventTouchUpInside,
                      platform::weakBind(this, [](ChooseCarViewController& self, platform::Control& sender) {
                        self.topButtonClicked(static_cast<platform::Button&>(sender));
                      }));
    topButtonView_->addSubview(button);
  }
  navigationItem().setTitleView(topButtonView_);
  // Calls the two-argument form, which skips the tap checks, so the button state, images and child
  // page are set up even though tabType_ already has its value.
  if (auto current = tabButton(tabType_ == 0 ? kAllTabTag : kLikedTabTag)) topButtonClicked(*current, true);
}

std::shared_ptr<platform::Button> ChooseCarViewController::tabButton(int tag) const {
  if (!topButtonView_) return nullptr;
  return std::dynamic_pointer_cast<platform::Button>(topButtonView_->viewWithTag(tag));
}

void ChooseCarViewController::updateTabImages() {
  const bool all = tabType_ == 0;
  leftButtonView_->setImage(platform::Image::named(all ? "YouLike_tab01s" : "YouLike_tab01").resizableImage({0, 20, 0, 0}));
  rightButtonView_->setImage(platform::Image::named(all ? "YouLike_tab02" : "YouLike_tab02s").resizableImage({0, 0, 0, 20}));
}

// The entry for user taps: ignored while pages are switching, and when the tapped tab is already
// lit.
void ChooseCarViewController::topButtonClicked(platform::Button& sender) {
  if (isTransition_) return;
  const int64_t tab = sender.tag() == kLikedTabTag ? 1 : 0;
  if (tab == tabType_ && sender.isSelected()) return;
  topButtonClicked(sender, true);
}

// The unnamed bool only selects this overload. tabType_ has to be updated before topTabPitchOn,
// because headerButtonClicked checks it and would refuse to open the liked page under the old tab.
void ChooseCarViewController::topButtonClicked(platform::Button& sender, bool) {
  tabType_ = sender.tag() == kLikedTabTag ? 1 : 0;
  for (int tag : {kAllTabTag, kLikedTabTag})
    if (auto button = tabButton(tag)) button->setSelected(tag == sender.tag());
  updateTabImages();
  topTabPitchOn();
}

// The liked tab is treated as a fourth page: choosing it opens that page, and going back to the
// first tab closes whichever page is open.
void ChooseCarViewController::topTabPitchOn() { headerButtonClicked(kLikedPage, tabType_ != 0); }

// The single switch for child pages: it opens one, swaps one for another or closes the current
// one. isTransition_ blocks further calls until the switch is done, so each path that sets it must
// also clear it.
void ChooseCarViewController::headerButtonClicked(long index, bool selected) {
  if (isTransition_) return;
  // These two checks keep tabs and pages in step: the liked page opens only under its tab, and the
  // bar buttons do nothing while that tab is on.
  if (tabType_ == 0 && index == kLikedPage && selected) return;
  if (tabType_ == 1 && index != kLikedPage) return;
  auto page = childPage(index);
  if (selected && !page) {
    // A page not available here: the button does not stay lit over the plain list.
    if (barView_ && index != kLikedPage) barView_->setButtonSelectedStatus(index, false);
    return;
  }
  isTransition_ = true;
  auto current = currentSelectionController_;
  if (current && selected) {
    // The page asked for is already open, so there is nothing to swap; the flag has to be cleared
    // before leaving.
    if (current == page) {
      isTransition_ = false;
      return;
    }
    // The old view is removed and the new page becomes current only when the transition finished;
    // otherwise the old page stays current. The flag is cleared in the callback either way, which
    // is why this path returns with it still set.
    transitionFromViewController(
        current, page, kTransitionSeconds, 0, {},
        platform::weakBind(this, [current, page](ChooseCarViewController& self, bool finished) {
          if (finished) {
            if (current->isViewLoaded()) current->view()->removeFromSuperview();
            self.showChildPage(page);
          }
          self.isTransition_ = false;
        }));
    return;
  }
  // Closes whichever page is current; index is used only to decide which buttons go dark.
  if (current && !selected) {
    removeCurrentViewController();
    if (barView_) {
      if (index == kLikedPage) {
        // Swapping a brand, filter or sort page for the liked page does not touch the bar, so a
        // button may still be lit from before. Leaving the liked tab therefore clears all three.
        for (long i : {kBrandPage, kFilterPage, kSortPage}) barView_->setButtonSelectedStatus(i, false);
      } else {
        barView_->setButtonSelectedStatus(index, false);
      }
    }
  } else if (selected) {
    showChildPage(page);
  }
  isTransition_ = false;
}

void ChooseCarViewController::removeCurrentViewController() {
  if (!currentSelectionController_) return;
  // The field is emptied first, so code run by the calls below already sees no open page. The page
  // object itself lives on in its own member and can be shown again.
  auto page = std::exchange(currentSelectionController_, nullptr);
  // Besides this page being on screen, the child's view must really sit in this view; otherwise it
  // would be told to disappear without having been shown here.
  const bool onScreen = appearanceState() == platform::AppearanceState::Appeared && page->isViewLoaded() &&
                        page->view()->superview() == view();
  if (onScreen) page->beginAppearanceTransition(false, false);
  page->willMoveToParentViewController(nullptr);
  if (page->isViewLoaded()) page->view()->removeFromSuperview();
  if (onScreen) page->endAppearanceTransition();
}

// With no choice the model and the button text stay as they are, yet the page closes and the list
// reloads.
void ChooseCarViewController::branchHandler(const std::optional<BrandAndSeriesModel>& choice) {
  if (choice) {
    postModel_.brandArr = {choice->brandID};
    postModel_.seriesArr = {choice->seriesID};
    const bool allBrands = choice->brandID == BrandAndSeriesModel::kAll;
    const bool allSeries = choice->seriesID == BrandAndSeriesModel::kAll;
    // The button shows the narrowest choice: the series name, the brand name when all series are
    // taken, or the plain "品牌" when all brands are.
    updateBrandButtonText(allBrands ? std::string("品牌") : allSeries ? choice->brandName : choice->seriesName);
  }
  headerButtonClicked(kBrandPage, false);
  startNewQuery();
}

// The four lists are matched by position: price, age, condition, auction type. The filter page
// must deliver them in that order. With codes and isFolding false, the list reloads under a filter
// page that stays open.
void ChooseCarViewController::filterHandlerSelectionsArr(
    const std::optional<std::array<ChooseCarSelectionsModel::Codes, 4>>& codes, int64_t selectionNumber,
    bool isFolding) {
  if (codes) {
    postModel_.priceArr = (*codes)[0];
    postModel_.ageArr = (*codes)[1];
    postModel_.conditionArr = (*codes)[2];
    postModel_.auctionTypeArr = (*codes)[3];
  }
  // The badge follows the count even without codes, which is why the back button passes the stored
  // filterNumber_ to leave it unchanged.
  addNumberLabel(selectionNumber);
  filterNumber_ = selectionNumber;
  if (codes) startNewQuery();
  if (isFolding) headerButtonClicked(kFilterPage, false);
}

void ChooseCarViewController::sorthandler(const std::optional<std::string>& sortName) {
  if (sortName) {
    postModel_.sortArr = {ChooseCarHelper::sharedInstance().transferSortType(*sortName)};
    const std::size_t length = platform::utf16Length(*sortName);
    // The button has room for a short text, so it takes the last four UTF-16 units: "车价由低到高" has
    // six and becomes "由低到高". A name with fewer than five gives the plain "排序".
    updateSortButtonText(length < 5 ? std::string("排序") : platform::utf16Suffix(*sortName, 4));
  }
  headerButtonClicked(kSortPage, false);
  startNewQuery();
}

void ChooseCarViewController::updateBrandButtonText(const std::string& text) {
  if (barView_) barView_->setBarViewTitle(text, kBrandPage);
}

void ChooseCarViewController::updateSortButtonText(const std::string& text) {
  if (barView_) barView_->setBarViewTitle(text, kSortPage);
}

void ChooseCarViewController::addNumberLabel(int64_t count) {
  if (!barView_) return;
  // The badge is created on first use and reused afterwards. Its corner radius of 8 is half of its
  // 16 point side, which makes it round.
  if (!numberLabel_) {
    const double width = platform::screenBounds().size.width;
    numberLabel_ = platform::makeView<platform::Label>(platform::Rect{width * 0.5 - 38, 15, 16, 16});
    numberLabel_->layer().setCornerRadius(8);
    numberLabel_->setClipsToBounds(true);
    numberLabel_->setFont(platform::Font::system(10));
    numberLabel_->setTextColor(platform::Color::white());
    numberLabel_->setTextAlignment(platform::TextAlignment::Center);
    numberLabel_->setBackgroundColor(palette::orange());
    barView_->addSubview(numberLabel_);
  }
  numberLabel_->setHidden(count < 1);
  if (count >= 1) numberLabel_->setText(std::to_string(count));
}

// ---- loading ----

void ChooseCarViewController::refreshData() {
  // The reset must come first, because requestListData builds the request from the ids it sets.
  resetRequestData();
  requestListData();
}

void ChooseCarViewController::startNewQuery() {
  // The query is new even when a car was opened from the list before: no place to come back to.
  auctionViewPublishID_ = "0";
  // Used up by the first rebuild reply that arrives, which then scrolls to the top; an ordinary
  // refresh leaves the scroll position alone.
  showsFromTop_ = true;
  refreshData();
}

void ChooseCarViewController::resetRequestData() {
  // isPullDown_ makes the reply replace the rows, while isPullingDown_ makes loadNextPageData
  // ignore pulls until loading ends.
  isPullDown_ = true;
  isPullingDown_ = true;
  // True only when both ids name the same real car. With "123" in both, the list is reloaded
  // around car 123; with "0" in both they are equal, but the zero test makes it a fresh first
  // page.
  const bool backFromOpenedCar = currentPublishID_ && auctionViewPublishID_ == *currentPublishID_ &&
                                 platform::integerValue(auctionViewPublishID_) != 0;
  if (backFromOpenedCar) {
    // The cursor is taken again from the last loaded row, which also replaces an end mark left by
    // the last page. With no rows the old cursor stays.
    if (!dataArr_.empty()) lastPublishId_ = dataArr_.back()->Id.value_or("0");
    return;
  }
  currentPublishID_ = "0";
  lastPublishId_ = "0";
}

void ChooseCarViewController::loadNextPageData() {
  // During a rebuild the cursor may already be reset to "0", and loading on from there would
  // append the first page to the old rows.
  if (isPullingDown_) return;
  // After the last page there is nothing to ask for until the next rebuild.
  if (lastPublishId_ == kEndMark) {
    showNoMoreData();
    if (auto table = tableView_.lock()) endLoadMoreRefreshing(*table);
    return;
  }
  // Clearing the opened car makes this a plain paging request, and isPullDown_ false makes the
  // reply extend the rows.
  currentPublishID_ = "0";
  isPullDown_ = false;
  requestListData();
}

void ChooseCarViewController::requestListData() {
  // At most one list request is wanted at a time: a late reply to an earlier query would otherwise
  // mix with the state of the new one.
  if (api_) api_->cancel();
  auto table = tableView_.lock();
  if (table) {
    removeNoInfoView(*table);
    resetLoadMoreDataOver(*table);
  }
  TaviProgressHUD::dismiss();
  // The overlay appears only when there are no rows to look at and the table is not pulled below
  // its top; a negative offset means the pull indicator is already visible.
  if (dataArr_.empty() && (!table || table->contentOffset().y >= 0)) {
    TaviProgressHUD::showWithStatus("努力加载中...", MaskType::None);
  }
  api_ = std::make_shared<KDMCarListAPI>(currentSessionId(), getPostData());
  // The page holds api_, so the callbacks bind the page weakly; a strong reference would keep the
  // two alive through each other.
  api_->setSuccessBlock(platform::weakBind(
      this, [](ChooseCarViewController& page, const std::shared_ptr<KDMNetworkResponseBase>& response) {
        page.handleReply(response);
      }));
  api_->setFailBlock(platform::weakBind(
      this, [](ChooseCarViewController& page, const std::optional<platform::HttpError>&) { page.handleFailure(); }));
  api_->startInEngine(KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net));
}

void ChooseCarViewController::handleReply(const std::shared_ptr<KDMNetworkResponseBase>& response) {
  auto reply = std::dynamic_pointer_cast<KDMCarListResponse>(response);
  // A reply of another type cannot be read as a car list and is handled like a failed request.
  if (!reply) {
    handleFailure();
    return;
  }
  auto table = tableView_.lock();
  switch (reply->result()) {
    case 0:
      handleNetWorkData(*reply);
      return;
    case 1:
      TaviProgressHUD::showErrorWithStatus("session失效");
      return;
    // No cars in the answer. After a rebuild the old rows no longer apply and are cleared; after a
    // paging request they stay, and only the end of the list is marked.
    case 2:
      endLoading();
      if (isPullDown_) {
        dataArr_.clear();
        if (table) table->reloadData();
      }
      showNoMoreData();
      addNoCarIcon();
      TaviProgressHUD::dismiss();
      return;
    default:
      endLoading();
      // The server's message only decides whether an error is shown; the text displayed is fixed.
      if (present(reply->message())) {
        TaviProgressHUD::showErrorWithStatus("服务器返回异常");
      } else {
        TaviProgressHUD::dismiss();
      }
      addNoCarIcon();
  }
}

// The rows are updated before endLoading, which passes on their count, and the table is reloaded
// before the scroll offset is set, so that the offset applies to the new content.
void ChooseCarViewController::handleNetWorkData(const KDMCarListResponse& reply) {
  if (isPullDown_) dataArr_.clear();
  const auto& cars = reply.auctionListEntity();
  dataArr_.insert(dataArr_.end(), cars.begin(), cars.end());
  // A reply without a cursor cannot be continued: it counts as the last page rather than sending
  // an absent cursor (which would ask for the first page again).
  lastPublishId_ = reply.lastPublishID().value_or(kEndMark);
  // The reload around an opened car is now done. With both ids back at "0", the next appearance
  // asks for the first page unless another car is opened.
  auctionViewPublishID_ = "0";
  currentPublishID_ = "0";
  endLoading();
  TaviProgressHUD::dismiss();
  if (auto table = tableView_.lock()) {
    table->reloadData();
    // The test of isPullDown_ comes first, so a paging reply does not use up showsFromTop_. The
    // offset is the negative top inset, which puts the first row just under the inset.
    if (isPullDown_ && std::exchange(showsFromTop_, false)) table->setContentOffset({0, -table->contentInset().top});
  }
  if (lastPublishId_ == kEndMark) showNoMoreData();
  addNoCarIcon();
}

// Rows already loaded stay usable, so a short notice is enough. An empty list gets a full view
// instead, with a callback to load again.
void ChooseCarViewController::handleFailure() {
  endLoading();
  if (!dataArr_.empty()) {
    TaviProgressHUD::showInfoWithStatus("网络不给力呀", MaskType::None);
    return;
  }
  TaviProgressHUD::dismiss();
  if (auto table = tableView_.lock()) {
    showNoInfoViewOfType(*table, kFailedLoadType,
                         platform::weakBind(this, [](ChooseCarViewController& page) { page.reloadCarListData(); }));
  }
}

void ChooseCarViewController::endLoading() {
  // Cleared outside the table check, so paging is not left blocked when the table is already gone.
  isPullingDown_ = false;
  if (auto table = tableView_.lock()) carlist::endLoading(*table, isPullDown_, dataArr_.size());
}

void ChooseCarViewController::showNoMoreData() {
  if (auto table = tableView_.lock()) carlist::showNoMoreData(*table);
}

void ChooseCarViewController::addNoCarIcon() {
  auto table = tableView_.lock();
  if (!table) return;
  // The previous notice goes first, so repeated calls do not stack views and a list that now has
  // rows shows none.
  removeNoInfoView(*table);
  if (!dataArr_.empty()) return;
  int type = kAllEndedType;
  // The most specific reason wins: an active filter before the city, and the city before the
  // general notice. A sort choice alone counts as a filter here, because its list is then no
  // longer ["0"].
  if (isHaveFiler()) {
    type = kNoMatchType;
  } else if (carListType_ == 2 && platform::integerValue(getNowCityId()) != 0) {
    type = kNoCarsInCityType;
  }
  showNoInfoViewOfType(*table, type, nullptr);
}

// Gives one id for the brand page and the empty notice, "0" when no city applies. The list request
// itself uses getNowCityIdArr, which can hold several.
std::string ChooseCarViewController::getNowCityId() const {
  if (carListType_ != 2) return "0";
  auto city = LocationManager::selectedCityName();
  return city ? LocationManager::getCityIdByCityName(*city) : "0";
}

bool ChooseCarViewController::isHaveFiler() const {
  const platform::Json selections = postModel_.dictionaryOfChooseCarSelections();
  for (const auto& [key, value] : selections.items()) {
    // Channel and city are not the user's filter choices on this page; getPostData overwrites both
    // from elsewhere.
    if (key == "channelID" || key == "citySearch") continue;
    if (key == "attentionSearch" || key == "partnerSearch") {
      if (value != "0") return true;
      continue;
    }
    // A list is a filter unless it is exactly ["0"]; an empty one is a filter too.
    if (value != platform::Json::array({"0"})) return true;
  }
  return false;
}

std::string ChooseCarViewController::getPostData() const {
  // Works on a copy, so the values set below do not reach postModel_ and do not influence
  // isHaveFiler. Empty ids are sent as "0".
  platform::Json req = postModel_.dictionaryOfChooseCarSelections();
  req["channelID"] = channelId_.empty() ? "0" : channelId_;
  req["citySearch"] = carListType_ == 2 ? platform::Json(ChooseCarHelper::getNowCityIdArr()) : platform::Json::array({"0"});
  req["partnerSearch"] = isPartnerSearch_ ? 1 : 0;
  req["pageSize"] = kPageSize;
  req["lastPublishID"] = lastPublishId_.empty() ? "0" : lastPublishId_;
  const std::string current = currentPublishID_.value_or("0");
  req["currentPublishID"] = current.empty() ? "0" : current;
  // The page number depends only on the opened car: with currentPublishID "123" it is 0, with "0"
  // or an empty id it is 1. Later pages are told apart by lastPublishID, not by this number.
  req["currentPage"] = current.empty() || current == "0" ? 1 : 0;
  return platform::convertJsonToString(req);
}

// ---- rows ----

int ChooseCarViewController::numberOfRowsInSection(platform::TableView&, int) {
  // Must match dataArr_ as the table last saw it, so each change to the rows needs a reloadData.
  return static_cast<int>(dataArr_.size());
}

std::shared_ptr<platform::TableViewCell> ChooseCarViewController::cellForRowAtIndexPath(platform::TableView& table,
                                                                                       platform::IndexPath path) {
  auto cell = carlist::dequeueRow(
      table, path, platform::weakBind(this, [](ChooseCarViewController& page, int64_t row) { page.payAttentionToACar(row); }));
  // The row is checked against the current list, and a row outside it still returns a cell, only
  // unfilled.
  if (path.row >= 0 && static_cast<std::size_t>(path.row) < dataArr_.size()) dealCarListModel(*dataArr_[path.row], *cell);
  return cell;
}

void ChooseCarViewController::dealCarListModel(const CarListDataItem& item, AttentionCarTableViewCell& cell) const {
  // List type 2 can mix channels, so each row shows its own channel name and type; the other types
  // show one fixed text.
  fillCarRow(item, cell, carListType_ == 2 ? item.channelName.value_or("") + item.channelType : "正在投标");
}

void ChooseCarViewController::didSelectRowAtIndexPath(platform::TableView&, platform::IndexPath path) {
  if (path.row >= 0) openCarAtRow(static_cast<std::size_t>(path.row));
}

void ChooseCarViewController::openCarAtRow(std::size_t row) {
  if (row >= dataArr_.size()) return;
  // Copied out of the row, so the id stays valid if the list is rebuilt while the car page opens.
  const std::string publishId = dataArr_[row]->Id.value_or("");
  // Remembers the opened car as half of the check in resetRequestData. The list returns to it only
  // if auctionViewPublishID_ is set to the same id by then.
  currentPublishID_ = publishId;
  if (auto table = tableView_.lock()) table->deselectRowAtIndexPath(platform::IndexPath::forRow(static_cast<int>(row), 0), false);
  pushLiveCarPageFromList(*this, publishId);
}

std::shared_ptr<AttentionCarTableViewCell> ChooseCarViewController::visibleCell(std::size_t row) const {
  return carlist::visibleRow(tableView_, row);
}

// ---- follows ----

void ChooseCarViewController::payAttentionToACar(int64_t row) { follow_->payAttentionToACar(row); }

// One letter apart from payAttentionToACar: that one starts a follow from a tap on a row here,
// while this one reacts to the notification of a successful follow and updates the mark in the
// loaded rows.
void ChooseCarViewController::payAttenionToACar(const platform::Notification& notification) {
  CarFollowToggle::flipFollowMark(dataArr_, notification, [this](std::size_t row) { return visibleCell(row); });
}

}  // namespace app
