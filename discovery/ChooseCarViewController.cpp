#include "discovery/ChooseCarViewController.h"

#include "auction/channel/GetSockedPortManager.h"
#include "core/BackButtonHandling.h"
#include "core/CityButton.h"
#include "core/NavigationBarStyle.h"
#include "core/net/KDMNetworkEngines.h"
#include "core/session/UserManager.h"
#include "discovery/CarPageEntry.h"
#include "discovery/ChooseCarHelper.h"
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

constexpr char kNoMoreData[] = "没有更多数据";
constexpr char kEndMark[] = "-1";
using MaskType = TaviProgressHUD::MaskType;

std::optional<std::string> currentSessionId() {
  auto user = UserManager::sharedInstance().currentUser();
  return user ? user->sessionId : std::nullopt;
}

bool present(const std::optional<std::string>& text) { return text && !text->empty(); }

}  // namespace

ChooseCarViewController::ChooseCarViewController() : BaseViewController(kLayoutName) {}

ChooseCarViewController::~ChooseCarViewController() {
  if (api_) api_->cancel();
  if (payAttenionApi_) payAttenionApi_->cancel();
  if (auto table = tableView_.lock()) removeRefreshControl(*table);
}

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
  if (carListType_ == 2) attachCityButton(*this);
  // A fresh channel address is ready before a car page opens.
  GetSockedPortManager::gettingSockedPort();
  auto& center = platform::NotificationCenter::defaultCenter();
  observers_.push_back(center.addObserver(
      kCenterCitySelectionChangedNotification, nullptr,
      platform::weakBind(this, [](ChooseCarViewController& self, const platform::Notification&) { self.refreshData(); })));
  observers_.push_back(center.addObserver(
      kPayAttentionToACarSuccessNotification, nullptr,
      platform::weakBind(this, [](ChooseCarViewController& self, const platform::Notification& n) {
        self.payAttenionToACar(n);
      })));
  setUpBarAndChildPages();
  if (!table) return;
  // No separator lines under the last row.
  table->setTableFooterView(platform::makeView<platform::View>(platform::Rect{0, 0, table->bounds().size.width, 0}));
  table->registerNib(AttentionCarTableViewCell::kLayoutName, AttentionCarTableViewCell::kLayoutName);
  table->setSeparatorInset({0, 0, 0, 0});
  table->setLayoutMargins({0, 0, 0, 0});
  auto self = std::static_pointer_cast<ChooseCarViewController>(shared_from_this());
  table->setDataSource(std::shared_ptr<platform::TableViewDataSource>(self, this));
  table->setDelegate(std::shared_ptr<platform::TableViewDelegate>(self, this));
  addPullToRefreshHandler(*table, platform::weakBind(this, [](ChooseCarViewController& page) { page.refreshData(); }),
                          platform::weakBind(this, [](ChooseCarViewController& page) { page.loadNextPageData(); }));
}

void ChooseCarViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  if (auto handBack = std::exchange(openedCarHandBack_, nullptr)) setAuctionViewPublishID(handBack());
}

void ChooseCarViewController::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  refreshData();
  // Pulling up is not held back by this reload.
  isPullingDown_ = false;
}

