// The dealer's feedback ("Orther/Feedback.ashx"); the reply is read by its result alone.
#pragma once

#include <optional>
#include <string>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"

namespace app {

class KDMPostUserFeedBackAPI : public KDMNetworkAPIBase {
 public:
  KDMPostUserFeedBackAPI(std::optional<std::string> sessionid, std::optional<std::string> content)
      : sessionid_(std::move(sessionid)), content_(std::move(content)) {}
  std::string className() const override { return "KDMPostUserFeedBackAPI"; }
  std::string classApiPath() const override { return "Orther/Feedback.ashx"; }
  // "sessionid" and "req" = {"content", "source": "1"}.
  KDMParams params() const override;

 private:
  std::optional<std::string> sessionid_, content_;
};

class KDMPostUserFeedBackResponse : public KDMNetworkResponseBase {};
KDM_REGISTER_RESPONSE_CLASS(KDMPostUserFeedBackResponse);

}  // namespace app
