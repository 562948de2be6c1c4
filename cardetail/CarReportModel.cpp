/*
 * Turns a served inspection report into the texts and lists the car page shows. Each request
 * builds its API object and passes it to start() with the fill method for its layout; the reply is
 * read into an empty report that then replaces the held one as a whole. The row lists are a
 * separate step: processDataArrayWith() builds them from the filled fields, so it has to run after
 * each version 2 load. Many lists are read by position, so missing values become filler texts
 * instead of being dropped.
 */
#include "cardetail/CarReportModel.h"

#include "cardetail/KDMCarReportV3API.h"
#include "core/net/KDMNetworkEngines.h"
#include "core/session/UserManager.h"
#include "core/util/PlatformExtensions.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Text.h"

namespace app {

namespace {

// A missing text becomes an empty one, so its row keeps its place.
std::string reportTextOf(const std::optional<std::string>& text) { return text.value_or(""); }

// Takes a pointer to member so that one helper serves both the session id and the user id. With no
// current user the request is built without them.
std::optional<std::string> userField(std::optional<std::string> KDMUser::*field) {
  const auto& user = UserManager::sharedInstance().currentUser();
  return user ? (*user).*field : std::nullopt;
}

}  // namespace

// Takes the load number first and sets both handlers before the engine gets the API object, so a
// reply finds them in place.
void CarReportModel::start(const std::shared_ptr<KDMCarReportAPI>& api, Fill fill, Callback success,
                           Callback failure) {
  const unsigned long load = loads_.next();
  // A load that another has followed is answered by nothing: its car may no longer be the one
  // the page shows.
  std::weak_ptr<CarReportModel> weak = weak_from_this();
  // With loads 1 and 2 both under way, the reply to 1 fails this test and is dropped without a
  // callback. The weak pointer also makes it false once the model is gone.
  const auto newest = [weak, load] {
    auto model = weak.lock();
    return model && model->loads_.isNewest(load);
  };
  // Shared by the three ways to fail: a reply without a report, no reply, and no engine. The test
  // runs when the failure is delivered, so an overtaken load stays silent here too.
  Callback failed = [newest, failure] {
    if (newest() && failure) failure();
  };
  // Holding self keeps the model alive for as long as the API object keeps this block.
  api->setSuccessBlock([self = shared_from_this(), newest, fill, success, failed](
                           const std::shared_ptr<KDMNetworkResponseBase>& base) {
    if (!newest()) return;
    auto response = std::dynamic_pointer_cast<KDMCarReportResponse>(base);
    if (!response || !response->originalReportModel()) return failed();
    // Starting from defaults means nothing of the previous car survives, including the other
    // layout's fields and the built row lists. This object has no shared owner, so a fill method
    // must not call shared_from_this().
    CarReportModel fresh;
    (fresh.*fill)(*response->originalReportModel());
    *self = std::move(fresh);
    // Called after the replacement, so the callback already reads the new report.
    if (success) success();
  });
  api->setFailBlock([failed](const std::optional<platform::HttpError>&) { failed(); });
  auto engine = KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net);
  if (!engine) {
    // Queued instead of called directly, so that failure does not run before the request method
    // has returned.
    platform::mainQueue().async(failed);
    return;
  }
  api->startInEngine(engine);
}

void CarReportModel::requestCarReportWithAuctionId(const std::optional<std::string>& auctionId, Callback success,
                                                   Callback failure) {
  start(std::make_shared<KDMCarReportAPI>(auctionId, userField(&KDMUser::sessionId), userField(&KDMUser::userId)),
        &CarReportModel::processServerOriginalModelForShowWith, std::move(success), std::move(failure));
}

void CarReportModel::requestCarReportV3WithAuctionId(const std::optional<std::string>& auctionId,
                                                     const std::optional<std::string>& carSouceId, Callback success,
                                                     Callback failure) {
  start(std::make_shared<KDMCarReportV3API>(auctionId, userField(&KDMUser::sessionId), userField(&KDMUser::userId),
                                            carSouceId),
        &CarReportModel::processServerOriginalModelV3ForShowWith, std::move(success), std::move(failure));
}

