// The hall's request ("/ChannelData/GetChannelData.ashx"): the session id and, as "req", the
// selected centre cities' ids joined by "," (a plain list, not JSON; "0" for every city). Its reply
// lists the sales of those cities.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "auction/HallDataItem.h"
#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"

namespace app {

class KDMHallDataAPI : public KDMNetworkAPIBase {
 public:
  KDMHallDataAPI(std::optional<std::string> sessionId, std::vector<std::string> centerCityIds)
      : sessionId_(std::move(sessionId)), centerCityIds_(std::move(centerCityIds)) {
    setApiPath("/ChannelData/GetChannelData.ashx");
    setHttpMethod("POST");
  }
  std::string className() const override { return "KDMHallDataAPI"; }
  KDMParams params() const override;

  const std::optional<std::string>& sessionId() const { return sessionId_; }
  const std::vector<std::string>& centerCityIds() const { return centerCityIds_; }

 private:
  std::optional<std::string> sessionId_;
  std::vector<std::string> centerCityIds_;
};

class KDMHallDataResponse : public KDMNetworkResponseBase {
 public:
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override;
  // One item per dictionary of the reply's list, in reply order; other elements are skipped.
  const std::vector<std::shared_ptr<HallDataItem>>& channelEntityList() const { return channelEntityList_; }

 private:
  std::vector<std::shared_ptr<HallDataItem>> channelEntityList_;
};
KDM_REGISTER_RESPONSE_CLASS(KDMHallDataResponse);

}  // namespace app
