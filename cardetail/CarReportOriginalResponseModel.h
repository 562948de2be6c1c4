// One car's inspection report as the server sends it, in either layout: version 2 (a flat report
// with fixed photo sets and damage lists) or version 3 (remark texts and three groups of annotated
// photos). Each layout has its own constructor; the fields of the other layout stay empty.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cardetail/DamageImageModel.h"
#include "core/net/ModelBase.h"

namespace app {

class CarReportOriginalResponseModel : public KDMNetworkModelBase {
 public:
  struct V3Tag {};
  CarReportOriginalResponseModel() = default;
  // Version 2 (initWithDictionary).
  explicit CarReportOriginalResponseModel(const platform::Json& dictionary);
  // Version 3 (initWithDictionaryInReportV3).
  CarReportOriginalResponseModel(const platform::Json& dictionary, V3Tag);

  // ---- version 2 ----
  std::vector<std::string> summary;  // text lines of "summary"
  std::optional<std::string> parkingNumber;
  std::optional<std::string> isNewCar;
  std::optional<std::string> isLost;
  // The texts of "detail".
  std::optional<std::string> carName;
  std::optional<std::string> mileage;
  std::optional<std::string> carCity;
  std::optional<std::string> registDate;
  std::optional<std::string> licenseDate;
  std::optional<std::string> carUseType;
  std::optional<std::string> carOwner;
  std::optional<std::string> carWarranty_new;
  std::optional<std::string> annualDetectionDate;
  std::optional<std::string> comInsurance;
  std::optional<std::string> foInsuranceDate;
  std::optional<std::string> isFirstHand;
  std::optional<std::string> maintainRecord;
  std::optional<std::string> carShipTaxExpireDate;
  std::optional<std::string> fuelType;
  std::optional<std::string> engineNum;
  std::optional<std::string> carIdentityNumber;
  std::optional<std::string> effluentYellow;
  std::optional<std::string> licenseNumber;
  std::optional<std::string> carOriginalColor;
  std::optional<std::string> efitContent;
  std::optional<std::string> vehicleType;
  std::optional<std::string> carConfigInfo;
  std::optional<std::string> personalityInfo;
  std::optional<std::string> isHaveCard;
  std::optional<std::string> register_cer;
  std::optional<std::string> drivingCertification;
  std::optional<std::string> oldCarDate;
  std::optional<std::string> transferInvoice;
  std::optional<std::string> purchaseTax;
  std::optional<std::string> carKeys;
  std::optional<std::string> explainBook;
  std::optional<std::string> formalitiesSide;
  std::optional<std::string> additionDesc;
  std::optional<std::string> starter;
  std::optional<std::string> bodyLamps;
  std::optional<std::string> engine;
  std::optional<std::string> toolStatus;
  std::optional<std::string> transmission;
  std::optional<std::string> spareTireState;
  std::optional<std::string> shockAbsorbers;
  std::optional<std::string> tode;
  std::optional<std::string> chassis;
  std::optional<std::string> cKeys;
  std::optional<std::string> brake;
  std::optional<std::string> exhaustSystem;
  std::optional<std::string> electricalSystem;
  std::optional<std::string> conditionsRemark;
  std::optional<std::string> attachmentRemark;
  std::vector<platform::Json> topImageArray;  // the photo objects of "carFile"
  // The five addresses of "detectFivePic", position for position ("" where an entry is not a text).
  std::vector<std::string> fiveImageArray;
  // The damage items of the six lists of "detectInfo".
  std::vector<platform::Json> importantDetectArray;
  std::vector<platform::Json> generalDetectArray;
  std::vector<platform::Json> slightDetectArray;
  std::vector<platform::Json> skeleDetectArray;
  std::vector<platform::Json> outerDetectArray;
  std::vector<platform::Json> innerDetectArray;
  std::optional<std::string> specialNote;

  // ---- version 3 ----
  std::optional<std::string> v3Summary;
  // The texts of "Detail" ("无" for an empty traffic-violation text, "是"/"否" for the road test).
  std::optional<std::string> v3FormalitiesSide;
  std::optional<std::string> v3ObeyRuleDes;
  std::optional<std::string> v3PaintRepair;
  std::optional<std::string> v3OtherConfig;
  std::optional<std::string> v3CarDescription;
  std::optional<std::string> v3IsWaterCar;
  std::optional<std::string> v3EngineOilRemark;
  std::optional<std::string> v3AntifreezeRemark;
  std::optional<std::string> v3Starter;
  std::optional<std::string> v3Engine;
  std::optional<std::string> v3SteeringAssistRemark;
  std::optional<std::string> v3SmokeCheckRemark;
  std::optional<std::string> v3CarIdentityNumber;
  std::optional<std::string> v3WorkCheckRemark;
  std::optional<std::string> v3AbnormalSoundRemark;
  std::optional<std::string> v3ZuoGongCheckRemark;
  std::optional<std::string> v3Transmission;
  std::optional<std::string> v3ElectricalSystem;
  std::optional<std::string> v3EfitContent;
  std::optional<std::string> v3CarKeys;
  std::optional<std::string> v3SpareTireState;
  std::optional<std::string> v3ToolStatus;
  std::optional<std::string> v3RoadTest;
  // The main strip: procedure photos last to first, the main photo, the condition photos that
  // are not of other damage; with one damage-point flag per entry ("hidden" or "close").
  std::vector<std::shared_ptr<DamageImageModel>> v3ProcedureAndConditionArray;
  std::vector<std::string> v3ProcedureAndConditionCloseWordFlagArray;
  std::vector<std::shared_ptr<DamageImageModel>> v3ProcedurePicArray;
  std::vector<std::string> v3ProcedurePicUrlArray;
  std::vector<std::string> v3ProcedurePicDetailArray;
  std::vector<std::string> v3ProcedurePicDetailArrayWithNum;
  // The main photo, then the configuration photos; the text lists hold the configuration photos
  // only (model k + 1 belongs to text k).
  std::vector<std::shared_ptr<DamageImageModel>> v3ConfigPicArray;
  std::vector<std::string> v3ConfigPicUrlArray;
  std::vector<std::string> v3ConfigPicDetailArray;
  std::vector<std::string> v3ConfigPicDetailArrayWithNum;
  std::vector<std::shared_ptr<DamageImageModel>> v3ConditionPicArray;
  // Photos of other damage (type 0): condition, then configuration, then procedure photos.
  std::vector<std::shared_ptr<DamageImageModel>> v3OtherPicArray;
  std::vector<std::string> v3OtherDamageArray;
  std::shared_ptr<DamageImageModel> v3MainPicModel;

  // "%@(%lu/%lu)" for each caption: the caption, its place counted from 1, the count.
  static std::vector<std::string> numberedCaptions(const std::vector<std::string>& captions);
};

}  // namespace app
