// The city info of a selection ("ChannelData/GetBannerList.ashx"): "req" is the city names joined
// by "," (one name alone, "" for none), or "全国" for all cities. The reply gives the nearest centre
// city, the counts of activities, cars on auction and unread notices, and the home banners.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"
#include "discovery/KDMBannerItem.h"

namespace app {

class KDMCenterCityInfosAPI : public KDMNetworkAPIBase {
 public:
  KDMCenterCityInfosAPI(std::optional<std::string> sessionId, std::vector<std::string> cities)
      : sessionId_(std::move(sessionId)), cities_(std::move(cities)) {}
  // One city; none when there is no name.
  static std::shared_ptr<KDMCenterCityInfosAPI> withCity(std::optional<std::string> sessionId,
                                                         const std::optional<std::string>& city);

  std::string className() const override { return "KDMCenterCityInfosAPI"; }
  std::string classApiPath() const override { return "ChannelData/GetBannerList.ashx"; }
  // Only a "sign" field would be encrypted, and this request has none.
  bool useDESEncryption() const override { return true; }
  KDMParams params() const override;

  // The cities as "req" sends them.
  std::string mergedCities() const;

 private:
  std::optional<std::string> sessionId_;
  std::vector<std::string> cities_;
};

class KDMCenterCityInfosResponse : public KDMNetworkResponseBase {
 public:
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override;

  const std::optional<std::string>& centerCityId() const { return centerCityId_; }
  const std::optional<std::string>& centerCity() const { return centerCity_; }
  int64_t activityNum() const { return activityNum_; }
  int64_t auctioningCarNum() const { return auctioningCarNum_; }
  int64_t unReadMsgNum() const { return unReadMsgNum_; }
  const std::vector<std::shared_ptr<KDMBannerItem>>& banners() const { return banners_; }

 private:
  std::optional<std::string> centerCityId_;
  std::optional<std::string> centerCity_;
  int64_t activityNum_ = 0;
  int64_t auctioningCarNum_ = 0;
  int64_t unReadMsgNum_ = 0;
  std::vector<std::shared_ptr<KDMBannerItem>> banners_;
};
KDM_REGISTER_RESPONSE_CLASS(KDMCenterCityInfosResponse);

}  // namespace app
