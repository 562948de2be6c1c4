// The brands of the car catalogue, in letter groups ("increment/getmodels.ashx"). The token is
// the salt alone, computed once per request object, so every brand request of one object sends
// the same text.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"
#include "valuation/KDMCarValuationCarSet.h"

namespace app {

class KDMCarModelAPI : public KDMNetworkAPIBase {
 public:
  KDMCarModelAPI();

  std::string className() const override { return "KDMCarModelAPI"; }
  std::string classApiPath() const override { return "increment/getmodels.ashx"; }
  KDMParams params() const override { return {{"token", token_}}; }

  const std::string& token() const { return token_; }

 private:
  std::string token_;
};

class KDMCarModelResponse : public KDMNetworkResponseBase {
 public:
  // A PHP service served by the main host: it answers with "code".
  std::optional<ReplyEnvelope> servedEnvelope() const override { return ReplyEnvelope::Code; }
  // The groups of the array under "data", in the server's order; none for anything else.
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override;

  std::vector<std::shared_ptr<KDMCarValuationCarSet>> carSetModelArray;
};

KDM_REGISTER_RESPONSE_CLASS(KDMCarModelResponse);

}  // namespace app
