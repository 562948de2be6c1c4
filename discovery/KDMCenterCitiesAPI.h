// The centre-city list ("ChannelData/GetCenterCityList.ashx"): the one request of the client whose
// session field is spelt "sessionid". Its reply gives the cities and, element for element, their
// names, ids and short names.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"
#include "discovery/KDMCenterCity.h"

namespace app {

class KDMCenterCitiesAPI : public KDMNetworkAPIBase {
 public:
  explicit KDMCenterCitiesAPI(std::optional<std::string> sessionId) : sessionId_(std::move(sessionId)) {}
  std::string className() const override { return "KDMCenterCitiesAPI"; }
  std::string classApiPath() const override { return "ChannelData/GetCenterCityList.ashx"; }
  // Only "sessionid" (the empty text without a session); no "req".
  KDMParams params() const override { return {{"sessionid", sessionId_.value_or("")}}; }

 private:
  std::optional<std::string> sessionId_;
};

class KDMCenterCitiesResponse : public KDMNetworkResponseBase {
 public:
  // Reads "centerCityList" (anything but an array counts as empty); a missing name, id or short
  // name becomes the empty text so the three lists stay aligned.
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override;

  const std::vector<std::shared_ptr<KDMCenterCity>>& cities() const { return cities_; }
  const std::vector<std::string>& cityNames() const { return cityNames_; }
  const std::vector<std::string>& cityIds() const { return cityIds_; }
  const std::vector<std::string>& cityShortNames() const { return cityShortNames_; }

 private:
  std::vector<std::shared_ptr<KDMCenterCity>> cities_;
  std::vector<std::string> cityNames_;
  std::vector<std::string> cityIds_;
  std::vector<std::string> cityShortNames_;
};
KDM_REGISTER_RESPONSE_CLASS(KDMCenterCitiesResponse);

}  // namespace app