// Reads only the version 2 fields; the row lists are not built here.
void CarReportModel::processServerOriginalModelForShowWith(const CarReportOriginalResponseModel& m) {
  summaryString = processSummaryStringWith(m.summary);
  // The prefix stays even when no number was served; the mileage unit below behaves the same way.
  parkingNumber = "车位号：" + reportTextOf(m.parkingNumber);
  // True for the served value "0", while isNewCar is true for "1". A missing value makes either
  // flag false.
  isLost = m.isLost == "0";
  isNewCar = m.isNewCar == "1";
  specialNote = reportTextOf(m.specialNote);
  carName = reportTextOf(m.carName);
  mileage = reportTextOf(m.mileage) + "公里";
  licenseNumber = processNumToStar(m.licenseNumber);
  vehicleType = processCarType(m.vehicleType);
  carCity = reportTextOf(m.carCity);
  registDate = reportTextOf(m.registDate);
  licenseDate = reportTextOf(m.licenseDate);
  carUseType = reportTextOf(m.carUseType);
  carOwner = reportTextOf(m.carOwner);
  carWarranty_new = reportTextOf(m.carWarranty_new);
  annualDetectionDate = reportTextOf(m.annualDetectionDate);
  comInsurance = reportTextOf(m.comInsurance);
  foInsuranceDate = reportTextOf(m.foInsuranceDate);
  isFirstHand = reportTextOf(m.isFirstHand);
  maintainRecord = reportTextOf(m.maintainRecord);
  carShipTaxExpireDate = reportTextOf(m.carShipTaxExpireDate);
  fuelType = reportTextOf(m.fuelType);
  engineNum = reportTextOf(m.engineNum);
  carIdentityNumber = reportTextOf(m.carIdentityNumber);
  effluentYellow = reportTextOf(m.effluentYellow);
  carOriginalColor = reportTextOf(m.carOriginalColor);
  efitContent = reportTextOf(m.efitContent);
  carConfigInfo = reportTextOf(m.carConfigInfo);
  personalityInfo = reportTextOf(m.personalityInfo);
  isHaveCard = reportTextOf(m.isHaveCard);
  register_cer = reportTextOf(m.register_cer);
  drivingCertification = reportTextOf(m.drivingCertification);
  oldCarDate = reportTextOf(m.oldCarDate);
  transferInvoice = reportTextOf(m.transferInvoice);
  purchaseTax = reportTextOf(m.purchaseTax);
  carKeys = reportTextOf(m.carKeys);
  explainBook = reportTextOf(m.explainBook);
  formalitiesSide = reportTextOf(m.formalitiesSide);
  additionDesc = reportTextOf(m.additionDesc);
  starter = reportTextOf(m.starter);
  bodyLamps = reportTextOf(m.bodyLamps);
  engine = reportTextOf(m.engine);
  toolStatus = reportTextOf(m.toolStatus);
  transmission = reportTextOf(m.transmission);
  spareTireState = reportTextOf(m.spareTireState);
  shockAbsorbers = reportTextOf(m.shockAbsorbers);
  tode = reportTextOf(m.tode);
  chassis = reportTextOf(m.chassis);
  cKeys = reportTextOf(m.cKeys);
  brake = reportTextOf(m.brake);
  exhaustSystem = reportTextOf(m.exhaustSystem);
  electricalSystem = reportTextOf(m.electricalSystem);
  conditionsRemark = reportTextOf(m.conditionsRemark);
  // Both lists come from the same photos in the same order, so one index finds the middle-size and
  // the full-size address of a photo.
  topImageArray = processTopImageArray(m.topImageArray);
  topImageArray_Big = processTopBigImageArray(m.topImageArray);
  fiveImageArray = m.fiveImageArray;
  // Ties one served damage list to the three lists made from it. The members are references, so
  // the loop below writes straight into the model.
  struct Group {
    const std::vector<platform::Json>& items;
    std::vector<std::string>& addresses;
    std::vector<std::string>& details;
    std::vector<std::string>& levels;
  };
  const Group groups[] = {
      {m.importantDetectArray, importantDetectArray, importantDetectDetailArray, importantLevelArray},
      {m.generalDetectArray, generalDetectArray, generalDetectDetailArray, generalLevelArray},
      {m.slightDetectArray, slightDetectArray, slightDetectDetailArray, slightLevelArray},
      {m.skeleDetectArray, skeleDetectArray, skeleDetectDetailArray, skeleDetectLevelArray},
      {m.outerDetectArray, outerDetectArray, outerDetectDetailArray, outerDetectLevelArray},
      {m.innerDetectArray, innerDetectArray, innerDetectDetailArray, innerDetectLevelArray},
  };
  // All three lists get one entry per item, so an index means the same damage in each of them.
  for (const auto& group : groups) {
    group.addresses = processDamageImageArray(group.items);
    group.details = processDamageDetailArray(group.items);
    group.levels = processDamageLevelArray(group.items);
  }
}

