// The cars the dealer has sold on ("/increment/GetSelledCarList.ashx"): flat form fields and a
// salted token of the dealer id, with the signed-in dealer's session beside them (the token alone
// would let anyone name the dealer). Its reply carries the records and the row of
// the car asked for at the top level, without a "result".
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"
#include "mycars/SoldoutCarItem.h"

namespace app {

class KDMSoldCarAPI : public KDMNetworkAPIBase {
 public:
  using Text = std::optional<std::string>;
  KDMSoldCarAPI(Text dealerId, int64_t perPageNumber, int64_t currentPage, Text pCarId, int64_t loadedPageNum);
  std::string className() const override { return "KDMSoldCarAPI"; }
  std::string classApiPath() const override { return "/increment/GetSelledCarList.ashx"; }
  // "dealer_id", "p_car_id", "per_page_num", "page", "loaded_page_num", "token" and "sessionId"
  // (the session of the dealer signed in when the request was made).
  KDMParams params() const override;

  // The lower-case hexadecimal MD5 of the salt followed by the dealer id.
  static std::string tokenForDealer(const std::string& dealerId);

 private:
  Text sessionId_;
  Text dealerId_;
  int64_t perPageNum_ = 20;
  int64_t currentPage_ = 1;
  Text pCarId_;
  int64_t loadedPageNum_ = 0;
};

class KDMSoldCarResponse : public KDMNetworkResponseBase {
 public:
  // Answered without an envelope: the members stand alone.
  std::optional<ReplyEnvelope> servedEnvelope() const override { return ReplyEnvelope::None; }
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override;
  // "data"; a reply without it (as a list) fails in the request layer.
  const std::vector<std::shared_ptr<SoldoutCarItem>>& dataArr() const { return dataArr_; }
  // "p_car_id_index": the row of the car asked for, 0 for none.
  int64_t retIndex() const { return retIndex_; }

 private:
  std::vector<std::shared_ptr<SoldoutCarItem>> dataArr_;
  int64_t retIndex_ = 0;
};
KDM_REGISTER_RESPONSE_CLASS(KDMSoldCarResponse);

}  // namespace app
