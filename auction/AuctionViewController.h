// The car page: one car as a single table, in one of four modes (0 live auction, 1 a car the
// dealer bid on, 2 a car bought, 3 a car sold). It owns the car's detail and report models for its
// life, loads them for its mode and lays them out: the car's photos, header, bidding or order area,
// charge-rule entry, viewing place and sale-service statement, then the inspection report (15
// sections for a version 2 report, 9 for version 3, chosen on every call by the detail's report
// version).
//
// Opening it (the only way other pages make it):
//
//   auto page = std::make_shared<AuctionViewController>();
//   page->setAuctionId(publishId);
//   page->setControllerType(0);          // the bought-car lists also call setIsOldData
//   navigation.pushViewController(page, true);
//
// or, for a car list row, simply `openCarPage(navigation, publishId)` (the live mode).
//
// The live mode loads the detail and then the report and shows them; the auction channel, the
// countdowns, tenders and bids and the my-cars modes' own rows join it as they are built.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "auction/HoverButtonView.h"
#include "auction/LivePriceState.h"
#include "cardetail/CarDetailModel.h"
#include "cardetail/CarReportModel.h"
#include "cardetail/ConditionSummaryCell.h"
#include "cardetail/ImportantTipCellWithCentralizedPayment.h"
#include "cardetail/ReportInfoItemCell.h"
#include "cardetail/SaleServiceStatementCell.h"
#include "cardetail/DamageSectionNoteCell.h"
#include "core/BaseViewController.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/TimerSource.h"
#include "platform/foundation/Observable.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

namespace platform {
struct HttpError;
}

