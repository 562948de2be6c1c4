// The app's one link to the messaging app's share SDK: it registers the app at launch, sends a web
// page to the dealer's timeline, takes the messaging app's answer and, after a share that went
// out, reports it to the share back end, which grants the dealer a reward off the car payment.
// Web pages, the lottery page and the scanner's lottery code share through it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"
#include "platform/foundation/Json.h"
#include "platform/net/HttpClient.h"
#include "platform/services/MessagingShareSdk.h"

namespace app {

inline constexpr char kShareNotInstalledText[] = "您手机上未安装微信，无法分享";
inline constexpr char kShareTooOldText[] = "您手机上的微信版本过低，无法分享";
inline constexpr char kShareFailedText[] = "分享失败";
inline constexpr char kShareRewardedText[] = "分享成功，奖励将在付车款时立减应付款。";
inline constexpr char kShareReportFailedText[] = "网络不给力，请您重新分享。";

// Reports a share that went out ("/LuckDraw/ShareBackUrl.ashx" on the share back end).
class KDMShareBackAPI : public KDMNetworkAPIBase {
 public:
  static constexpr char kPath[] = "/LuckDraw/ShareBackUrl.ashx";
  explicit KDMShareBackAPI(std::optional<std::string> order) : order_(std::move(order)) {}
  std::string className() const override { return "KDMShareBackAPI"; }
  std::string classApiPath() const override { return kPath; }
  // "orderId" and "sessionid" (lower case), "" for either when missing.
  KDMParams params() const override;
  const std::optional<std::string>& order() const { return order_; }

 private:
  std::optional<std::string> order_;
};

class KDMShareBackResponse : public KDMNetworkResponseBase {};
KDM_REGISTER_RESPONSE_CLASS(KDMShareBackResponse);

class WXShareInstance : public platform::MessagingShareDelegate {
 public:
  // How long the thumbnail may take to load before the message goes out without it.
  static constexpr platform::Seconds kThumbnailTimeout = 5;
  // The largest thumbnail file taken; a bigger one is left out.
  static constexpr std::size_t kThumbnailMaxBytes = 512 * 1024;

  // The app context's one share instance.
  static WXShareInstance& sharedInstance();

  void registerWXApp();
  // Shares a web page to the timeline: type 0 for the scanned lottery code, 1 for a web page or
  // the lottery page. `content` holds "title", "content", "icon", "link" and "orderId" (anything
  // but an object counts as none). `refreshBlock` runs after the back end accepted the report.
  // The thumbnail loads in the background; the message goes out on the main queue once it is in
  // (or has failed or timed out, then without a picture).
  void shareType(int64_t type, const platform::Json& content, std::function<void()> refreshBlock);
  void shareType(int64_t type, const platform::Json& content) { shareType(type, content, nullptr); }

  void onResponse(const platform::MessagingResponse& response) override;

  int64_t currentShareType() const { return shareType_; }
  const std::string& order() const { return order_; }
  const std::shared_ptr<KDMShareBackAPI>& shareBackApi() const { return shareBackApi_; }

 private:
  void sendMessage(platform::WebPageMessage message, const std::string& iconURL);

  int64_t shareType_ = -1;
  std::string order_;
  std::function<void()> refreshBlock_;
  std::shared_ptr<KDMShareBackAPI> shareBackApi_;
};

}  // namespace app
