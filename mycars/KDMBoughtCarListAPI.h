// The cars the dealer has bought ("/MyBookmarked/MyCarBuy.ashx"), all of them ("after" 0) or by
// delivery state ("after" 1 delivering, 2 complete, 3 disputed).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"
#include "mycars/CarListPost_BoughtCarItem.h"
#include "mycars/MyCarListPaging.h"

namespace app {

class KDMBoughtCarListAPI : public KDMNetworkAPIBase {
 public:
  using Text = std::optional<std::string>;
  KDMBoughtCarListAPI(Text sessionId, Text dealerId, Text pageSize, Text splitPoint, Text currentPublishId,
                      Text currentPage, int64_t type = 0);
  std::string className() const override { return "KDMBoughtCarListAPI"; }
  std::string classApiPath() const override { return "/MyBookmarked/MyCarBuy.ashx"; }
  // "sessionId" and "req": the paging values and "after", the decimal text of the type.
  KDMParams params() const override;

  int64_t type() const { return type_; }

 private:
  Text sessionId_;
  MyCarListPaging paging_;
  int64_t type_ = 0;
};

class KDMBoughtCarListResponse : public KDMNetworkResponseBase {
 public:
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override;
  const std::vector<std::shared_ptr<CarListPost_BoughtCarItem>>& boughtCarArr() const { return boughtCarArr_; }
  const MyCarListPaging::Cursor& cursor() const { return cursor_; }

 private:
  std::vector<std::shared_ptr<CarListPost_BoughtCarItem>> boughtCarArr_;
  MyCarListPaging::Cursor cursor_;
};
KDM_REGISTER_RESPONSE_CLASS(KDMBoughtCarListResponse);

}  // namespace app