namespace app {

class BiddingCell;
class BidFinishDealModel;
class CongratulationViewController;
class FinishBidBaseCell;
class FinishBidHighPriceCell;
class BidReturnModel;
class KDMSocketResponseBase;
class CalculatedPriceModel;
class CheckTenderModel;
class KDMAlertView;
class KDMCalculatePriceResponse;
class KDMNetworkAPIBase;
class KDMNetworkResponseBase;
class KDMSocketConnection;
class TenderCell;

class AuctionViewController : public BaseViewController,
                              public platform::TableViewDataSource,
                              public platform::TableViewDelegate {
 public:
  static constexpr char kLayoutName[] = "AuctionViewController";
  using StringArray = std::vector<std::string>;

  // Makes the page's detail and report models.
  AuctionViewController();
  ~AuctionViewController() override;
  std::string className() const override { return "AuctionViewController"; }
  // The page's layout (a full-screen table); the page registers it as it is made.
  static void registerLayout();

  // ---- what the opening page sets ----
  const std::string& auctionId() const { return auctionId_; }
  void setAuctionId(std::string auctionId) { auctionId_ = std::move(auctionId); }
  unsigned long controllerType() const { return controllerType_; }
  void setControllerType(unsigned long type) { controllerType_ = type; }
  bool isOldData() const { return isOldData_; }
  void setIsOldData(bool isOldData) { isOldData_ = isOldData; }

  // ---- what the page owns ----
  std::shared_ptr<platform::TableView> mainTableView() const { return mainTableView_.lock(); }
  const std::shared_ptr<CarDetailModel>& carDetailModel() const { return carDetailModel_; }
  const std::shared_ptr<CarReportModel>& carReportModel() const { return carReportModel_; }
  const std::shared_ptr<HoverButtonView>& hoverButtonView() const { return hoverButtonView_; }
  // The result of the finished auction (none while it runs).
  const std::shared_ptr<BidFinishDealModel>& dealModel() const { return dealModel_; }
  void setDealModel(std::shared_ptr<BidFinishDealModel> dealModel) { dealModel_ = std::move(dealModel); }

  // The live mode's channel, the page's serial channel queue (made with the page's view; the
  // pushes no longer pass through it), the one-second countdown timer and its counters (seconds
  // of bidding left, grace seconds after that, seconds before the next car). The counters are
  // read and written from the timer's queue and the main queue alike.
  const std::shared_ptr<KDMSocketConnection>& socketConnection() const { return socketConnection_; }
  const platform::SerialQueue& socketQueque() const { return socketQueque_; }
  const std::shared_ptr<platform::TimerSource>& globalTimer() const { return globalTimer_; }
  int bidLeftSecond() const { return bidLeftSecond_.load(); }
  int bidBufferSecond() const { return bidBufferSecond_.load(); }
  int dealLeftSecond() const { return dealLeftSecond_.load(); }
  const std::shared_ptr<KDMAlertView>& networkExceptionAlertView() const { return networkExceptionAlertView_; }

  // Fixed titles and row names, filled by constructAllTitleAndNameArray.
  const StringArray& saleServiceTitleArray() const { return saleServiceTitleArray_; }
  const StringArray& conditionSummaryTitleArrayV3() const { return conditionSummaryTitleArrayV3_; }
  const StringArray& sectionTitleArray() const { return sectionTitleArray_; }
  const StringArray& sectionTitleArrayV3() const { return sectionTitleArrayV3_; }
  const StringArray& registerNameArray_big_small() const { return registerNameArray_big_small_; }
  const StringArray& registerNameArray_new() const { return registerNameArray_new_; }
  const StringArray& formalityNameArray() const { return formalityNameArray_; }
  const StringArray& formalityNameArray_no_cost() const { return formalityNameArray_no_cost_; }
  const StringArray& formalityNameArray2() const { return formalityNameArray2_; }
  const StringArray& formalityNameArray_no_cost2() const { return formalityNameArray_no_cost2_; }
  const StringArray& conditionIntroduceNameArray() const { return conditionIntroduceNameArray_; }
  const StringArray& conditionIntroduceNameArrayV3() const { return conditionIntroduceNameArrayV3_; }
  const StringArray& picDetailArray1() const { return picDetailArray1_; }
  const StringArray& picDetailArray2() const { return picDetailArray2_; }

  // Off-screen cells that measure the rows of variable height (made by registerAllCell).
  const std::shared_ptr<SpecialNoteCell>& specialNoteHeighCell() const { return specialNoteHeighCell_; }
  const std::shared_ptr<ImportantTipCellWithCentralizedPayment>& importantTipHeightCellWithCentralizedPayment() const {
    return importantTipHeightCellWithCentralizedPayment_;
  }
  const std::shared_ptr<ConditionSummaryCell>& conditionSummaryHeightCell() const { return conditionSummaryHeightCell_; }
  const std::shared_ptr<ReportInfoItemCell>& reportInfoItemHeightCell() const { return reportInfoItemHeightCell_; }
  const std::shared_ptr<SaleServiceStatementCell>& saleServiceStatementHeightCell() const {
    return saleServiceStatementHeightCell_;
  }

  // ---- life cycle, dispatched by mode ----
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  // ---- set-up and requests ----
  void constructAllTitleAndNameArray();
  void viewDidLoadInBiddingController();
  void viewDidLoadMyBidCarController();
  void viewDidLoadMyBoughtCarController();
  void viewDidLoadMySoldCarController();
  // Makes the floating price button, 60 by 81 points at 15 from the right and 80 from the bottom of
  // the page's view, hidden; a tap brings the table back to its top.
  void configHoverButton();

  // ---- the live mode's life ----
  // Reports the live page's views to the usage analytics.
  void viewWillAppearInBiddingController();
  // Hands the car shown last back to the page that will be on top, when that page keeps it.
  void viewWillDisappearInBiddingController();
  // Covered by a page pushed or presented over it, the page goes on: nothing stops. Everything live
  // is released (and the screen may dim again) only once the page has gone for good: popped from
  // its stack, its own stack dismissed, its window given another root.
  void viewDidDisappearInBiddingController();
  // Stops everything live: pending detail and report requests, the countdown timer, the channel
  // (left, then closed, when open) and the bidding row's own timers. Once released the page stays
  // so: it ignores the application's background and foreground, and releasing again does nothing.
  void releaseAnyThing();
  bool isReleased() const { return released_; }
  // The application went to the background: the timer stops and the channel is left and closed;
  // the page comes back to life in the foreground.
  void didEnterBackground();
  void finishOperationWhenEnterBackground();
  // A new countdown timer at once, and half a second later the car again on a new channel.
  void didEnterForeground();
  void requestWhenEnterForeground();
  // The login session ended elsewhere: the page releases everything and stays where it is.
  void sessionInvalid();
  // A new one-second timer source on the global queue, without a handler yet.
  static std::shared_ptr<platform::TimerSource> makeGlobalTimer();
  // The title of a live car: the sale's name, the car's place in it and the number of cars
  // ("<name> <index>/<count>"), a missing value as empty.
  std::string titleOfCarInSale() const;
  // The live mode's connection; made by the live session, dropped with the page.
  void setSocketConnection(std::shared_ptr<KDMSocketConnection> connection) {
    socketConnection_ = std::move(connection);
  }

  // ---- follow ----
  // The follow button ("加关注", selected "已关注") as the navigation bar's right item.
  void attachAttentionButton();
  const std::shared_ptr<platform::Button>& attentionButton() const { return attentionButton_; }
  // A car with the dealer's bid or tender stays followed; otherwise the toggle is sent. Taps while
  // a toggle is on its way are ignored: the server toggles on every request, so a second one would
  // undo the first while the button showed the opposite.
  void attentionButtonClicked(platform::Control& button);
  // `isAttention`: the car is followed now (the request unfollows it).
  void payAttentionWithActionID(const std::string& publishId, const std::string& carSourceId, bool isAttention);
  bool isTogglingAttention() const;

  // ---- the deal card ----
  // Slides the deal card with `price` (ten-thousand yuan, two decimals) down over the window in
  // 0.3 s; it goes 4 s after that, or at its button. A card still showing is taken off first.
  void presentCongratulationControllerWithPrice(const std::string& price);
  // Takes the card shown off the window; nothing when none is shown.
  void dismissCongratulationVC();
  const std::shared_ptr<CongratulationViewController>& congratulationVC() const { return congratulationVC_; }
  void forgetCongratulationVC() { congratulationVC_.reset(); }

  // ---- fees of the tender price, resale mark ----
  // Asks the fees of `price` for the car; a refusal and a transport failure both call `failure`.
  // Neither comes once the page has turned from the car.
  void requestTotalPriceWithAuctionId(const std::string& publishId, const std::string& price,
                                      std::function<void(const std::shared_ptr<KDMCalculatePriceResponse>&)> success,
                                      std::function<void()> failure);
  // Asks the fees of the tender price in the row (the detail's myInputPrice; nothing when empty)
  // and applies the answer; until it comes the fee lines say they are being asked, and a price
  // refused (or left unanswered) shows no figures.
  void requestFeesForInputPrice();
  // The fees of `price` onto the car detail, in whole yuan (the total as served, a promotion only
  // when above 0), then the tender row's fee lines (never its field) and the header row again.
  // Ignored once the row holds another price: answers may come back out of order.
  void applyCalculatedPrice(const std::string& price, const CalculatedPriceModel& fees);
  // Tells the marketplace the price a bought car was sold on at; accepted, the page goes back.
  void markPriceWithPrice(const std::string& price);

  // ---- the bidding and order areas (section 2) ----
  // The bidding area's state: 1 may not bid, 2 tender, 3 tendered, 4 waiting, 5 bidding, 6 ended
  // without a price of mine, 7 to 9 ended with mine the highest (waiting for the deal, dealt,
  // unsold), 10 ended not the highest, 11 anything else.
  // Never stored: worked out from the models at every call.
  int judgeAuctionCurrentState() const;
  // The bid area's row for the current state (a plain empty row for state 11).
  std::shared_ptr<platform::TableViewCell> cellAtBidArea(platform::IndexPath path);
  // One row builder per state; each answers null when the table cannot make its row.
  std::shared_ptr<platform::TableViewCell> configNetWorkInvalidCellAtIndexPath(platform::IndexPath path);
  std::shared_ptr<platform::TableViewCell> configNoPrivilegeCellAtIndexPath(platform::IndexPath path);
  std::shared_ptr<platform::TableViewCell> configTenderCellAtIndexPath(platform::IndexPath path);
  std::shared_ptr<platform::TableViewCell> configHaveTenderedCellAtIndexPath(platform::IndexPath path);
  std::shared_ptr<platform::TableViewCell> configWaitBeginCellAtIndexPath(platform::IndexPath path);
  std::shared_ptr<platform::TableViewCell> configInBiddingCellAtIndexPath(platform::IndexPath path);
  std::shared_ptr<platform::TableViewCell> configFinishBiddingNoBidCellAtIndexPath(platform::IndexPath path);
  std::shared_ptr<platform::TableViewCell> configFinishBiddingIsHighPriceWaitDealCellAtIndexPath(platform::IndexPath path);
  std::shared_ptr<platform::TableViewCell> configFinishBiddingIsHighPriceDealCellAtIndexPath(platform::IndexPath path);
  std::shared_ptr<platform::TableViewCell> configFinishBiddingIsHighPriceUnsoldCellAtIndexPath(platform::IndexPath path);
  std::shared_ptr<platform::TableViewCell> configFinishBiddingNotHighPriceCellAtIndexPath(platform::IndexPath path);
  // The bidding row built last (it stays after the state has moved on).
  const std::shared_ptr<BiddingCell>& biddingCell() const { return biddingCell_; }

  // ---- the tender price input (the tender row's callbacks) ----
  // Brings the tender row to the top of the table, above the keyboard.
  void tenderPriceDidBeginEdit();
  // The field's text becomes the price entered and its fees are asked; an emptied field leaves the
  // price empty (a confirm then asks for a price) and shows no price and no fees.
  void tenderPriceDidChange(const std::string& text);
  // One step of 0.01 up or down (never below the lowest tender price, which is refused with a
  // message); the row shows "..." for the fees, which are asked when the button is `released`.
  void stepTenderPrice(bool up, bool released);
  std::shared_ptr<platform::TableViewCell> cellAtBoughtCarInfoArea(platform::IndexPath path);
  std::shared_ptr<platform::TableViewCell> configCarDetailMyBoughtCellAtIndexPath(platform::IndexPath path);
  std::shared_ptr<platform::TableViewCell> configCarDetailMySoldCellAtIndexPath(platform::IndexPath path);
  std::shared_ptr<platform::TableViewCell> configMysoldCarInfoCellAtIndexPath(platform::IndexPath path);

  // ---- the table (the page is its data source and delegate) ----
  // Registers every row kind and makes the measuring cells; each mode's set-up calls it once.
  void registerAllCell();
  // The height a measuring cell needs for its content once laid out, plus 1 (a report row at
  // least 55).
  double getCellHeight(MeasuredCell& cell);

  int numberOfSectionsInTableView(platform::TableView& table) override;
  int numberOfRowsInSection(platform::TableView& table, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 platform::IndexPath path) override;
  double heightForRowAtIndexPath(platform::TableView& table, platform::IndexPath path) override;
  double heightForHeaderInSection(platform::TableView& table, int section) override;
  std::shared_ptr<platform::View> viewForHeaderInSection(platform::TableView& table, int section) override;
  double heightForFooterInSection(platform::TableView& table, int section) override;
  std::shared_ptr<platform::View> viewForFooterInSection(platform::TableView& table, int section) override;
  void didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath path) override;
  void willDisplayCell(platform::TableView& table, platform::TableViewCell& cell, platform::IndexPath path) override;
  void didEndDisplayingCell(platform::TableView& table, platform::TableViewCell& cell,
                            platform::IndexPath path) override;
  void didHighlightRowAtIndexPath(platform::TableView& table, platform::IndexPath path) override;
  void didUnhighlightRowAtIndexPath(platform::TableView& table, platform::IndexPath path) override;
  void scrollViewDidScroll(platform::ScrollView& scrollView) override;

