// The subscribed cars ("/ChannelData/Subscribe.ashx"): the session id and "req", empty for a
// first page that follows no opened car (the reply then brings the dealer's stored condition),
// else the JSON text of the condition and the paging keys.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"
#include "discovery/CarListDataItem.h"
#include "discovery/ChooseCarSelectionsModel.h"

namespace app {

class KDMYouLikeMenualTakeAPI : public KDMNetworkAPIBase {
 public:
  KDMYouLikeMenualTakeAPI(std::optional<std::string> sessionId, std::string req)
      : sessionId_(std::move(sessionId)), req_(std::move(req)) {}
  std::string className() const override { return "KDMYouLikeMenualTakeAPI"; }
  std::string classApiPath() const override { return "/ChannelData/Subscribe.ashx"; }
  KDMParams params() const override { return {{"sessionId", sessionId_.value_or("")}, {"req", req_}}; }
  const std::string& req() const { return req_; }

 private:
  std::optional<std::string> sessionId_;
  std::string req_;
};

class KDMYouLikeMenualTakeResponse : public KDMNetworkResponseBase {
 public:
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override;

  const std::vector<std::shared_ptr<CarListDataItem>>& dataArr() const { return dataArr_; }
  // The stored condition: always an object (from an absent or mistyped "searchEntity", the
  // condition of nothing).
  const std::shared_ptr<ChooseCarSelectionsModel>& model() const { return model_; }
  const std::optional<std::string>& lastPublishID() const { return lastPublishID_; }
  const std::optional<std::string>& brandAndSeriesString() const { return brandAndSeriesString_; }
  int64_t pageIndex() const { return pageIndex_; }

 private:
  std::vector<std::shared_ptr<CarListDataItem>> dataArr_;
  std::shared_ptr<ChooseCarSelectionsModel> model_ = std::make_shared<ChooseCarSelectionsModel>(platform::Json());
  std::optional<std::string> lastPublishID_;
  std::optional<std::string> brandAndSeriesString_;
  int64_t pageIndex_ = 0;
};
KDM_REGISTER_RESPONSE_CLASS(KDMYouLikeMenualTakeResponse);

}  // namespace app
