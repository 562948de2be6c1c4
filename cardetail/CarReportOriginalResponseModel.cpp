/*
 * Fills a report model from the server's JSON reply, with one constructor for each layout. The
 * small helpers look up a key and check its kind, answering with an empty list or dictionary when
 * it does not fit, so the constructors run straight through a partial reply. Version 2 is mostly a
 * flat copy of texts and lists. Version 3 reads its remarks through a table, then builds one model
 * for each photo and shares it among the lists that show it. The order of the photo loops fixes
 * the order of the strip and of the other-damage lists.
 */
#include "cardetail/CarReportOriginalResponseModel.h"

namespace app {

namespace {

using platform::Json;

// The reply is read in place: a report holds some forty photo objects, and copying them (as the
// general getters do) costs more than parsing the text.
const Json* memberOf(const Json& dict, const char* key, bool (Json::*isKind)() const noexcept) {
  // The result points into `dict`, so it is good only while that reply lives unchanged. A missing
  // key, a value of the wrong kind and a `dict` that is no object all give nullptr, and callers
  // cannot tell them apart.
  if (!dict.is_object()) return nullptr;
  const auto it = dict.find(key);
  return it != dict.end() && ((*it).*isKind)() ? &*it : nullptr;
}

// The elements of list `key`; none when it is absent or not a list.
const Json& listIn(const Json& dict, const char* key) {
  // Static because the function returns a reference: a local empty list would be gone by the time
  // the caller looped over it.
  static const Json none = Json::array();
  const Json* list = memberOf(dict, key, &Json::is_array);
  return list ? *list : none;
}

// Dictionary `key`; an empty one when it is absent or not a dictionary.
const Json& dictionaryIn(const Json& dict, const char* key) {
  // Static for the same reason as in listIn; lookups in it find nothing, which lets callers chain
  // reads without a null check.
  static const Json none = Json::object();
  const Json* found = memberOf(dict, key, &Json::is_object);
  return found ? *found : none;
}

// Unlike listIn, this copies the elements, because the model keeps them after the reply is gone.
// Their kinds are not checked, so whoever reads the arrays has to do that.
std::vector<Json> listOf(const Json& dict, const char* key) {
  const Json& list = listIn(dict, key);
  return std::vector<Json>(list.begin(), list.end());
}

// The elements of a list that are texts (numbers as their text); `keepPlaces` puts "" where an
// element is of another kind, so positions stay.
std::vector<std::string> textsOf(const Json& dict, const char* key, bool keepPlaces) {
  std::vector<std::string> out;
  for (const auto& element : listIn(dict, key)) {
    // With ["a", null, "b"] the result is "a", "", "b" when places are kept and "a", "b" when they
    // are not.
    auto text = element.is_string() ? std::optional<std::string>(element.get<std::string>()) : platform::numberText(element);
    if (text) {
      out.push_back(*text);
    } else if (keepPlaces) {
      out.push_back("");
    }
  }
  return out;
}

// A photo object's text key; "" when it has none, so address and caption lists stay parallel to
// the photo lists.
std::string photoText(const DamageImageModel::PhotoMembers& photo, DamageImageModel::PhotoMember member) {
  return memberText(photo[member]).value_or("");
}

// A photo of type 0 shows other damage.
bool isOtherDamage(const DamageImageModel::PhotoMembers& photo) {
  return memberInteger(photo[DamageImageModel::kFileType]) == 0;
}

}  // namespace

CarReportOriginalResponseModel::CarReportOriginalResponseModel(const Json& d) : KDMNetworkModelBase(d) {
  // Places are not kept here: an entry that is no text simply drops out of the summary.
  summary = textsOf(d, "summary", false);
  parkingNumber = platform::stringForKey(d, "parkingNumber");
  isNewCar = platform::stringForKey(d, "isNewCar");
  isLost = platform::stringForKey(d, "isLost");
  // A reference into `d`, not a copy. Without a "detail" dictionary the reads below go to the
  // shared empty one.
  const Json& detail = dictionaryIn(d, "detail");
  carName = platform::stringForKey(detail, "carName");
  mileage = platform::stringForKey(detail, "mileage");
  carCity = platform::stringForKey(detail, "carCity");
  registDate = platform::stringForKey(detail, "registDate");
  licenseDate = platform::stringForKey(detail, "licenseDate");
  carUseType = platform::stringForKey(detail, "carUseType");
  carOwner = platform::stringForKey(detail, "carOwner");
  // Key and field differ in name here, so a search for one does not find the other.
  carWarranty_new = platform::stringForKey(detail, "newCarWarranty");
  annualDetectionDate = platform::stringForKey(detail, "annualDetectionDate");
  comInsurance = platform::stringForKey(detail, "comInsurance");
  foInsuranceDate = platform::stringForKey(detail, "foInsuranceDate");
  isFirstHand = platform::stringForKey(detail, "isFirstHand");
  maintainRecord = platform::stringForKey(detail, "maintainRecord");
  carShipTaxExpireDate = platform::stringForKey(detail, "carShipTaxExpireDate");
  fuelType = platform::stringForKey(detail, "fuelType");
  engineNum = platform::stringForKey(detail, "engineNum");
  carIdentityNumber = platform::stringForKey(detail, "carIdentityNumber");
  effluentYellow = platform::stringForKey(detail, "effluentYellow");
  licenseNumber = platform::stringForKey(detail, "licenseNumber");
  carOriginalColor = platform::stringForKey(detail, "carOriginalColor");
  efitContent = platform::stringForKey(detail, "efitContent");
  vehicleType = platform::stringForKey(detail, "vehicleType");
  carConfigInfo = platform::stringForKey(detail, "carConfigInfo");
  personalityInfo = platform::stringForKey(detail, "personalityInfo");
  isHaveCard = platform::stringForKey(detail, "isHaveCard");
  // `register` is a reserved word in C++, so the field cannot carry the key's own name.
  register_cer = platform::stringForKey(detail, "register");
  drivingCertification = platform::stringForKey(detail, "drivingCertification");
  oldCarDate = platform::stringForKey(detail, "oldCarDate");
  transferInvoice = platform::stringForKey(detail, "transferInvoice");
  purchaseTax = platform::stringForKey(detail, "purchaseTax");
  carKeys = platform::stringForKey(detail, "carKeys");
  explainBook = platform::stringForKey(detail, "explainBook");
  formalitiesSide = platform::stringForKey(detail, "formalitiesSide");
  additionDesc = platform::stringForKey(detail, "additionDesc");
  starter = platform::stringForKey(detail, "starter");
  bodyLamps = platform::stringForKey(detail, "bodyLamps");
  engine = platform::stringForKey(detail, "engine");
  toolStatus = platform::stringForKey(detail, "toolStatus");
  transmission = platform::stringForKey(detail, "transmission");
  spareTireState = platform::stringForKey(detail, "spareTireState");
  shockAbsorbers = platform::stringForKey(detail, "shockAbsorbers");
  tode = platform::stringForKey(detail, "tode");
  chassis = platform::stringForKey(detail, "chassis");
  cKeys = platform::stringForKey(detail, "cKeys");
  brake = platform::stringForKey(detail, "brake");
  exhaustSystem = platform::stringForKey(detail, "exhaustSystem");
  electricalSystem = platform::stringForKey(detail, "electricalSystem");
  conditionsRemark = platform::stringForKey(detail, "conditionsRemark");
  attachmentRemark = platform::stringForKey(detail, "attachmentRemark");
  topImageArray = listOf(d, "carFile");
  // Places are kept because the position tells which picture it is: if the second entry is no
  // text, the third address must still be third.
  fiveImageArray = textsOf(d, "detectFivePic", true);
  const Json& detect = dictionaryIn(d, "detectInfo");
  importantDetectArray = listOf(detect, "importantDetect");
  generalDetectArray = listOf(detect, "generalDetect");
  slightDetectArray = listOf(detect, "slightDetect");
  skeleDetectArray = listOf(detect, "skeleDetect");
  outerDetectArray = listOf(detect, "outerDetect");
  innerDetectArray = listOf(detect, "innerDetect");
  specialNote = platform::stringForKey(detect, "specialNote");
}

// The tag carries no data; it only selects this overload, since both layouts arrive as the same
// Json type. Keys are case-sensitive: this layout has "Summary" and "Detail" where version 2 has
// "summary" and "detail".
CarReportOriginalResponseModel::CarReportOriginalResponseModel(const Json& d, V3Tag) : KDMNetworkModelBase(d) {
  // 1. The summary lines joined with no separator.
  if (memberOf(d, "Summary", &Json::is_array)) {
    // Reached only when the list exists, so v3Summary stays unset without one but becomes "" for
    // an empty list. ["a", "b"] gives "ab".
    std::string joined;
    for (const auto& line : textsOf(d, "Summary", false)) joined += line;
    v3Summary = joined;
  }
  // 2. The remarks: texts of "Detail".
  using M = CarReportOriginalResponseModel;
  // Each row ties a key to the field that receives its text, so a new remark needs a row here and
  // a field in the class, with no further code.
  static constexpr TextMember<M> kRemarks[] = {
      {"FormalitiesSide", &M::v3FormalitiesSide},
      {"obeyRuleDes", &M::v3ObeyRuleDes},
      {"PaintRepair", &M::v3PaintRepair},
      {"CarConfigInfo", &M::v3OtherConfig},
      {"ConditionsRemark", &M::v3CarDescription},
      {"isWaterCar", &M::v3IsWaterCar},
      {"EngineOilRemark", &M::v3EngineOilRemark},
      {"AntifreezeRemark", &M::v3AntifreezeRemark},
      {"Starter", &M::v3Starter},
      {"Engine", &M::v3Engine},
      {"SteeringAssistRemark", &M::v3SteeringAssistRemark},
      {"SmokeCheckRemark", &M::v3SmokeCheckRemark},
      {"CarIdentityNumber", &M::v3CarIdentityNumber},
      {"WorkCheckRemark", &M::v3WorkCheckRemark},
      {"AbnormalSoundRemark", &M::v3AbnormalSoundRemark},
      {"ZuoGongCheckRemark", &M::v3ZuoGongCheckRemark},
      {"Transmission", &M::v3Transmission},
      {"ElectricalSystem", &M::v3ElectricalSystem},
      {"EfitContent", &M::v3EfitContent},
      {"CarKeys", &M::v3CarKeys},
      {"SpareTireState", &M::v3SpareTireState},
      {"ToolStatus", &M::v3ToolStatus},
      {"RoadTest", &M::v3RoadTest},
  };
  // Built once, on the first version 3 report, and reused. The names come from the same table that
  // setTextMembers is given, and the two must stay paired.
  static const auto remarkNames = textMemberNames(kRemarks);
  setTextMembers(*this, kRemarks, remarkNames.find(dictionaryIn(d, "Detail")));
  // This and the next line rewrite what the table has just stored, so they must follow
  // setTextMembers.
  if (!v3ObeyRuleDes || v3ObeyRuleDes->empty()) v3ObeyRuleDes = "无";
  // Only the exact text "1" counts as yes; "0", an empty text and an unset field all become "否",
  // so the field is always set afterwards.
  v3RoadTest = v3RoadTest == "1" ? "是" : "否";

  // 3.-9. The photo groups (the lists start empty).
  const Json& procedures = listIn(d, "carProcedurePicsInfo");
  const Json& conditions = listIn(d, "carConditionPicInfo");
  const Json& configs = listIn(d, "carConfigPicsInfo");
  // Adds to both lists in one step, which keeps model i and address i of the other-damage lists
  // together.
  auto other = [this](const std::shared_ptr<DamageImageModel>& model) {
    v3OtherPicArray.push_back(model);
    v3OtherDamageArray.push_back(model->imageUrl);
  };
  // A photo is read once; the lists that show it share its model, as the main photo's do.
  std::vector<std::shared_ptr<DamageImageModel>> procedureModels;
  // Remembers the type of each procedure photo by index, because these photos join the
  // other-damage lists only after the condition and configuration photos.
  std::vector<bool> procedureIsOther;
  procedureModels.reserve(procedures.size());
  for (const auto& photo : procedures) {
    const auto members = DamageImageModel::photoMembers(photo);
    auto model = std::make_shared<DamageImageModel>(members);
    procedureModels.push_back(model);
    procedureIsOther.push_back(isOtherDamage(members));
    v3ProcedurePicArray.push_back(model);
    v3ProcedurePicUrlArray.push_back(model->imageUrl);
    // The full caption text, including the part after "-" that the model's own imageDetail leaves
    // out.
    v3ProcedurePicDetailArray.push_back(photoText(members, DamageImageModel::kPicDes));
  }
  // Procedure photos P1, P2, main photo M and condition photos C1, C2, C3 give the strip P2, P1,
  // M, C1, C2, C3. Every push to the strip needs a push to the flag list, or the flags shift.
  v3ProcedureAndConditionArray.assign(procedureModels.rbegin(), procedureModels.rend());
  v3ProcedureAndConditionCloseWordFlagArray.assign(procedureModels.size(), "hidden");
  // Made even when "defaultPic" is absent; the model then has an empty address, but the pointer is
  // not null.
  v3MainPicModel = std::make_shared<DamageImageModel>(dictionaryIn(d, "defaultPic"));
  v3ProcedureAndConditionArray.push_back(v3MainPicModel);
  v3ProcedureAndConditionCloseWordFlagArray.push_back("hidden");
  // Goes in ahead of the configuration loop: photos A and B give the models M, A, B but the
  // addresses A, B.
  v3ConfigPicArray.push_back(v3MainPicModel);
  for (const auto& photo : conditions) {
    const auto members = DamageImageModel::photoMembers(photo);
    auto model = std::make_shared<DamageImageModel>(members);
    // Skipped before it reaches the strip, so it does not count towards the first two. Types 1, 0,
    // 1, 1 give the flags hidden, hidden, close.
    if (isOtherDamage(members)) {
      other(model);
      continue;
    }
    // Must come before the flag is chosen below, as the size tested there includes this photo.
    v3ConditionPicArray.push_back(model);
    v3ProcedureAndConditionArray.push_back(model);
    // The first two condition photos show no damage points; from the third on they do.
    v3ProcedureAndConditionCloseWordFlagArray.push_back(v3ConditionPicArray.size() <= 2 ? "hidden" : "close");
  }
  for (const auto& photo : configs) {
    const auto members = DamageImageModel::photoMembers(photo);
    auto model = std::make_shared<DamageImageModel>(members);
    v3ConfigPicArray.push_back(model);
    v3ConfigPicUrlArray.push_back(model->imageUrl);
    v3ConfigPicDetailArray.push_back(photoText(members, DamageImageModel::kPicDes));
    // Unlike a condition photo, a configuration photo of type 0 stays in its own group and is
    // listed here as well.
    if (isOtherDamage(members)) other(model);
  }
  for (std::size_t i = 0; i < procedureModels.size(); ++i)
    if (procedureIsOther[i]) other(procedureModels[i]);

  // 10. Numbered captions.
  v3ProcedurePicDetailArrayWithNum = numberedCaptions(v3ProcedurePicDetailArray);
  // Numbering has to wait until the loops are done, since each caption carries the final count.
  v3ConfigPicDetailArrayWithNum = numberedCaptions(v3ConfigPicDetailArray);
}

// {"Front", "Rear"} gives "Front(1/2)" and "Rear(2/2)". An empty caption still gets its number,
// and an empty list gives an empty list.
std::vector<std::string> CarReportOriginalResponseModel::numberedCaptions(const std::vector<std::string>& captions) {
  std::vector<std::string> out;
  const std::string count = std::to_string(captions.size());
  for (std::size_t i = 0; i < captions.size(); ++i)
    out.push_back(captions[i] + "(" + std::to_string(i + 1) + "/" + count + ")");
  return out;
}

}  // namespace app