  // The vertical offset past which the floating price button shows: the photo row, the header row
  // and the bidding row, in both layouts.
  static double hoverButtonThreshold();

 private:
  bool isVersion2() const;
  std::shared_ptr<platform::TableViewCell> dequeue(const std::string& identifier, platform::IndexPath path);

  // Sections 0 to 5, both layouts.
  int numberOfRowsInDetailSection(int section);
  double heightForDetailRow(platform::IndexPath path);
  std::shared_ptr<platform::TableViewCell> cellForDetailRow(platform::IndexPath path);
  // Version 2.
  int numberOfRowsInReportVersion2InSection(int section);
  std::shared_ptr<platform::TableViewCell> cellForRowInReportVersion2AtIndexPath(platform::IndexPath path);
  double heightForRowInReportVersion2AtIndexPath(platform::IndexPath path);
  double heightForHeaderInReportVersion2InSection(int section);
  std::shared_ptr<platform::View> viewForHeaderInReportVersion2InSection(int section);
  double heightForFooterInReportVersion2InSection(int section);
  void selectRowInReportV2AtIndexPath(platform::IndexPath path);
  // Version 3.
  int numberOfRowsInReportVersion3InSection(int section);
  std::shared_ptr<platform::TableViewCell> cellForRowInReportVersion3AtIndexPath(platform::IndexPath path);
  double heightForRowInReportVersion3AtIndexPath(platform::IndexPath path);
  double heightForHeaderInReportVersion3InSection(int section);
  std::shared_ptr<platform::View> viewForHeaderInReportVersion3InSection(int section);
  double heightForFooterInReportVersion3InSection(int section);
  void selectRowInReportV3AtIndexPath(platform::IndexPath path);
  // True when version 2 rows after section 2 are emptied (an old bought car).
  bool hidesOldBoughtCarSections(int section) const;

