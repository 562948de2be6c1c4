// The brands, manufacturers and series that have cars on auction in some cities or one sale
// session ("/ChannelData/GetOnAuctioningBrand.ashx"), grouped under index titles, with the hot
// brands. "cityID" goes as a list when there are city ids, else as the single id (or "0").
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"
#include "discovery/CarIndexingModel.h"
#include "discovery/TopBrandModel.h"

namespace app {

class KDMBrandAndSeriesAPI : public KDMNetworkAPIBase {
 public:
  KDMBrandAndSeriesAPI(std::optional<std::string> sessionId, std::vector<std::string> cityIds,
                       std::optional<std::string> channelId)
      : sessionId_(std::move(sessionId)), cityIds_(std::move(cityIds)), channelId_(std::move(channelId)) {}
  KDMBrandAndSeriesAPI(std::optional<std::string> sessionId, std::optional<std::string> cityId,
                       std::optional<std::string> channelId)
      : sessionId_(std::move(sessionId)), cityId_(std::move(cityId)), channelId_(std::move(channelId)) {}
  std::string className() const override { return "KDMBrandAndSeriesAPI"; }
  std::string classApiPath() const override { return "/ChannelData/GetOnAuctioningBrand.ashx"; }
  KDMParams params() const override;

 private:
  std::optional<std::string> sessionId_;
  std::optional<std::string> cityId_;
  std::vector<std::string> cityIds_;
  std::optional<std::string> channelId_;
};

class KDMBrandAndSeriesResponse : public KDMNetworkResponseBase {
 public:
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override;
  const std::vector<std::shared_ptr<CarIndexingModel>>& brandAndSerialList() const { return brandAndSerialList_; }
  const std::vector<std::shared_ptr<TopBrandModel>>& commonCarListArr() const { return commonCarListArr_; }

 private:
  std::vector<std::shared_ptr<CarIndexingModel>> brandAndSerialList_;
  std::vector<std::shared_ptr<TopBrandModel>> commonCarListArr_;
};
KDM_REGISTER_RESPONSE_CLASS(KDMBrandAndSeriesResponse);

}  // namespace app
