// One car the dealer has bid on, as the bid-cars list sends it.
#pragma once

#include <optional>
#include <string>

#include "mycars/MyCarRecordItem.h"

namespace app {

class CarListPost_BidCarItem : public MyCarRecordItem {
 public:
  CarListPost_BidCarItem() = default;
  explicit CarListPost_BidCarItem(const platform::Json& dictionary);
  const ModelFields& fields() const override;

  std::string auctionType;  // the kind's text, as CarListPostItem::auctionKindText
  std::optional<std::string> finalTvaId;
  std::optional<std::string> isOldData;  // a text here, unlike the bought record's flag
};

}  // namespace app