  // Filling.
  std::shared_ptr<platform::TableViewCell> configCarPhotoCellAtIndexPath(platform::IndexPath path);
  std::shared_ptr<platform::TableViewCell> configCarPhotoCellV3AtIndexPath(platform::IndexPath path);
  std::shared_ptr<platform::TableViewCell> configCarDetailInBiddingCellAtIndexPath(platform::IndexPath path);
  std::shared_ptr<platform::TableViewCell> configLineCellAtIndexPath(platform::IndexPath path);
  std::shared_ptr<platform::TableViewCell> configPayRulesEntryCellAtIndexPath(platform::IndexPath path);
  std::shared_ptr<platform::TableViewCell> configCarGuideCellAtIndexPath(platform::IndexPath path);
  std::shared_ptr<platform::TableViewCell> configSaleServiceStatementCellAtIndexPath(platform::IndexPath path);
  std::shared_ptr<platform::TableViewCell> blankWhiteCell();
  void fillSaleServiceStatement(SaleServiceStatementCell& cell, int row);
  double configSaleServiceStatementHeightCellAtIndexPath(platform::IndexPath path);
  std::shared_ptr<platform::TableViewCell> configConditionSummaryCellAtIndexPath(platform::IndexPath path);
  std::shared_ptr<platform::TableViewCell> configReportInfoItemCell(const StringArray& names,
                                                                    const StringArray& values, int row);
  double reportInfoItemHeight(const StringArray& values, int row);
  const StringArray& registerNames() const;
  const StringArray& formalityNames() const;
  std::shared_ptr<platform::TableViewCell> configBodyAndPainRepairCellAtIndexPath(platform::IndexPath path);
  std::string specialNoteText() const;
  std::shared_ptr<platform::TableViewCell> configLevelDamageCellAtIndexPath(platform::IndexPath path);
  std::shared_ptr<platform::TableViewCell> configDamageDiagramCellAtIndexPath(platform::IndexPath path);
  std::shared_ptr<platform::TableViewCell> configConditionSummaryCellInV3AtIndexPath(platform::IndexPath path);
  std::shared_ptr<platform::TableViewCell> configOtherDamageCellAtIndexPath(platform::IndexPath path);
  std::shared_ptr<platform::View> sectionTitleView(const std::string& title);

