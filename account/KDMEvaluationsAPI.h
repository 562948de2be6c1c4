// The dealer's rating record ("/api/api_buyer_record/appraise_record_history" on the PHP host,
// signed): the totals and one entry per month.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/EvaluationHistoryListModel.h"
#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"

namespace app {

class KDMEvaluationsAPI : public KDMNetworkAPIBase {
 public:
  KDMEvaluationsAPI(std::optional<std::string> dealerId, int64_t currentPage, int64_t pageSize)
      : dealerId_(std::move(dealerId)), currentPage_(currentPage), pageSize_(pageSize) {}
  std::string className() const override { return "KDMEvaluationsAPI"; }
  std::string classApiPath() const override { return "/api/api_buyer_record/appraise_record_history"; }
  // "buyer_id", "last_id" (the page), "per_page" and "sn" over those three.
  KDMParams params() const override;

 private:
  std::optional<std::string> dealerId_;
  int64_t currentPage_, pageSize_;
};

class KDMEvaluationsResponse : public KDMNetworkResponseBase {
 public:
  // The totals under "data" → "appraise_total" (numbers read as text, missing ones none) and one
  // month per dictionary of "data" → "datalist".
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override;

  std::optional<std::string> totalMoney, praiseCount, badReview, substitution, notAppraiseManagerSum;
  const std::vector<std::shared_ptr<EvaluationHistoryListModel>>& dataArr() const { return dataArr_; }

 private:
  std::vector<std::shared_ptr<EvaluationHistoryListModel>> dataArr_;
};
KDM_REGISTER_RESPONSE_CLASS(KDMEvaluationsResponse);

}  // namespace app