void CarReportModel::processServerOriginalModelV3ForShowWith(const CarReportOriginalResponseModel& m) {
  // Version 3 fills a missing text with one space, where version 2 uses an empty text. A text
  // served empty stays empty.
  auto orSpace = [](const std::optional<std::string>& text) { return text.value_or(" "); };
  v3SummaryArray = {orSpace(m.v3Summary),     orSpace(m.v3CarIdentityNumber), orSpace(m.v3FormalitiesSide),
                    orSpace(m.v3ObeyRuleDes), orSpace(m.v3PaintRepair),       orSpace(m.v3OtherConfig),
                    orSpace(m.v3CarDescription)};
  // The order is the contract with the reader of this list. The ninth text, at index 8, falls back
  // to "无" instead of a space.
  v3ConditionAndAttachmentArray = {
      orSpace(m.v3EngineOilRemark),     orSpace(m.v3AntifreezeRemark),   orSpace(m.v3Starter),
      orSpace(m.v3Engine),              orSpace(m.v3SteeringAssistRemark), orSpace(m.v3SmokeCheckRemark),
      orSpace(m.v3WorkCheckRemark),     orSpace(m.v3AbnormalSoundRemark), m.v3ZuoGongCheckRemark.value_or("无"),
      orSpace(m.v3Transmission),        orSpace(m.v3ElectricalSystem),   orSpace(m.v3EfitContent),
      orSpace(m.v3CarKeys),             orSpace(m.v3SpareTireState),     orSpace(m.v3ToolStatus),
      orSpace(m.v3RoadTest)};
  // The first test is needed because reading an empty optional is undefined.
  v3IsWaterCar = m.v3IsWaterCar && platform::integerValue(*m.v3IsWaterCar) == 1;
  // A new report starts on the main strip with the main photo still to be centred.
  collectionType = 0;
  isNeedPutMainPicCenter = true;
  // The vectors are copied, but the photo models in them are shared with the served report, so a
  // change to one shows in both.
  v3ProcedureAndConditionArray = m.v3ProcedureAndConditionArray;
  v3ProcedureAndConditionCloseWordFlagArray = m.v3ProcedureAndConditionCloseWordFlagArray;
  v3ProcedurePicArray = m.v3ProcedurePicArray;
  v3ProcedurePicUrlArray = m.v3ProcedurePicUrlArray;
  v3ProcedurePicDetailArrayWithNum = m.v3ProcedurePicDetailArrayWithNum;
  v3ConfigPicArray = m.v3ConfigPicArray;
  v3ConfigPicUrlArray = m.v3ConfigPicUrlArray;
  v3ConfigPicDetailArrayWithNum = m.v3ConfigPicDetailArrayWithNum;
  v3ConditionPicArray = m.v3ConditionPicArray;
  v3OtherPicArray = m.v3OtherPicArray;
  v3OtherDamageArray = m.v3OtherDamageArray;
}

// Reads the fields as they are now; a later load empties these lists again.
void CarReportModel::processDataArrayWith(unsigned long reportType) {
  registerDataArray = groupTheModelWithReportType(reportType, 0);
  formalityDataArray = groupTheModelWithReportType(reportType, 1);
  conditionIntroduceDataArray = groupTheModelWithReportType(reportType, 2);
}