void ChooseCarViewController::viewDidDisappear(bool animated) {
  BaseViewController::viewDidDisappear(animated);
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

void ChooseCarViewController::backButtonPressed() {
  // A child page over the list closes first.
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
  const platform::Rect screen = platform::screenBounds();
  barView_ = platform::makeView<KDMChooseCarBarButtonView>(platform::Rect{0, 0, screen.size.width, kBarHeight});
  barView_->setTitleArr({"品牌", "筛选", "排序"});
  barView_->setBarButtonClicked(platform::weakBind(
      this, [](ChooseCarViewController& self, long index, bool selected) { self.headerButtonClicked(index, selected); }));
  view()->addSubview(barView_);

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
}

std::shared_ptr<platform::ViewController> ChooseCarViewController::childPage(long index) const {
  if (index == kFilterPage) return classiyfyViewController_;
  if (index == kSortPage) return sortViewController_;
  return nullptr;
}

void ChooseCarViewController::showChildPage(const std::shared_ptr<platform::ViewController>& page) {
  view()->addSubview(page->view());
  page->didMoveToParentViewController(this);
  currentSelectionController_ = page;
}

void ChooseCarViewController::headerButtonClicked(long index, bool selected) {
  if (isTransition_) return;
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
    if (current == page) {
      isTransition_ = false;
      return;
    }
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
  if (current && !selected) {
    removeCurrentViewController();
    if (barView_) {
      if (index == kLikedPage) {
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
  currentSelectionController_->willMoveToParentViewController(nullptr);
  if (currentSelectionController_->isViewLoaded()) currentSelectionController_->view()->removeFromSuperview();
  currentSelectionController_.reset();
}

void ChooseCarViewController::branchHandler(const std::optional<BrandAndSeriesModel>& choice) {
  if (choice) {
    postModel_.brandArr = {choice->brandID};
    postModel_.seriesArr = {choice->seriesID};
    const bool allBrands = choice->brandID == BrandAndSeriesModel::kAll;
    const bool allSeries = choice->seriesID == BrandAndSeriesModel::kAll;
    updateBrandButtonText(allBrands ? std::string("品牌") : allSeries ? choice->brandName : choice->seriesName);
  }
  headerButtonClicked(kBrandPage, false);
  refreshData();
}

void ChooseCarViewController::filterHandlerSelectionsArr(
    const std::optional<std::array<ChooseCarSelectionsModel::Codes, 4>>& codes, int64_t selectionNumber,
    bool isFolding) {
  if (codes) {
    postModel_.priceArr = (*codes)[0];
    postModel_.ageArr = (*codes)[1];
    postModel_.conditionArr = (*codes)[2];
    postModel_.auctionTypeArr = (*codes)[3];
  }
  addNumberLabel(selectionNumber);
  filterNumber_ = selectionNumber;
  if (codes) refreshData();
  if (isFolding) headerButtonClicked(kFilterPage, false);
}

void ChooseCarViewController::sorthandler(const std::optional<std::string>& sortName) {
  if (sortName) {
    postModel_.sortArr = {ChooseCarHelper::sharedInstance().transferSortType(*sortName)};
    const std::size_t length = platform::utf16Length(*sortName);
    updateSortButtonText(length < 5 ? std::string("排序") : platform::utf16Suffix(*sortName, 4));
  }
  headerButtonClicked(kSortPage, false);
  refreshData();
}

void ChooseCarViewController::updateBrandButtonText(const std::string& text) {
  if (barView_) barView_->setBarViewTitle(text, kBrandPage);
}

void ChooseCarViewController::updateSortButtonText(const std::string& text) {
  if (barView_) barView_->setBarViewTitle(text, kSortPage);
}

void ChooseCarViewController::addNumberLabel(int64_t count) {
  if (!barView_) return;
  if (!numberLabel_) {
    const double width = platform::screenBounds().size.width;
    numberLabel_ = platform::makeView<platform::Label>(platform::Rect{width * 0.5 - 38, 15, 16, 16});
    numberLabel_->layer().setCornerRadius(8);
    numberLabel_->setClipsToBounds(true);
    numberLabel_->setFont(platform::Font::system(10));
    numberLabel_->setTextColor(platform::Color::white());
    numberLabel_->setTextAlignment(platform::TextAlignment::Center);
    numberLabel_->setBackgroundColor(platform::Color::rgb(255, 132, 0));
    barView_->addSubview(numberLabel_);
  }
  numberLabel_->setHidden(count < 1);
  if (count >= 1) numberLabel_->setText(std::to_string(count));
}

// ---- loading ----

void ChooseCarViewController::refreshData() {
  resetRequestData();
  requestListData();
}

void ChooseCarViewController::resetRequestData() {
  isPullDown_ = true;
  isPullingDown_ = true;
  const bool backFromOpenedCar = currentPublishID_ && auctionViewPublishID_ == *currentPublishID_ &&
                                 platform::integerValue(auctionViewPublishID_) != 0;
  if (backFromOpenedCar) {
    if (!dataArr_.empty()) lastPublishId_ = dataArr_.back()->Id.value_or("0");
    return;
  }
  currentPublishID_ = "0";
  lastPublishId_ = "0";
}

void ChooseCarViewController::loadNextPageData() {
  if (isPullingDown_) return;
  // After the last page there is nothing to ask for until the next rebuild.
  if (lastPublishId_ == kEndMark) {
    showNoMoreData();
    if (auto table = tableView_.lock()) endLoadMoreRefreshing(*table);
    return;
  }
  currentPublishID_ = "0";
  isPullDown_ = false;
  requestListData();
}

void ChooseCarViewController::requestListData() {
  if (api_) api_->cancel();
  auto table = tableView_.lock();
  if (table) {
    removeNoInfoView(*table);
    resetLoadMoreDataOver(*table);
  }
  TaviProgressHUD::dismiss();
  if (dataArr_.empty() && (!table || table->contentOffset().y >= 0)) {
    TaviProgressHUD::showWithStatus("努力加载中...", MaskType::None);
  }
  api_ = std::make_shared<KDMCarListAPI>(currentSessionId(), getPostData());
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
      if (present(reply->message())) {
        TaviProgressHUD::showErrorWithStatus("服务器返回异常");
      } else {
        TaviProgressHUD::dismiss();
      }
      addNoCarIcon();
  }
}

void ChooseCarViewController::handleNetWorkData(const KDMCarListResponse& reply) {
  if (isPullDown_) dataArr_.clear();
  const auto& cars = reply.auctionListEntity();
  dataArr_.insert(dataArr_.end(), cars.begin(), cars.end());
  // A reply without a cursor cannot be continued: it counts as the last page rather than sending
  // an absent cursor (which would ask for the first page again).
  lastPublishId_ = reply.lastPublishID().value_or(kEndMark);
  auctionViewPublishID_ = "0";
  currentPublishID_ = "0";
  endLoading();
  TaviProgressHUD::dismiss();
  if (auto table = tableView_.lock()) table->reloadData();
  if (lastPublishId_ == kEndMark) showNoMoreData();
  addNoCarIcon();
}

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
  isPullingDown_ = false;
  auto table = tableView_.lock();
  if (!table) return;
  if (isPullDown_) {
    endPullDownRefreshing(*table);
  } else {
    endLoadMoreRefreshing(*table);
  }
  if (dataArr_.size() < static_cast<std::size_t>(kPageSize)) showNoMoreData();
}

void ChooseCarViewController::showNoMoreData() {
  if (auto table = tableView_.lock()) endLoadMoreDataOverWithMessage(*table, kNoMoreData);
}

void ChooseCarViewController::addNoCarIcon() {
  auto table = tableView_.lock();
  if (!table) return;
  removeNoInfoView(*table);
  if (!dataArr_.empty()) return;
  int type = kAllEndedType;
  if (isHaveFiler()) {
    type = kNoMatchType;
  } else if (carListType_ == 2 && platform::integerValue(getNowCityId()) != 0) {
    type = kNoCarsInCityType;
  }
  showNoInfoViewOfType(*table, type, nullptr);
}

std::string ChooseCarViewController::getNowCityId() const {
  if (carListType_ != 2) return "0";
  auto city = LocationManager::selectedCityName();
  return city ? LocationManager::getCityIdByCityName(*city) : "0";
}

bool ChooseCarViewController::isHaveFiler() const {
  const platform::Json selections = postModel_.dictionaryOfChooseCarSelections();
  for (const auto& [key, value] : selections.items()) {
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
  platform::Json req = postModel_.dictionaryOfChooseCarSelections();
  req["channelID"] = channelId_.empty() ? "0" : channelId_;
  req["citySearch"] = carListType_ == 2 ? platform::Json(ChooseCarHelper::getNowCityIdArr()) : platform::Json::array({"0"});
  req["partnerSearch"] = isPartnerSearch_ ? 1 : 0;
  req["pageSize"] = kPageSize;
  req["lastPublishID"] = lastPublishId_.empty() ? "0" : lastPublishId_;
  const std::string current = currentPublishID_.value_or("0");
  req["currentPublishID"] = current.empty() ? "0" : current;
  req["currentPage"] = current.empty() || current == "0" ? 1 : 0;
  return platform::convertJsonToString(req);
}

// ---- rows ----

int ChooseCarViewController::numberOfRowsInSection(platform::TableView&, int) {
  return static_cast<int>(dataArr_.size());
}

std::shared_ptr<platform::TableViewCell> ChooseCarViewController::cellForRowAtIndexPath(platform::TableView& table,
                                                                                       platform::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<AttentionCarTableViewCell>(
      table.dequeueReusableCellWithIdentifier(AttentionCarTableViewCell::kLayoutName, path));
  if (!cell) cell = std::make_shared<AttentionCarTableViewCell>();
  auto selected = platform::makeView<platform::View>(cell->frame());
  selected->setBackgroundColor(platform::Color::rgb(239, 239, 239));
  cell->setSelectedBackgroundView(selected);
  cell->setTag(AttentionCarTableViewCell::kRowTagBase + path.row);
  cell->setPayAttention(
      platform::weakBind(this, [](ChooseCarViewController& page, int64_t row) { page.payAttentionToACar(row); }));
  if (path.row >= 0 && static_cast<std::size_t>(path.row) < dataArr_.size()) dealCarListModel(*dataArr_[path.row], *cell);
  return cell;
}

void ChooseCarViewController::dealCarListModel(const CarListDataItem& item, AttentionCarTableViewCell& cell) const {
  cell.setType(0);
  cell.carImageView(item.imgUrl);
  const std::string title = item.auctionTitle.value_or("");
  cell.carName(platform::integerValue(item.isPartner.value_or("")) == 1 ? "[小圈子]" + title : title);
  cell.price(item.pricesStart.value_or(""), item.conditionGradeSmall);
  cell.licensePlate(item.carPlaceCity.value_or(""), platform::integerValue(item.seatsNumber.value_or("")));
  cell.registration(item.year.value_or(""), item.kilometers.value_or(""));
  switch (platform::integerValue(item.auctionStatus.value_or(""))) {
    case 2: cell.auctionStatus("正在竞价"); break;
    case 1: cell.auctionStatus("等待竞价"); break;
    case 0:
      cell.auctionStatus(carListType_ == 2 ? item.channelName.value_or("") + item.channelType : "正在投标");
      break;
    // A reused row must not keep another car's status.
    default: cell.auctionStatus(""); break;
  }
  // A car without a promotion value carries no coupon.
  cell.isLottery(item.isLottery, present(item.promotionFee) ? *item.promotionFee : "0");
  cell.attentionStatus(platform::boolValue(item.isAttention.value_or("")));
  cell.setNeedsLayout();
  cell.layoutIfNeeded();
}

void ChooseCarViewController::didSelectRowAtIndexPath(platform::TableView&, platform::IndexPath path) {
  if (path.row >= 0) openCarAtRow(static_cast<std::size_t>(path.row));
}

void ChooseCarViewController::openCarAtRow(std::size_t row) {
  if (row >= dataArr_.size()) return;
  const std::string publishId = dataArr_[row]->Id.value_or("");
  currentPublishID_ = publishId;
  if (auto table = tableView_.lock()) table->deselectRowAtIndexPath(platform::IndexPath::forRow(static_cast<int>(row), 0), false);
  pushLiveCarPageFromList(*this, publishId);
}

std::shared_ptr<AttentionCarTableViewCell> ChooseCarViewController::visibleCell(std::size_t row) const {
  auto table = tableView_.lock();
  if (!table) return nullptr;
  return std::dynamic_pointer_cast<AttentionCarTableViewCell>(
      table->cellForRowAtIndexPath(platform::IndexPath::forRow(static_cast<int>(row), 0)));
}

// ---- follows ----

void ChooseCarViewController::payAttentionToACar(int64_t row) {
  // A toggle cannot be called back once the server made it: further taps wait for its answer.
  if (payAttenionApi_ && payAttenionApi_->isRequesting()) return;
  if (row < 0 || static_cast<std::size_t>(row) >= dataArr_.size()) {
    TaviProgressHUD::showErrorWithStatus("关注失败，请稍后再试！", MaskType::None);
    return;
  }
  const auto& item = *dataArr_[row];
  const bool followed = platform::boolValue(item.isAttention.value_or(""));
  if (platform::boolValue(item.isBid.value_or("")) && followed) {
    TaviProgressHUD::showErrorWithStatus("已出价的拍品不能进行取消关注操作", MaskType::None);
    return;
  }
  if (!present(item.Id) || !present(item.carSourceID)) {
    TaviProgressHUD::showErrorWithStatus("关注失败，请稍后再试！", MaskType::None);
    return;
  }
  payAttentionToThisAuction(*item.Id, *item.carSourceID, row, !followed);
}

void ChooseCarViewController::payAttentionToThisAuction(const std::string& auctionId, const std::string& carSourceId,
                                                        int64_t, bool toPayAttention) {
  if (payAttenionApi_) payAttenionApi_->cancel();
  payAttenionApi_ = std::make_shared<KDMPayAttentionAPI>(currentSessionId(), auctionId, carSourceId);
  // The reply finds its row by the car's id: the rows may have been rebuilt meanwhile.
  payAttenionApi_->setSuccessBlock(platform::weakBind(
      this, [auctionId, toPayAttention](ChooseCarViewController& page, const std::shared_ptr<KDMNetworkResponseBase>& reply) {
        if (!reply || reply->result() != 0) {
          TaviProgressHUD::showErrorWithStatus(toPayAttention ? "关注失败，请稍后重试" : "取消关注失败，请稍后重试");
          return;
        }
        auto rowOf = [&page, &auctionId]() -> std::optional<std::size_t> {
          for (std::size_t i = 0; i < page.dataArr_.size(); ++i)
            if (page.dataArr_[i]->Id == auctionId) return i;
          return std::nullopt;
        };
        if (!rowOf()) {
          TaviProgressHUD::showErrorWithStatus("操作失败，请稍后重试");
          return;
        }
        const platform::Json object = {{kPayAttentionAuctionIdKey, auctionId}};
        platform::NotificationCenter::defaultCenter().post(kPayAttentionToACarSuccessNotification, &object);
        // The observers may have changed the rows: look again.
        auto row = rowOf();
        if (!row) return;
        page.dataArr_[*row]->isAttention = toPayAttention ? "1" : "0";
        if (auto cell = page.visibleCell(*row)) cell->attentionStatus(toPayAttention);
      }));
  payAttenionApi_->setFailBlock(platform::weakBind(this, [](ChooseCarViewController&, const std::optional<platform::HttpError>&) {
    TaviProgressHUD::showErrorWithStatus("网络不给力呀", MaskType::None);
  }));
  payAttenionApi_->startInEngine(KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net));
}

void ChooseCarViewController::payAttenionToACar(const platform::Notification& notification) {
  const auto* object = static_cast<const platform::Json*>(notification.object);
  if (object == nullptr || !object->is_object()) return;
  auto auctionId = platform::stringForKey(*object, kPayAttentionAuctionIdKey);
  if (!auctionId) return;
  for (std::size_t i = 0; i < dataArr_.size(); ++i) {
    if (dataArr_[i]->Id != auctionId) continue;
    const bool followed = dataArr_[i]->isAttention == "1";
    dataArr_[i]->isAttention = followed ? "0" : "1";
    if (auto cell = visibleCell(i)) cell->attentionStatus(!followed);
    return;
  }
}

}  // namespace app
