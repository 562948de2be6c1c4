/*
 * Reads the deposit balances and the top-up amounts offered to the dealer. Nothing is stored
 * unless the reply has its data and the available balance; the remaining members are then filled
 * from the same object.
 */
#include "money/KDMGetDepositAPI.h"

namespace app {

KDMGetDepositAPI::KDMGetDepositAPI(std::optional<std::string> sessionId) : sessionId_(std::move(sessionId)) {}

void KDMGetDepositResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  // The available deposit is the figure the page shows and the car page's deposit check reads.
  if (!requiredData(dictionary) || !declareMembers(dictionary, {{"currActiveBalance", MemberKind::Figure}})) return;
  currActiveBalance_ = platform::stringForKey(*dictionary, "currActiveBalance");
  // These three balances are not declared as required, so each may be none in a reply that was
  // accepted.
  currFreezeBalance_ = platform::stringForKey(*dictionary, "currFreezeBalance");
  currTotalBalance_ = platform::stringForKey(*dictionary, "currTotalBalance");
  totalPunish_ = platform::stringForKey(*dictionary, "totalPunish");
  isMobileRegist_ = platform::integerForKey(*dictionary, "isMobileRegist") == 1;
  if (auto amounts = platform::arrayForKey(*dictionary, "chargeMoney")) {
    for (const auto& element : *amounts) {
      // Both forms end as text in one list. Booleans are shut out explicitly, whatever numberText
      // makes of them: ["500", true] leaves just "500".
      if (element.is_string()) {
        chargeMoneyList_.push_back(element.get<std::string>());
      } else if (auto text = platform::numberText(element); text && !element.is_boolean()) {
        chargeMoneyList_.push_back(*text);
      }
    }
  }
}

}  // namespace app
