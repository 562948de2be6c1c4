// The dealer's car-filter selection: brand, series, start price, age, condition, auction type and
// sort, each a list of server codes, plus the flags every car-list request carries. Also the
// condition of a subscription, filled from the server's "searchEntity".
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/net/ModelBase.h"
#include "platform/foundation/Json.h"

namespace app {

class ChooseCarSelectionsModel : public KDMNetworkModelBase {
 public:
  using Codes = std::vector<std::string>;

  // Every flag "0", every list ["0"] (any), no brand-and-series text.
  ChooseCarSelectionsModel();
  // A subscription's condition: cities, brands, series, auction types, prices, ages and
  // conditions from their keys (a missing key or one that is not a list gives an empty list);
  // the flags and the sort as after the plain constructor, the brand-and-series text "".
  explicit ChooseCarSelectionsModel(const platform::Json& dictionary);

  // The text form of every element, in order; none or an empty list gives an empty list.
  static Codes arrayOfSelectionsString(const std::optional<platform::Json>& array);
  // The eleven search keys, each holding its field's value.
  platform::Json dictionaryOfChooseCarSelections() const;

  std::string attentionSearch = "0";
  Codes brandArr{"0"};
  Codes seriesArr{"0"};
  std::string channelId = "0";
  Codes cityArr{"0"};
  Codes conditionArr{"0"};
  Codes ageArr{"0"};
  Codes priceArr{"0"};
  Codes auctionTypeArr{"0"};
  Codes sortArr{"0"};
  std::string partnerSearch = "0";
  std::optional<std::string> brandAndSeriesString;
};

}  // namespace app
