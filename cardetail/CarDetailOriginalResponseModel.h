// One car's detail as the server sends it, in all four modes of the car page (live, my bid, my
// bought, my sold). Every member is the same-named key of the detail object as text (a number
// becomes its decimal text; null, a missing key or a value of another kind leave it none), except
// specialItems, which holds the "specialItems" array when it is one.
#pragma once

#include <optional>
#include <string>

#include "core/net/ModelBase.h"

namespace app {

class CarDetailOriginalResponseModel : public KDMNetworkModelBase {
 public:
  CarDetailOriginalResponseModel() = default;
  // Fills every text by the field table, then specialItems.
  explicit CarDetailOriginalResponseModel(const platform::Json& dictionary);

  const ModelFields& fields() const override;

  std::optional<std::string> tvaid;
  std::optional<std::string> publishID;
  std::optional<std::string> carSourceID;
  std::optional<std::string> auctionName;
  std::optional<std::string> mile;
  std::optional<std::string> color;
  std::optional<std::string> registDate;
  std::optional<std::string> priceStartTime;
  std::optional<std::string> priceStopTime;
  std::optional<std::string> withStopTime;
  std::optional<std::string> isAttention;
  std::optional<std::string> isRelocation;
  std::optional<std::string> cityName;
  std::optional<std::string> brandName;
  std::optional<std::string> carSourceOwner;
  std::optional<std::string> carPlaceCity;
  std::optional<std::string> plateStrFirstWord;
  std::optional<std::string> conditionGrade;
  std::optional<std::string> conditionGradeSmall;
  std::optional<std::string> startPrice;
  std::optional<std::string> outStartPrice;
  std::optional<std::string> resPrice;
  std::optional<std::string> outResPrice;
  std::optional<std::string> isOut;
  std::optional<std::string> transferAdr;
  std::optional<std::string> productType;
  std::optional<std::string> payType;
  std::optional<std::string> isAgentTransfer;
  std::optional<std::string> canAuction;
  std::optional<std::string> isNewCar;
  std::optional<std::string> myAgentFee;
  std::optional<std::string> placeAddress;
  std::optional<platform::Json> specialItems;  // an array, or none
  std::optional<std::string> isLottery;
  std::optional<std::string> payTypeSelect;
  std::optional<std::string> carDemand;
  std::optional<std::string> documentProvided;
  std::optional<std::string> expectTransferExpired;
  std::optional<std::string> isSmallVender;
  std::optional<std::string> myPrice;
  std::optional<std::string> myTenderPrice;
  std::optional<std::string> highPrice;
  std::optional<std::string> ishigh;
  std::optional<std::string> auctionCount;
  std::optional<std::string> transferType;
  std::optional<std::string> myTempTransferType;
  std::optional<std::string> selectTransferAdr;
  std::optional<std::string> state;
  std::optional<std::string> tenderHighPrice;
  std::optional<std::string> isPart;
  std::optional<std::string> tenderEndTime;
  std::optional<std::string> isSeller;
  std::optional<std::string> selectPayType;
  std::optional<std::string> isTransfer;
  std::optional<std::string> isTodayOrTemoAuction;
  std::optional<std::string> priPublishID;
  std::optional<std::string> nextPublishID;
  std::optional<std::string> chanelId;
  std::optional<std::string> currentIndex;
  std::optional<std::string> channelCount;
  std::optional<std::string> channelName;
  std::optional<std::string> isReadInfo;
  std::optional<std::string> cityID;
  std::optional<std::string> auctionPriceStartTime;
  std::optional<std::string> promotionFee;
  std::optional<std::string> canTransfer;
  std::optional<std::string> canCostRule;
  std::optional<std::string> isPartner;
  std::optional<std::string> lockDaysType;
  std::optional<std::string> isFee;
  std::optional<std::string> isVirtual;
  std::optional<std::string> vendorCityName;
  std::optional<std::string> isVuvizoLiveAuction;
  std::optional<std::string> buyerAgentFee;
  std::optional<std::string> buyerTradeFee;
  std::optional<std::string> buyerTotalFee;
  std::optional<std::string> marketName;
  std::optional<std::string> lng;
  std::optional<std::string> lat;
  std::optional<std::string> orderSerial;
  std::optional<std::string> autoSuccedTime;
  std::optional<std::string> carSourceType;
  std::optional<std::string> isHighTenderPrice;
  std::optional<std::string> isOverHighTenderPrice;
  std::optional<std::string> isOverResPrice;
  std::optional<std::string> sourceFrom;
};

}  // namespace app
