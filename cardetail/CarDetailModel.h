// One listing as the car page shows it: display texts, flags and small codes made from the served
// detail, the price judgements and price-bar lengths of the live bidding cell, and the four detail
// requests of the car page's modes.
//
// The model lives on the main queue: its requests start and answer there, the page reads it
// there (the channel's pushes too, which reach the page there), and writes that come from elsewhere
// go through postPriceUpdate(), which applies them on the main queue in the order they were posted.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cardetail/BoughtCarDetailModel.h"
#include "cardetail/CarDetailOriginalResponseModel.h"
#include "cardetail/CarDetailPriceUpdate.h"
#include "cardetail/KDMMyBidCarDetailAPI.h"
#include "cardetail/LoadCount.h"
#include "cardetail/SoldOutCarDetailModel.h"

namespace app {

class CarDetailModel : public std::enable_shared_from_this<CarDetailModel> {
 public:
  using Failure = std::function<void()>;

  // ---- requests (main queue; the model must be owned by a shared_ptr) ----
  // Live mode: result 0 fills the model and answers 0; any other result answers 4 (the listing
  // is over); no usable reply runs `failure`. The newest load wins: the reply of a load started
  // before another one reaches neither the model nor a callback. The reply is read whole into a
  // fresh model first, and one about another car than asked is no usable reply (the model keeps
  // what it held). A reload of the car shown while it is still in its tender period keeps the
  // tender price the dealer set, and the fees shown for it.
  void requestCarDetailWithAuctionId(const std::optional<std::string>& auctionId, std::function<void(int)> success,
                                     Failure failure);
  // My-bid mode: result 0 fills the model and hands over the reply (returnType, originalDict); a
  // refusal runs `refused` with the message it showed.
  void requestMyBidCarDetailWithAuctionId(const std::optional<std::string>& auctionId,
                                          std::function<void(std::shared_ptr<KDMMyBidCarDetailResponse>)> success,
                                          Failure failure, std::function<void(const std::string&)> refused = nullptr);
  // My-bought mode: result 0 fills the model and boughtCarModel.
  void requestMyBoughtCarDetailWithAuctionId(const std::optional<std::string>& auctionId,
                                             std::function<void()> success, Failure failure);
  // My-sold mode: result 0 fills the model and soldOutCarModel.
  void requestMySoldCarDetailWithAuctionId(const std::optional<std::string>& auctionId,
                                           std::function<void()> success, Failure failure);
  // A mode request refused by the server shows the reply's message (or "服务器返回异常" when it
  // has none) as an error in the progress overlay, and runs neither callback.

  // ---- filling ----
  void processServerOriginalModelForShowWith(const CarDetailOriginalResponseModel& model);
  // Takes the tender price the dealer set on `shown` (and its fees) when both are the same car in
  // its tender period; a price the dealer never changed follows this model's detail.
  void keepTenderPriceSetOn(const CarDetailModel& shown);

  bool judgeIsOverHighTenderPrice() const;
  bool judgeIsOverResPrice() const;
  bool judgeIsHightest() const;
  int calculateBarConstant() const;
  std::vector<float> getRandomArrayWithStartPrice(const std::string& startPrice, const std::string& resPrice) const;
  static float addItemsInArray(const std::vector<float>& items, long index);

  static std::string processAuctionName(const std::optional<std::string>& name, bool isPartner);
  // Uses the display carPlaceCity, so it runs after that is set.
  std::string processRegisterDateWithString(const std::optional<std::string>& date) const;
  static std::string processPlateStrFirstWord(const std::optional<std::string>& carPlaceCity);
  static unsigned processTransferTypeWith(const std::optional<std::string>& type);
  static unsigned processRelocationWith(const std::optional<std::string>& relocation);
  static unsigned processAcutionStateWithState(const std::optional<std::string>& state);
  static std::string processDocumentProvided(const std::optional<std::string>& code);
  static std::string processExpectTransferExpired(const std::optional<std::string>& days);
  long judgeReportType() const;
  std::string processCarLevel() const;
  static std::string processTransferAddress(const std::string& text);

