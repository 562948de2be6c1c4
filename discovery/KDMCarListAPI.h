// The car list request ("/ChannelData/GetAuctionList.ashx"): the session id and the "req" JSON
// text of the list parameters. Its reply carries one page of cars and the cursor of the next page
// ("-1" at the end).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"
#include "discovery/CarListDataItem.h"

namespace app {

class KDMCarListAPI : public KDMNetworkAPIBase {
 public:
  KDMCarListAPI(std::optional<std::string> sessionId, std::string reqString)
      : sessionId_(std::move(sessionId)), req_(std::move(reqString)) {}
  std::string className() const override { return "KDMCarListAPI"; }
  std::string classApiPath() const override { return "/ChannelData/GetAuctionList.ashx"; }
  KDMParams params() const override { return {{"sessionId", sessionId_.value_or("")}, {"req", req_}}; }

  const std::optional<std::string>& sessionId() const { return sessionId_; }
  const std::string& req() const { return req_; }

 private:
  std::optional<std::string> sessionId_;
  std::string req_;
};

class KDMCarListResponse : public KDMNetworkResponseBase {
 public:
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override;

  int64_t pageIndex() const { return pageIndex_; }
  // None when the reply has no cursor (which is not the end mark "-1").
  const std::optional<std::string>& lastPublishID() const { return lastPublishID_; }
  const std::vector<std::shared_ptr<CarListDataItem>>& auctionListEntity() const { return auctionListEntity_; }

 private:
  int64_t pageIndex_ = 0;
  std::optional<std::string> lastPublishID_;
  std::vector<std::shared_ptr<CarListDataItem>> auctionListEntity_;
};
KDM_REGISTER_RESPONSE_CLASS(KDMCarListResponse);

}  // namespace app
