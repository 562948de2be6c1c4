// The trims of one series by model year ("increment/getserialtrims.ashx"), named by the series'
// id and name and its brand's name; the token is the salted one over the series id.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"
#include "valuation/KDMCarValuationCarSerialTrimModelSet.h"

namespace app {

class KDMCarSerialtrimAPI : public KDMNetworkAPIBase {
 public:
  std::string className() const override { return "KDMCarSerialtrimAPI"; }
  std::string classApiPath() const override { return "increment/getserialtrims.ashx"; }
  KDMParams params() const override;

  std::optional<std::string> serialid;
  std::optional<std::string> modelname;
  std::optional<std::string> serialname;
};

class KDMCarSerialtrimResponse : public KDMNetworkResponseBase {
 public:
  // A PHP service served by the main host: it answers with "code".
  std::optional<ReplyEnvelope> servedEnvelope() const override { return ReplyEnvelope::Code; }
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override;

  std::vector<std::shared_ptr<KDMCarValuationCarSerialTrimModelSet>> carSerialTrimArray;
};

KDM_REGISTER_RESPONSE_CLASS(KDMCarSerialtrimResponse);

}  // namespace app
