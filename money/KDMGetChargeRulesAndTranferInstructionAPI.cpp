/*
 * Asks for the charge rules of one car and turns the reply into a single rules model. The model is
 * filled from the reply's top-level object, not from a member of it.
 */
#include "money/KDMGetChargeRulesAndTranferInstructionAPI.h"

namespace app {

KDMGetChargeRulesAndTranferInstructionAPI::KDMGetChargeRulesAndTranferInstructionAPI(
    std::optional<std::string> sessionid, std::optional<std::string> tvaid, std::optional<std::string> publishid)
    : sessionid_(std::move(sessionid)), tvaid_(std::move(tvaid)), publishid_(std::move(publishid)) {}

KDMParams KDMGetChargeRulesAndTranferInstructionAPI::params() const {
  platform::Json req = {{"tvaid", tvaid_.value_or("")}, {"publishid", publishid_.value_or("")}};
  return {{"sessionid", sessionid_.value_or("")}, {"req", platform::convertJsonToString(req)}};
}

void KDMGetChargeRulesAndTranferInstructionResponse::initWithDictionary(
    const std::optional<platform::Json>& dictionary) {
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  if (!requiredData(dictionary)) return;
  // The reflecting helper takes a list of dictionaries, so the one object is wrapped in an array
  // of one.
  auto models = KDMNetworkModelBase::reflectObjectsWithArrayOfDictionaries<ChargeRulesBaseModel>(
      platform::Json::array({*dictionary}));
  // When no model comes out, the pointer keeps its initial null, so readers of chargeRulesModel()
  // must check it.
  if (!models.empty()) chargeRulesModel_ = models.back();
}

}  // namespace app