  // Taps.
  void openChargeRules();
  void openMap();
  void presentBrowser(const std::shared_ptr<platform::ViewController>& browser);
  void openImageBrowser(const StringArray& urls, const StringArray& titles, const StringArray& tags, long page);

  void showLoadedCar();
  std::shared_ptr<platform::TableViewCell> tenderedCell(platform::IndexPath path, const std::string& image,
                                                        const std::string& title, const std::string& clock);
  // The highest-price rows' price and fees from the deal record (empty without one).
  void fillHighPriceRow(FinishBidHighPriceCell& cell);
  // The five finished rows' next-car button: its callback, its first title, hidden in the my-bid mode.
  void setUpNextCarButton(const std::shared_ptr<FinishBidBaseCell>& cell);
  std::shared_ptr<TenderCell> tenderCellOnScreen() const;
  void clearConnectionCallbacks();
  void leaveOpenChannel(std::function<void()> didClose);

  std::weak_ptr<platform::TableView> mainTableView_;
  std::string auctionId_;
  unsigned long controllerType_ = 0;
  std::shared_ptr<CarDetailModel> carDetailModel_;
  std::shared_ptr<CarReportModel> carReportModel_;
  StringArray saleServiceTitleArray_;
  StringArray conditionSummaryTitleArrayV3_;
  StringArray sectionTitleArray_;
  StringArray sectionTitleArrayV3_;
  StringArray registerNameArray_big_small_;
  StringArray registerNameArray_new_;
  StringArray formalityNameArray_;
  StringArray formalityNameArray_no_cost_;
  StringArray formalityNameArray2_;
  StringArray formalityNameArray_no_cost2_;
  StringArray conditionIntroduceNameArray_;
  StringArray conditionIntroduceNameArrayV3_;
  StringArray picDetailArray1_;
  StringArray picDetailArray2_;
  std::shared_ptr<SpecialNoteCell> specialNoteHeighCell_;
  std::shared_ptr<ImportantTipCellWithCentralizedPayment> importantTipHeightCellWithCentralizedPayment_;
  std::shared_ptr<ConditionSummaryCell> conditionSummaryHeightCell_;
  std::shared_ptr<ReportInfoItemCell> reportInfoItemHeightCell_;
  std::shared_ptr<SaleServiceStatementCell> saleServiceStatementHeightCell_;
  std::shared_ptr<BiddingCell> biddingCell_;
  std::shared_ptr<HoverButtonView> hoverButtonView_;
  std::shared_ptr<platform::Button> attentionButton_;
  // The toggle on its way, if any: watched, not kept (a cancelled one ends the wait too).
  std::weak_ptr<KDMNetworkAPIBase> attentionApi_;
  std::shared_ptr<BidFinishDealModel> dealModel_;
  std::shared_ptr<KDMAlertView> networkExceptionAlertView_;
  std::shared_ptr<CongratulationViewController> congratulationVC_;
  std::atomic<int> bidLeftSecond_{0};
  std::atomic<int> bidBufferSecond_{0};
  std::atomic<int> dealLeftSecond_{0};
  // The moment the bidding's seconds run out, on the scheduler's monotonic clock: the countdown
  // shows what is left of it, so ticks that did not run (a stopped or busy app) are not owed.
  // Written with bidLeftSecond_ under the lock, as the timer counts on its own queue.
  std::mutex bidClockMutex_;
  platform::Seconds bidEndsAt_ = 0;
  // The tender period's close on the same clock, and the seconds-left text it last gave the
  // detail (another text there came from a reply since). Main queue only.
  platform::Seconds tenderClosesAt_ = 0;
  std::string tenderLeftText_;
  // The loads asked since the tender period's count reached 0.
  int tenderCloseAsks_ = 0;
  std::shared_ptr<KDMSocketConnection> socketConnection_;
  platform::SerialQueue socketQueque_;
  std::shared_ptr<platform::TimerSource> globalTimer_;
  bool isOldData_ = false;
  bool released_ = false;
  // The screen was kept from dimming by this page (and is given back when it is released).
  bool keepsScreenOn_ = false;
  std::vector<platform::Subscription> applicationObservers_;

