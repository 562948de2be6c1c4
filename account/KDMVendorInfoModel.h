// The dealer's figures as the dealer-information reply gives them: money, coupons, U-coins,
// level, company names and the four car counts.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Json.h"

namespace app {

class KDMVendorInfoModel {
 public:
  // Texts read type-safely (a number becomes its text, a missing key none); a missing count is "0".
  static KDMVendorInfoModel fromDictionary(const platform::Json& dictionary);

  std::optional<std::string> couponNum, fund, currCredits, currUCoins, activityNum, levelName, corpName,
      shortCorpName;
  // Followed, bid-on, bought and sold counts, in that order.
  std::vector<std::string> carCountArray;
  bool isIntegral = false;
};

}  // namespace app
