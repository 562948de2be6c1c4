// The cars the dealer has bid on ("/MyBookmarked/MyCarBid.ashx").
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"
#include "mycars/CarListPost_BidCarItem.h"
#include "mycars/MyCarListPaging.h"

namespace app {

// Asks for one page of the dealer's bid cars and holds what comes back. The request keeps the
// session apart from the paging values, and params() sends both; the reply turns the answer into
// car rows and a cursor.
class KDMBidCarListAPI : public KDMNetworkAPIBase {
 public:
  using Text = std::optional<std::string>;
  KDMBidCarListAPI(Text sessionId, Text dealerId, Text pageSize, Text splitPoint, Text currentPublishId,
                   Text currentPage);
  std::string className() const override { return "KDMBidCarListAPI"; }
  std::string classApiPath() const override { return "/MyBookmarked/MyCarBid.ashx"; }
  // "sessionId" and "req" (the paging values).
  KDMParams params() const override;

  const MyCarListPaging& paging() const { return paging_; }

 private:
  Text sessionId_;
  MyCarListPaging paging_;
};

class KDMBidCarListResponse : public KDMNetworkResponseBase {
 public:
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override;
  // Returned by reference, so the list lasts only as long as the response does; the items are
  // shared, so a copy of the vector keeps them alive after it.
  const std::vector<std::shared_ptr<CarListPost_BidCarItem>>& bidCarArr() const { return bidCarArr_; }
  const MyCarListPaging::Cursor& cursor() const { return cursor_; }

 private:
  std::vector<std::shared_ptr<CarListPost_BidCarItem>> bidCarArr_;
  MyCarListPaging::Cursor cursor_;
};
KDM_REGISTER_RESPONSE_CLASS(KDMBidCarListResponse);

}  // namespace app
