// The share content of a lottery as a request of the request layer. Nothing creates it: the share
// content is looked up by GetInfoByALinkManager on an engine of its own.
#pragma once

#include <optional>
#include <string>

#include "core/net/NetworkAPIBase.h"

namespace app {

class KDMGetLotteryInfoAPI : public KDMNetworkAPIBase {
 public:
  KDMGetLotteryInfoAPI(std::optional<std::string> sessionId, std::optional<std::string> order)
      : sessionId_(std::move(sessionId)), order_(std::move(order)) {}
  std::string className() const override { return "KDMGetLotteryInfoAPI"; }
  std::string classApiPath() const override { return "/LuckDraw/GetShareContent.ashx"; }
  // Sends no parameters of its own.
  KDMParams params() const override { return {}; }

  const std::optional<std::string>& sessionId() const { return sessionId_; }
  const std::optional<std::string>& order() const { return order_; }

 private:
  std::optional<std::string> sessionId_;
  std::optional<std::string> order_;
};

}  // namespace app
