// The violation lookups' provinces and cities ("queryservices/getcitys.ashx" on the main API
// host), with each city's need flags.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"
#include "lookups/KDMIllegalProvince.h"

namespace app {

class KDMCityListAPI : public KDMNetworkAPIBase {
 public:
  explicit KDMCityListAPI(std::optional<std::string> sessionId) : sessionId_(std::move(sessionId)) {}

  std::string className() const override { return "KDMCityListAPI"; }
  std::string classApiPath() const override { return "queryservices/getcitys.ashx"; }
  // "sessionid": the session id, "" without one.
  KDMParams params() const override { return {{"sessionid", sessionId_}}; }

  const std::optional<std::string>& sessionId() const { return sessionId_; }

 private:
  std::optional<std::string> sessionId_;
};

class KDMCityListResponse : public KDMNetworkResponseBase {
 public:
  // A PHP service served by the main host: it answers with "code".
  std::optional<ReplyEnvelope> servedEnvelope() const override { return ReplyEnvelope::Code; }
  // One province per dictionary of "cityList"; a success without that list fails the request.
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override {
    KDMNetworkResponseBase::initWithDictionary(dictionary);
    if (const auto* list = requiredList(dictionary, "cityList")) {
      provinceAndCityList_ = KDMNetworkModelBase::reflectObjectsWithArrayOfDictionaries<KDMIllegalProvince>(*list);
    }
  }

  const std::vector<std::shared_ptr<KDMIllegalProvince>>& provinceAndCityList() const { return provinceAndCityList_; }

 private:
  std::vector<std::shared_ptr<KDMIllegalProvince>> provinceAndCityList_;
};

KDM_REGISTER_RESPONSE_CLASS(KDMCityListResponse);

}  // namespace app