 public:
  // ---- Live session (detail loads, channel, countdowns, bid, tender) ----
  //
  // Threads: the car detail model and the deal model are only read and written on the main queue.
  // The channel's pushes reach the page on the main queue in the order they arrived (the channel
  // reads each where it arrives and hands it over once); each is judged there against
  // livePriceState (the price fields the pushes work on, seeded after each detail load), applied
  // to the model and drawn before the next one. The timer's handlers count the atomic counters on
  // the global queue and do everything else on the main queue. Requests are made and started on
  // the main queue only.

  // Loads the car's detail, then acts by operation type: 0 (an "add" push) reloads the header,
  // bidding area and statement rows; 1 (the next car) and 2 (a full load, with a new channel)
  // refresh the page, subscribe, install the timer's handler and load the report. From any
  // thread (it moves to the main queue).
  void requestWithPublishId(const std::string& publishId, int operationType);
  // The turn to `refused`, the next car as the last detail named it, was refused as ended: the
  // page's own car tells the next car still on sale, and the page turns to it; it closes as
  // ended only when none is left.
  void askOwnCarForTheNextCar(const std::string& refused);
  // Tells 当前拍品已结束 and leaves the way the page came, a second later.
  void closeAsEnded();
  void socketAndRequestReportWithAuctionId(const std::string& publishId, int operationType);
  // Replaces the channel with a new one to the address of the moment, logs in, and runs
  // `didLogin` after a good login.
  void createNewSocketAndDidLogin(std::function<void()> didLogin);
  // Subscribes with `message` ("AuctionDetail&<publish id>|<vendor id>") and routes every later
  // push. From any thread (it moves to the main queue).
  void sendSocketRequestWithMessage(const std::string& message);
  // The three pushes, on the main queue: judged, applied to the model and drawn.
  void addSocketAddToQuequeWithModel(const std::shared_ptr<const BidReturnModel>& model);
  void addSocketUpdateToQuequeWithModel(const std::shared_ptr<const BidReturnModel>& model);
  void addSocketDealToQuequeWithModel(const std::shared_ptr<const BidFinishDealModel>& model);
  // Once the detail is in: the version 3 report when the detail says so, else version 2; then the
  // page shows. No reply: the reconnect alert.
  void requestReportWithAuctionId(const std::string& auctionId, const std::string& carSourceId);
  // Installs the countdown timer's handler for the car's state (tender, bidding, finished; the
  // handler in place stays for any other state).
  void operationWithGlobalTimer();
  // Asks whether the car has been dealt and settles it; nothing while an earlier ask runs.
  void requestAuctionDealStatus(const std::string& publishId);
  void updateBiddingCell();
  void updateHoverButton();
  void updateBiddingCellAndHoverButton();
  // "当前您的网络状况不稳定\n请刷新重试": back to the list, or a full reload. One at a time; a
  // released page shows none.
  void showNetworkExceptionAlert();
  // The channel broke (an error or a close): the alert, which then stays until a new channel is
  // made.
  void channelFailed();
  // The car shows as loaded: an alert raised for a failed load of that same car goes, unanswered
  // (one the channel raised stays while that channel is the page's).
  void carShowsLoaded();
  // Modes 1 to 3: asks for the mode's car again (the alert's "刷新重试" outside the live mode).
  void reloadModeCar();
  // Run each time the live page comes on screen, with the dealer's stored figure of that moment:
  // a dealer whose available deposit is 1999 yuan or less is told, once for a figure (a return
  // with the figure unchanged does not tell again; a new figure still too low does).
  void judgeDepositEnough();
  // The deposit alert, its "立即充值" opening the deposit page; each call shows one more.
  void showDepositNotEnoughAlert();
  void judgeShowPicGuide();
  // A live bid at the row's current price.
  void bidWithAuctionId(const std::string& publishId, const std::string& currentPrice);
  // Checks a tender price; passed, the confirmation sheet. Ignored while a check or a tender
  // runs or the sheet is up; an empty price asks for one and sends nothing. A check answered once
  // the page has learned that the car's tender period is over brings no sheet: the page says the
  // tender has ended.
  void checkTenderPriceWithPrice(const std::string& price);
  void tenderWithPrice(const std::string& price);
  static std::string differentDescriptionWithBidResult(int32_t code);
  static std::string differentDescriptionWithTenderResult(int32_t code);
  // The random digit source of the price bar's creep (tests script it); main queue.
  void setBarRandomSource(std::function<uint32_t()> source);
  // A tender check or tender about the car shown is on its way, or its sheet is up.
  bool isTenderBusy() const;
  // A bid on the car shown is on its way (its row's button waits for the answer).
  bool isBidding() const;
  // Whether the page shows `car` and is not turning to another one (no load of another car
  // is on its way).
  bool showsCar(const std::string& car) const;

