/*
 * Fetches the first page of the dealer's ratings and shows them in one table: row 0 is the summary
 * text, and row n shows the month at dataArr_[n - 1]. requestDataList runs once when the view
 * loads and again on each pull-down; its success block stores totals and months, rewrites the
 * summary and then reloads the table. Row heights come from filling an off-screen cell through the
 * same configHistoryCell that fills the visible ones. loadView has to run before the rest, because
 * the table and the labels it makes are used without a check.
 */
#include "account/EvaluationHistoryViewController.h"

#include <algorithm>

#include "account/CustomerManagerPageLook.h"
#include "account/EvaluationHistoryTableViewCell.h"
#include "core/BackButtonHandling.h"
#include "core/NavigationBarStyle.h"
#include "core/net/KDMNetworkEngines.h"
#include "core/session/UserManager.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/WeakBind.h"
#include "platform/ui/Window.h"
#include "ui/ScrollViewRefresh.h"
#include "ui/TaviProgressHUD.h"

namespace app {

using platform::Color;
using platform::Rect;

namespace {
constexpr char kHistoryCellIdentifier[] = "EvaluationHistoryTableViewCell";
constexpr double kSummaryInset = 15;
}  // namespace

// The table is missing when the page is destroyed before loadView ran, hence the check.
EvaluationHistoryViewController::~EvaluationHistoryViewController() {
  if (tableView_) removeRefreshControl(*tableView_);
}

void EvaluationHistoryViewController::loadView() {
  const Rect screen = platform::screenBounds();
  tableView_ = installGreyTablePage(*this);
  topCell_ = std::make_shared<platform::TableViewCell>();
  topCell_->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  topCell_->setBackgroundColor(Color::rgb(255, 248, 238));
  // The height of 60 is provisional: heightForRowAtIndexPath sets the real one from the text. On a
  // screen 375 wide the label gets 375 - 2 * 15 = 345.
  topLabel_ = platform::makeView<platform::Label>(Rect::make(kSummaryInset, 12, screen.width() - 2 * kSummaryInset, 60));
  topLabel_->setFont(platform::Font::system(14));
  topLabel_->setTextColor(Color::rgb(102, 102, 102));
  // Zero lifts the line limit, so the summary can wrap over as many lines as it needs.
  topLabel_->setNumberOfLines(0);
  topLabel_->setPreferredMaxLayoutWidth(screen.width() - 2 * kSummaryInset);
  topCell_->contentView()->addSubview(topLabel_);
  // Serves heightForRowAtIndexPath alone; it is not handed to the table, so filling it does not
  // disturb a row on screen.
  measuringCell_ = std::make_shared<EvaluationHistoryTableViewCell>();
}

void EvaluationHistoryViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  attachBackButton(*this);
  setTitle("评价记录");
  extendViewBehindNavBar(*this, false);
  tableView_->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
  tableView_->registerClass<EvaluationHistoryTableViewCell>(kHistoryCellIdentifier);
  // Both pointers below share ownership with the page's existing shared_ptr while pointing at its
  // data source and delegate bases. Building a shared_ptr from the bare this would create a second
  // owner and delete the page twice. The page must therefore already be held by a shared_ptr when
  // its view loads.
  auto self = std::static_pointer_cast<EvaluationHistoryViewController>(shared_from_this());
  tableView_->setDataSource(std::shared_ptr<platform::TableViewDataSource>(self, this));
  tableView_->setDelegate(std::shared_ptr<platform::TableViewDelegate>(self, this));
  addPullToRefreshHandler(
      *tableView_, platform::weakBind(this, [](EvaluationHistoryViewController& page) { page.requestDataList(); }),
      nullptr);
  // Gives row 0 its text before the reply arrives, since the table has that row even without data.
  configTopCell();
  requestDataList();
}

void EvaluationHistoryViewController::viewDidDisappear(bool animated) {
  BaseViewController::viewDidDisappear(animated);
  if (api_) api_->cancel();
  TaviProgressHUD::dismiss();
}

// Both reply blocks call this first, so the pull-down indicator ends on success, on a refusal and
// on a network failure alike.
void EvaluationHistoryViewController::endLoading() { endPullDownRefreshing(*tableView_); }