std::vector<std::string> CarReportModel::groupTheModelWithReportType(unsigned long reportType,
                                                                     unsigned long dataType) const {
  switch (dataType) {
    case 0:
      // Types 0 and 1 give 23 rows, and any higher value gives the 10 rows below. Rows carry no
      // key, so a reader must use the same order.
      if (reportType <= 1) {
        return {carName,         mileage,          carCity,         registDate,           licenseDate,
                carUseType,      carOwner,         carWarranty_new, annualDetectionDate,  comInsurance,
                foInsuranceDate, isFirstHand,      maintainRecord,  carShipTaxExpireDate, fuelType,
                engineNum,       carIdentityNumber, licenseNumber,  carOriginalColor,     efitContent,
                vehicleType,     carConfigInfo,    personalityInfo};
      }
      return {carName, mileage, carCity, isHaveCard, registDate, effluentYellow, fuelType, carKeys, carConfigInfo,
              personalityInfo};
    case 1: {
      // The third row depends on isNewCar. With isLost set, formalitiesSide goes in before
      // additionDesc, which stays last: at index 6 of 7 rows without it, at index 7 of 8 with it.
      std::vector<std::string> rows = {register_cer, drivingCertification, isNewCar ? oldCarDate : transferInvoice,
                                       purchaseTax, carKeys, explainBook};
      if (isLost) rows.push_back(formalitiesSide);
      rows.push_back(additionDesc);
      return rows;
    }
    case 2:
      // These 14 rows are the same for every report type.
      return {starter, bodyLamps,      engine, toolStatus, transmission,  spareTireState,   shockAbsorbers,
              tode,    chassis,        cKeys,  brake,      exhaustSystem, electricalSystem, conditionsRemark};
    default:
      return {};
  }
}

// The three spaces follow the last line too: "A" and "B" give "A   B   ".
std::string CarReportModel::processSummaryStringWith(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) out += line + "   ";
  return out;
}

// Lengths are in UTF-16 units, so a Chinese character counts as one. The first two units stay,
// five stars cover units 2 to 6, and the rest follows: "京A12345" becomes "京A*****". A missing or
// shorter plate shows six stars and nothing of itself.
std::string CarReportModel::processNumToStar(const std::optional<std::string>& plate) {
  if (!plate || platform::utf16Length(*plate) < 7) return "******";
  return platform::utf16Prefix(*plate, 2) + "*****" + platform::utf16Substring(*plate, 7, platform::utf16Length(*plate));
}

// A missing code equals none of the four and ends in the last text, as an unknown one does.
std::string CarReportModel::processCarType(const std::optional<std::string>& code) {
  if (code == "1") return "微型";
  if (code == "2") return "小型";
  if (code == "3") return "中型";
  if (code == "4") return "大型";
  return "未填写";
}

// A photo without an address still adds an empty entry, which keeps this list in step with the
// full-size one.
std::vector<std::string> CarReportModel::processTopImageArray(const std::vector<platform::Json>& photos) {
  std::vector<std::string> out;
  for (const auto& photo : photos)
    out.push_back(changeImageUrlToMiddleSizeUrl(platform::stringForKey(photo, "fileName")).value_or(""));
  return out;
}

std::vector<std::string> CarReportModel::processTopBigImageArray(const std::vector<platform::Json>& photos) {
  std::vector<std::string> out;
  for (const auto& photo : photos) out.push_back(platform::stringForKey(photo, "fileName").value_or(""));
  return out;
}

std::vector<std::string> CarReportModel::processDamageImageArray(const std::vector<platform::Json>& items) {
  std::vector<std::string> out;
  for (const auto& item : items) out.push_back(platform::stringForKey(item, "defectPic").value_or(""));
  return out;
}

// Builds captions such as "item:defect(1/2)" for the first of two items. The number is the place
// within this group, counted from 1, and a missing name leaves its part empty.
std::vector<std::string> CarReportModel::processDamageDetailArray(const std::vector<platform::Json>& items) {
  std::vector<std::string> out;
  const std::string count = std::to_string(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    out.push_back(reportTextOf(platform::stringForKey(items[i], "detectItemName")) + ":" +
                  reportTextOf(platform::stringForKey(items[i], "detectDefectName")) + "(" +
                  std::to_string(i + 1) + "/" + count + ")");
  }
  return out;
}

std::vector<std::string> CarReportModel::processDamageLevelArray(const std::vector<platform::Json>& items) {
  std::vector<std::string> out;
  for (const auto& item : items) {
    const auto level = platform::integerForKey(item, "detectLevel");
    // Recodes the served level: 1 becomes "3", 2 becomes "1" and any other value "2", so levels 1,
    // 2, 3 give "3", "1", "2".
    out.push_back(level == 1 ? "3" : level == 2 ? "1" : "2");
  }
  return out;
}

}  // namespace app
