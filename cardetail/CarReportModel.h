// One car's inspection report as the car page shows it: ready texts, grouped row lists, photo
// address lists and damage lists, made from the served report of either layout, and the two
// report requests. Everything runs on the main queue.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cardetail/CarReportOriginalResponseModel.h"
#include "cardetail/DamageImageModel.h"
#include "cardetail/LoadCount.h"

namespace app {

class KDMCarReportAPI;

class CarReportModel : public std::enable_shared_from_this<CarReportModel> {
 public:
  using Callback = std::function<void()>;

  // Both fill their layout's fields from any reply (a refused one fills them from an empty
  // report) and then call `success`; no reply calls `failure`. Either may be empty. The model
  // must be owned by a shared_ptr. The newest load wins: the reply of a load started before
  // another one reaches neither the model nor a callback. A reply is read into a fresh report,
  // which then takes the place of the one held.
  void requestCarReportWithAuctionId(const std::optional<std::string>& auctionId, Callback success, Callback failure);
  void requestCarReportV3WithAuctionId(const std::optional<std::string>& auctionId,
                                       const std::optional<std::string>& carSouceId, Callback success,
                                       Callback failure);

  void processServerOriginalModelForShowWith(const CarReportOriginalResponseModel& model);
  void processServerOriginalModelV3ForShowWith(const CarReportOriginalResponseModel& model);
  // Builds the three row lists for the car detail's report type (0/1 used car, 2/3 new car).
  void processDataArrayWith(unsigned long reportType);
  // Data type 0 registration, 1 documents, 2 working condition; any other: an empty list.
  std::vector<std::string> groupTheModelWithReportType(unsigned long reportType, unsigned long dataType) const;

  static std::string processSummaryStringWith(const std::vector<std::string>& lines);
  static std::string processNumToStar(const std::optional<std::string>& plate);
  static std::string processCarType(const std::optional<std::string>& code);
  static std::vector<std::string> processTopImageArray(const std::vector<platform::Json>& photos);
  static std::vector<std::string> processTopBigImageArray(const std::vector<platform::Json>& photos);
  static std::vector<std::string> processDamageImageArray(const std::vector<platform::Json>& items);
  static std::vector<std::string> processDamageDetailArray(const std::vector<platform::Json>& items);
  static std::vector<std::string> processDamageLevelArray(const std::vector<platform::Json>& items);

  // ---- version 2 ----
  std::string summaryString;
  std::string parkingNumber;
  bool isLost = false;
  bool isNewCar = false;
  std::string specialNote;
  std::string carName;
  std::string mileage;
  std::string licenseNumber;
  std::string vehicleType;
  std::string carCity;
  std::string registDate;
  std::string licenseDate;
  std::string carUseType;
  std::string carOwner;
  std::string carWarranty_new;
  std::string annualDetectionDate;
  std::string comInsurance;
  std::string foInsuranceDate;
  std::string isFirstHand;
  std::string maintainRecord;
  std::string carShipTaxExpireDate;
  std::string fuelType;
  std::string engineNum;
  std::string carIdentityNumber;
  std::string effluentYellow;
  std::string carOriginalColor;
  std::string efitContent;
  std::string carConfigInfo;
  std::string personalityInfo;
  std::string isHaveCard;
  std::string register_cer;
  std::string drivingCertification;
  std::string oldCarDate;
  std::string transferInvoice;
  std::string purchaseTax;
  std::string carKeys;
  std::string explainBook;
  std::string formalitiesSide;
  std::string additionDesc;
  std::string starter;
  std::string bodyLamps;
  std::string engine;
  std::string toolStatus;
  std::string transmission;
  std::string spareTireState;
  std::string shockAbsorbers;
  std::string tode;
  std::string chassis;
  std::string cKeys;
  std::string brake;
  std::string exhaustSystem;
  std::string electricalSystem;
  std::string conditionsRemark;
  std::vector<std::string> topImageArray;      // middle-size addresses
  std::vector<std::string> topImageArray_Big;  // full-size addresses
  std::vector<std::string> fiveImageArray;
  std::vector<std::string> importantDetectArray, generalDetectArray, slightDetectArray;
  std::vector<std::string> skeleDetectArray, outerDetectArray, innerDetectArray;
  std::vector<std::string> importantDetectDetailArray, generalDetectDetailArray, slightDetectDetailArray;
  std::vector<std::string> skeleDetectDetailArray, outerDetectDetailArray, innerDetectDetailArray;
  std::vector<std::string> importantLevelArray, generalLevelArray, slightLevelArray;
  std::vector<std::string> skeleDetectLevelArray, outerDetectLevelArray, innerDetectLevelArray;
  std::vector<std::string> registerDataArray;
  std::vector<std::string> formalityDataArray;
  std::vector<std::string> conditionIntroduceDataArray;

  // ---- version 3 ----
  std::vector<std::string> v3SummaryArray;                 // 7 texts
  std::vector<std::string> v3ConditionAndAttachmentArray;  // 16 texts
  bool v3IsWaterCar = false;
  unsigned long collectionType = 0;  // 0 the main strip, 2 the configuration strip
  bool isNeedPutMainPicCenter = false;
  std::vector<std::shared_ptr<DamageImageModel>> v3ProcedureAndConditionArray;
  std::vector<std::string> v3ProcedureAndConditionCloseWordFlagArray;  // "hidden", "close" or "open"
  std::vector<std::shared_ptr<DamageImageModel>> v3ProcedurePicArray;
  std::vector<std::string> v3ProcedurePicUrlArray;
  std::vector<std::string> v3ProcedurePicDetailArrayWithNum;
  std::vector<std::shared_ptr<DamageImageModel>> v3ConfigPicArray;
  std::vector<std::string> v3ConfigPicUrlArray;
  std::vector<std::string> v3ConfigPicDetailArrayWithNum;
  std::vector<std::shared_ptr<DamageImageModel>> v3ConditionPicArray;
  std::vector<std::shared_ptr<DamageImageModel>> v3OtherPicArray;
  std::vector<std::string> v3OtherDamageArray;

 private:
  using Fill = void (CarReportModel::*)(const CarReportOriginalResponseModel&);
  // Starts `api` on the main API engine as the newest load; its reply is read with `fill`.
  void start(const std::shared_ptr<KDMCarReportAPI>& api, Fill fill, Callback success, Callback failure);

  // Taking in a fresh report leaves the count as it was.
  LoadCount loads_;
};

}  // namespace app