  // ---- writes from the live page ----
  // Applies `update` now; must run on the main queue. False when its guard price refused it.
  bool applyPriceUpdate(const CarDetailPriceUpdate& update);
  // From any thread: applies `update` on the main queue after every update posted before it,
  // then calls `applied` there with the outcome. Nothing happens when the model is gone by then.
  static void postPriceUpdate(std::weak_ptr<CarDetailModel> model, CarDetailPriceUpdate update,
                              std::function<void(bool accepted)> applied = {});

  // ---- display values ----
  std::string tvaid;
  std::string publishID;
  std::string publishNum;
  std::string carSourceID;
  std::string auctionName;
  std::string mile;
  std::string carColor;
  std::string registDate;
  std::string priceStartTime;
  std::string priceStopTime;
  std::string withStopTime;
  bool isAttention = false;
  unsigned isRelocation = 0;
  std::string cityName;
  std::string brandName;
  std::string carSourceOwner;
  std::string carPlaceCity;
  std::string plateStrFirstWord;
  std::string conditionGrade;
  std::string conditionGradeSmall;
  std::string startPrice;
  std::string outStartPrice;
  std::string resPrice;
  std::string outResPrice;
  bool isOut = false;
  std::string transferAdr;
  bool isCenter = false;
  std::string payType;
  bool isAgentTransfer = false;
  bool canAuction = false;
  bool isNewCar = false;
  std::string myAgentFee;
  bool isLottery = false;
  std::string placeAddress;
  std::vector<std::string> specialItems;
  std::string payTypeSelect;
  std::string carDemand;
  std::string documentProvided;
  std::string expectTransferExpired;
  bool isSmallVender = false;
  std::string myPrice;
  std::string myTenderPrice;
  std::string highPrice;
  bool ishigh = false;
  std::string auctionCount;
  unsigned transferType = 0;
  unsigned state = 0;
  std::string tenderHighPrice;
  bool isPart = false;
  std::string tenderEndTime;
  std::string isSeller;
  std::string selectPayType;
  bool isTransfer = false;
  bool isTodayOrTemoAuction = false;
  std::string priPublishID;
  std::string nextPublishID;
  std::string chanelId;
  std::string currentIndex;
  std::string channelCount;
  std::string channelName;
  bool isReadInfo = false;
  std::string cityID;
  std::string auctionPriceStartTime;
  std::string promotionFee;
  bool canTransfer = false;
  bool canCostRule = false;
  bool isPartner = false;
  bool lockDaysType = false;
  bool isFee = false;
  bool isVirtual = false;
  std::string vendorCityName;
  bool isVuvizoLiveAuction = false;
  std::string buyerAgentFee;
  std::string buyerTradeFee;
  std::string buyerTotalFee;
  std::string marketName;
  std::string lng;
  std::string lat;
  std::string carSourceType;
  bool isHighTenderPrice = false;
  bool isOverHighTenderPrice = false;
  bool isOverResPrice = false;
  bool isHighest = false;
  std::string myInputPrice;
  std::string myOriginalInputPrice;
  std::vector<float> progressArray;  // decorative, read by nothing
  unsigned reportVersion = 0;        // 1: the version 3 report
  long reportType = 0;               // 0 used, 1 used "需看车", 2 new, 3 new "需看车"
  std::string carLevel;
  std::string currentPriceInLastOperation;
  int barConstant = 0;
  int carConstant = 0;
  std::shared_ptr<BoughtCarDetailModel> boughtCarModel;
  std::shared_ptr<SoldOutCarDetailModel> soldOutCarModel;

 private:
  // The live loads; taking in a fresh model's values leaves the count as it was.
  LoadCount liveLoads_;

  // Starts `api` on the main API engine; when there is none (the app has not launched) the
  // failure runs at once on the main queue.
  void start(const std::shared_ptr<KDMCarDetailAPI>& api, const Failure& failure);
  static std::optional<std::string> sessionId();
};

}  // namespace app
