// The deposit request ("Deposit/Detail.ashx") and its reply: the available and frozen deposit,
// whether the dealer registered by phone (no top-up then), and the top-up amounts offered.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"

namespace app {

class KDMGetDepositAPI : public KDMNetworkAPIBase {
 public:
  explicit KDMGetDepositAPI(std::optional<std::string> sessionId);
  std::string className() const override { return "KDMGetDepositAPI"; }
  std::string classApiPath() const override { return "Deposit/Detail.ashx"; }
  KDMParams params() const override { return {{"sessionId", sessionId_.value_or("")}}; }
  const std::optional<std::string>& sessionId() const { return sessionId_; }

 private:
  std::optional<std::string> sessionId_;
};

class KDMGetDepositResponse : public KDMNetworkResponseBase {
 public:
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override;
  const std::optional<std::string>& currActiveBalance() const { return currActiveBalance_; }
  const std::optional<std::string>& currFreezeBalance() const { return currFreezeBalance_; }
  const std::optional<std::string>& currTotalBalance() const { return currTotalBalance_; }
  const std::optional<std::string>& totalPunish() const { return totalPunish_; }
  bool isMobileRegist() const { return isMobileRegist_; }
  // The amounts in yuan, in the order given: numbers as their text, texts as they are; other
  // elements are skipped.
  const std::vector<std::string>& chargeMoneyList() const { return chargeMoneyList_; }

 private:
  std::optional<std::string> currActiveBalance_;
  std::optional<std::string> currFreezeBalance_;
  std::optional<std::string> currTotalBalance_;
  std::optional<std::string> totalPunish_;
  bool isMobileRegist_ = false;
  std::vector<std::string> chargeMoneyList_;
};
KDM_REGISTER_RESPONSE_CLASS(KDMGetDepositResponse);

}  // namespace app
