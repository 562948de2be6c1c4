// The dealer's customer managers ("/api/api_buyer_record/master_list" on the PHP host, signed).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/KDMCustomerManagerModel.h"
#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"

namespace app {

class KDMEvaluateCustoerManagerListAPI : public KDMNetworkAPIBase {
 public:
  KDMEvaluateCustoerManagerListAPI(std::optional<std::string> dealerId, int64_t type)
      : dealerId_(std::move(dealerId)), type_(type) {}
  std::string className() const override { return "KDMEvaluateCustoerManagerListAPI"; }
  std::string classApiPath() const override { return "/api/api_buyer_record/master_list"; }
  // "buyer_id" ("" for none), "type" and "sn" over those two.
  KDMParams params() const override;

 private:
  std::optional<std::string> dealerId_;
  int64_t type_;
};

class KDMEvaluateCustoerManagerListResponse : public KDMNetworkResponseBase {
 public:
  // One record per dictionary of "data"; a reply without that list fails in the request layer.
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override;
  const std::vector<std::shared_ptr<KDMCustomerManagerModel>>& dataArr() const { return dataArr_; }

 private:
  std::vector<std::shared_ptr<KDMCustomerManagerModel>> dataArr_;
};
KDM_REGISTER_RESPONSE_CLASS(KDMEvaluateCustoerManagerListResponse);

}  // namespace app