 private:
  // Where a detail load's step ends; main queue.
  void didLoadDetail(int operationType);
  // Checks once a second, while the page lives, whether the day has turned since the car was last
  // read, and reads it again when it has; main queue.
  void watchTheDay();
  // Bidding has begun (the model says so): the tender period is over, the countdown's bidding
  // handler runs and a fresh detail gives the car's rows; main queue.
  void biddingBegan();
  // The page turned to another car: what it showed over the window about the car before goes
  // (the photo and damage browsers, the tender sheet as if cancelled, the deposit and re-tender
  // alerts). The reconnect alert, the deal card and the photo guide stay.
  void putAwayWhatShowsOfTheLastCar();
  // Keeps an alert about the car shown, so it goes when the page turns to another car.
  void keepCarAlert(const std::shared_ptr<KDMAlertView>& alert);
  // The confirmation sheet of a passed check of `price`; its confirm tenders that price.
  void presentTenderSheet(const std::string& price, const std::shared_ptr<const CheckTenderModel>& checked);
  // The tender sheet goes as if cancelled: its confirm tenders nothing any more.
  void putAwayTenderSheet();
  // The page has learned that the tender period of the car shown is over (its countdown reached
  // 0, bidding opened, or a detail says the car is past it): the sheet goes, a check on its way
  // brings none, and the dealer is told when either was about to tender.
  void tenderPeriodEnded();
  // The bidding's seconds left from now, as a reply or push gave them; any thread.
  void setBidLeftSeconds(int seconds);
  // The tender period closes the detail's seconds left from now; main queue.
  void startTenderClock();