// Drops a request still under way before starting the next, so api_ holds the latest one and two
// quick pulls do not both fill the page.
void EvaluationHistoryViewController::requestDataList() {
  if (api_) api_->cancel();
  TaviProgressHUD::dismiss();
  constexpr auto mask = TaviProgressHUD::MaskType::None;
  // Status is shown just for a first load. During a pull the offset is negative and the refresh
  // control already shows progress; with months on screen the old rows stay readable meanwhile.
  if (dataArr_.empty() && tableView_->contentOffset().y >= 0) TaviProgressHUD::showWithStatus("努力加载中...", mask);
  auto user = UserManager::sharedInstance().currentUser();
  api_ = std::make_shared<KDMEvaluationsAPI>(user ? user->vendorId : std::nullopt, 1, kPageSize);
  api_->setSuccessBlock(platform::weakBind(
      this, [](EvaluationHistoryViewController& page, const std::shared_ptr<KDMNetworkResponseBase>& response) {
        // The cast gives null for a missing response as well as for one of another type; both are
        // handled as a server failure below, and the months already shown stay.
        auto reply = std::dynamic_pointer_cast<KDMEvaluationsResponse>(response);
        page.endLoading();
        if (!reply || reply->phpResult() != 0) {
          const std::string message = response ? response->message().value_or("") : "";
          TaviProgressHUD::showErrorWithStatus(message.empty() ? "服务器返回异常" : message, mask);
          return;
        }
        page.totalMoney_ = reply->totalMoney;
        page.goodCount_ = reply->praiseCount;
        page.badCount_ = reply->badReview;
        page.dataArr_ = reply->dataArr();
        // Page 1 holds at most a page's worth of months, whatever the reply sends.
        if (page.dataArr_.size() > static_cast<std::size_t>(kPageSize)) page.dataArr_.resize(kPageSize);
        // The summary text has to be set before the reload, because the reload asks for row 0's
        // height and that is measured from this label.
        page.configTopCell();
        page.tableView_->reloadData();
        TaviProgressHUD::dismiss();
      }));
  api_->setFailBlock(platform::weakBind(
      this, [](EvaluationHistoryViewController& page, const std::optional<platform::HttpError>&) {
        page.endLoading();
        TaviProgressHUD::showErrorWithStatus("网络不给力呀", mask);
      }));
  api_->startInEngine(KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Php));
}

// The counted text appears as soon as one of the two counts is not zero: 3 good and 0 bad gives
// the counted text, 0 and 0 the one saying that nothing has been rated yet. The counts are turned
// into numbers for this test alone; the sentence shows them as the server sent them.
std::string EvaluationHistoryViewController::summaryText(const std::optional<std::string>& totalMoney,
                                                         const std::optional<std::string>& goodCount,
                                                         const std::optional<std::string>& badCount) {
  const auto count = [](const std::optional<std::string>& text) { return platform::integerValue(text.value_or("")); };
  if (count(goodCount) == 0 && count(badCount) == 0) {
    return "尊敬的客户：\n您加入多凡特以来，对我们的客户经理还未有任何评价。谢谢您的支持与厚爱，我们会尽最大努力给您最优质的服务。";
  }
  return "尊敬的客户：\n您加入多凡特以来，共打赏" + totalMoney.value_or("") + "元，给予了" + goodCount.value_or("") +
         "次好评，也给予了" + badCount.value_or("") + "次差评。\n谢谢您的支持与厚爱，我们会尽最大努力给您最优质的服务。";
}

void EvaluationHistoryViewController::configTopCell() {
  topLabel_->setAttributedText(spacedText(summaryText(totalMoney_, goodCount_, badCount_), 10));
}

// Sets every part of the cell, empty lists included, because a reused cell still carries the month
// it showed before. The first month has no line above it.
void EvaluationHistoryViewController::configHistoryCell(EvaluationHistoryTableViewCell& cell,
                                                        const EvaluationHistoryListModel& model, bool first) const {
  cell.year(model.year.value_or(""), model.isShowYear);
  cell.month(model.month.value_or(""));
  cell.isShowTopLineView(!first);
  cell.dashangArray(model.exceptionalArray);
  cell.haopingArray(model.highPraiseArray);
  cell.chapingArray(model.badReviewArray);
  cell.huanrenArray(model.changeManagerArray);
}

// The extra row is the summary, so an empty record still has one row.
int EvaluationHistoryViewController::numberOfRowsInSection(platform::TableView&, int) {
  return static_cast<int>(dataArr_.size()) + 1;
}

std::shared_ptr<platform::TableViewCell> EvaluationHistoryViewController::cellForRowAtIndexPath(platform::TableView& t,
                                                                                               platform::IndexPath path) {
  // Leaving here for row 0 also keeps path.row - 1 from going negative and wrapping to a huge
  // index in the cast below.
  if (path.row == 0) return topCell_;
  auto cell = std::dynamic_pointer_cast<EvaluationHistoryTableViewCell>(
      t.dequeueReusableCellWithIdentifier(kHistoryCellIdentifier, path));
  const auto month = static_cast<std::size_t>(path.row - 1);
  if (cell && month < dataArr_.size()) configHistoryCell(*cell, *dataArr_[month], path.row == 1);
  return cell;
}

// Row 0 is measured from its label, the others by filling the measuring cell. Months must be
// filled exactly as in cellForRowAtIndexPath, or the height would not fit what is shown.
double EvaluationHistoryViewController::heightForRowAtIndexPath(platform::TableView&, platform::IndexPath path) {
  if (path.row == 0) {
    const double width = topLabel_->preferredMaxLayoutWidth();
    const double height = topLabel_->sizeThatFits({width, 10000}).height;
    // The label is resized here too, so its frame matches the row: 12 above and 12 below make the
    // 24 added to the height.
    topLabel_->setFrame(Rect::make(kSummaryInset, 12, width, height));
    return height + 24;
  }
  const auto month = static_cast<std::size_t>(path.row - 1);
  if (month >= dataArr_.size()) return 0;
  configHistoryCell(*measuringCell_, *dataArr_[month], path.row == 1);
  return measuringCell_->fittingHeight();
}

}  // namespace app
