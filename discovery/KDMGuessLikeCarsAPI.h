// The recommendations ("ChannelData/Recommend.ashx"): the session id and "home" ("1" for the
// daily pop-up, "0" for the recommended tab). It asks for DES but sends no "sign", so nothing is
// encrypted. The reply lists the recommended cars.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"
#include "discovery/CarListDataItem.h"

namespace app {

class KDMGuessLikeCarsAPI : public KDMNetworkAPIBase {
 public:
  KDMGuessLikeCarsAPI(std::optional<std::string> sessionId, bool isHomePop)
      : sessionId_(std::move(sessionId)), isHomePop_(isHomePop) {}
  std::string className() const override { return "KDMGuessLikeCarsAPI"; }
  std::string classApiPath() const override { return "ChannelData/Recommend.ashx"; }
  bool useDESEncryption() const override { return true; }
  KDMParams params() const override { return {{"sessionId", sessionId_.value_or("")}, {"home", isHomePop_ ? "1" : "0"}}; }

  bool isHomePop() const { return isHomePop_; }

 private:
  std::optional<std::string> sessionId_;
  bool isHomePop_ = false;
};

class KDMGuessLikeCarsResponse : public KDMNetworkResponseBase {
 public:
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override;
  const std::vector<std::shared_ptr<CarListDataItem>>& cars() const { return cars_; }

 private:
  std::vector<std::shared_ptr<CarListDataItem>> cars_;
};
KDM_REGISTER_RESPONSE_CLASS(KDMGuessLikeCarsResponse);

}  // namespace app