  // The one way a request about a car (a bid, a follow toggle, the fees of a tender price, a
  // tender check, a tender, a deal status) reaches the page: it is started in the main engine, and
  // its reply and its failure each come to the page in one main-queue step, run only while the
  // page still shows `car`. A reply about a car the page has turned from, or is turning from,
  // changes nothing. `keepsPage`: the page waits for the reply even when it is closed meanwhile.
  using CarReplyStep = std::function<void(AuctionViewController&, const std::shared_ptr<KDMNetworkResponseBase>&)>;
  using CarFailureStep = std::function<void(AuctionViewController&, const std::optional<platform::HttpError>&)>;
  void startAboutCar(const std::shared_ptr<KDMNetworkAPIBase>& api, const std::string& car, CarReplyStep replied,
                     CarFailureStep failed, bool keepsPage = false);
  // Routes one channel record; main queue.
  void routePush(const std::shared_ptr<const KDMSocketResponseBase>& record);
  std::shared_ptr<platform::TableViewCell> visibleCellAt(platform::IndexPath path);
  void enableBidButton();
  // A refused tender check or tender: the deposit alert for -4, else the code's text; a refusal
  // as already placed (-10) also reloads the car.
  void showTenderRefusal(const std::optional<std::string>& code);
  // Loads the car's detail again, so the page shows the car as the marketplace holds it now (the
  // tender, the price, the day's sale); nothing once the page is released.
  void reloadCar();
  // The result rows' next-car button: the seconds before the next car, or the sale's end.
  void showNextCarButtonTitle(const std::shared_ptr<platform::TableViewCell>& row, const std::string& title);

  // Main queue only.
  LivePriceState livePriceState_;
  double liveScreenWidth_ = 375;
  std::function<uint32_t()> barRandom_;
  // Main queue only.
  std::string livePublishId_;  // the car the deal model belongs to
  // The car of the newest detail load, and that load's operation type while it runs (a newer
  // load of the same car does what both were to do).
  std::string carAsked_;
  std::optional<int> askedOperation_;
  // The ask of the page's own car after a refused turn, and the next cars refused as ended since
  // the page last turned (none is tried twice).
  std::shared_ptr<KDMNetworkAPIBase> ownCarAsk_;
  std::vector<std::string> endedNextCars_;
  // The day ("2026-12-16", on the device's clock, which stands for the marketplace's) on which the
  // car shown was last read: what a detail tells by the day (today's or tomorrow's start, the
  // sale's name) holds until it turns.
  std::string dayOfDetail_;
  // The car last shown in its tender period, and the car whose tender period the page has
  // learned is over.
  std::string tenderCar_;
  std::string tenderEndedCar_;
  std::weak_ptr<KDMNetworkAPIBase> dealStatusApi_;
  // The bid on its way: a bidding row built meanwhile keeps its button disabled.
  std::weak_ptr<KDMNetworkAPIBase> bidApi_;
  std::weak_ptr<KDMNetworkAPIBase> tenderApi_;
  std::weak_ptr<platform::ViewController> tenderSheet_;
  // The figures of the check whose sheet was confirmed: a taken tender's fees are theirs.
  std::shared_ptr<const CheckTenderModel> confirmedCheck_;
  // What the page put over the window about the car shown: browsers and alerts.
  std::vector<std::weak_ptr<platform::ViewController>> carPages_;
  std::vector<std::weak_ptr<KDMAlertView>> carAlerts_;
  // The page's channel reported an error or a close since it was made.
  bool channelLost_ = false;
  // The car whose load the reconnect alert showing was raised for.
  std::string alertCar_;
  // The stored deposit figure the dealer was last told is too low; none while it is enough.
  std::optional<std::string> judgedLowFund_;
  // ---- end of the live session ----

  // ---- the tender row's price and fee lines ----
  // They are the figures of the price in the field: the detail's fees once they are that price's,
  // "..." while they are asked for, none for a price the marketplace refused or left unanswered,
  // and none for an empty field. What the page learnt is kept for one car and price; any other
  // price shows the detail's fees as the car's detail gave them. Main queue only.
  enum class TenderFees { Figures, Asking, None };
  void setTenderFees(const std::string& price, TenderFees fees);
  // The row's price and fee lines as the rule above says (never its field).
  void showTenderFees(TenderCell& row) const;
  std::string tenderFeesCar_;
  std::string tenderFeesPrice_;
  TenderFees tenderFees_ = TenderFees::Figures;
};

// Opens the car page of the car with this publish id in the live mode, pushed on `navigation`,
// animated. What the car lists call for a tapped row.
void openCarPage(platform::NavigationController& navigation, const std::string& carId);

}  // namespace app
