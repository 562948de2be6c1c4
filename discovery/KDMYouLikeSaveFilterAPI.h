// Stores the dealer's subscription condition ("/ChannelData/AddSubscribeCondition.ashx"): the
// session id and the condition's JSON text as "req". Its reply is read for the result alone.
#pragma once

#include <optional>
#include <string>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"

namespace app {

class KDMYouLikeSaveFilterAPI : public KDMNetworkAPIBase {
 public:
  KDMYouLikeSaveFilterAPI(std::optional<std::string> sessionId, std::string reqString)
      : sessionId_(std::move(sessionId)), req_(std::move(reqString)) {
    setApiPath("/ChannelData/AddSubscribeCondition.ashx");
    setHttpMethod("POST");
  }
  std::string className() const override { return "KDMYouLikeSaveFilterAPI"; }
  KDMParams params() const override { return {{"sessionId", sessionId_.value_or("")}, {"req", req_}}; }

 private:
  std::optional<std::string> sessionId_;
  std::string req_;
};

class KDMYouLikeSaveFilterResponse : public KDMNetworkResponseBase {};
KDM_REGISTER_RESPONSE_CLASS(KDMYouLikeSaveFilterResponse);

}  // namespace app
