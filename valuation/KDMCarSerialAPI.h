// The series of one brand, named by the brand's name ("increment/getmodelserials.ashx"); the
// token is the salted one over that name, computed at each send.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"
#include "valuation/KDMCarValuationCarSerialModelSet.h"

namespace app {

class KDMCarSerialAPI : public KDMNetworkAPIBase {
 public:
  std::string className() const override { return "KDMCarSerialAPI"; }
  std::string classApiPath() const override { return "increment/getmodelserials.ashx"; }
  KDMParams params() const override;

  std::optional<std::string> modelname;
};

class KDMCarSerialResponse : public KDMNetworkResponseBase {
 public:
  // A PHP service served by the main host: it answers with "code".
  std::optional<ReplyEnvelope> servedEnvelope() const override { return ReplyEnvelope::Code; }
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override;

  std::vector<std::shared_ptr<KDMCarValuationCarSerialModelSet>> carSerialArray;
};

KDM_REGISTER_RESPONSE_CLASS(KDMCarSerialResponse);

}  // namespace app
