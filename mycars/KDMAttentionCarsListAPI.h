// The cars the dealer follows ("/MyBookmarked/MyAttention.ashx"), in three forms: the list, the
// list for the violation lookup (action "violation") and the count of followed cars (action
// "filterCount", whose "req" holds the vendor id alone).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"
#include "mycars/CarListPostItem.h"
#include "mycars/MyCarListPaging.h"

namespace app {

class KDMAttentionCarsListAPI : public KDMNetworkAPIBase {
 public:
  using Text = std::optional<std::string>;
  // The list form.
  KDMAttentionCarsListAPI(Text sessionId, Text dealerId, Text pageSize, Text splitPoint, Text currentPublishId,
                          Text currentPage);
  // The list form, or with the flag the violation form.
  KDMAttentionCarsListAPI(Text sessionId, Text dealerId, Text pageSize, Text splitPoint, Text currentPublishId,
                          Text currentPage, bool isViolation);
  // The count form.
  KDMAttentionCarsListAPI(Text sessionId, Text dealerId);

  std::string className() const override { return "KDMAttentionCarsListAPI"; }
  std::string classApiPath() const override { return "/MyBookmarked/MyAttention.ashx"; }
  // "sessionId", "req" and, only for "filterCount" or "violation", "action".
  KDMParams params() const override;
  // The count form's reply carries "count" alone.
  bool needsReplyList() const override { return action_ != "filterCount"; }

  const Text& action() const { return action_; }
  const MyCarListPaging& paging() const { return paging_; }

 private:
  Text sessionId_;
  MyCarListPaging paging_;
  Text action_;
};

class KDMAttentionCarsListResponse : public KDMNetworkResponseBase {
 public:
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override;
  // "items"; a list reply without it fails in the request layer (the count form has none).
  const std::vector<std::shared_ptr<CarListPostItem>>& attentionCarArr() const { return attentionCarArr_; }
  const MyCarListPaging::Cursor& cursor() const { return cursor_; }
  int64_t count() const { return count_; }

 private:
  std::vector<std::shared_ptr<CarListPostItem>> attentionCarArr_;
  MyCarListPaging::Cursor cursor_;
  int64_t count_ = 0;
};
KDM_REGISTER_RESPONSE_CLASS(KDMAttentionCarsListResponse);

}  // namespace app
