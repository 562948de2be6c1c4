// The splash cover laid over the window at every launch: the built-in start-up picture at once,
// the server's current picture faded in when it arrives, and the end of the cover 2.0 seconds
// after the last of the two, announced when its fade begins.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/ViewController.h"

namespace app {

inline constexpr char kSplashViewDismissNotification[] = "kSplashViewDismissNotification";
inline constexpr char kWelcomeViewDismissNotification[] = "kWelcomeViewDismissNotification";

class KDMSplashImageAPI : public KDMNetworkAPIBase {
 public:
  std::string className() const override { return "KDMSplashImageAPI"; }
  std::string classApiPath() const override { return "Orther/StartBanner.ashx"; }
  // "width" and "height": the screen in pixels, in "%f" form.
  KDMParams params() const override;
};

class KDMSplashImageResponse : public KDMNetworkResponseBase {
 public:
  // The start picture's address is read wherever it stands, with or without a result beside it.
  std::optional<ReplyEnvelope> servedEnvelope() const override { return ReplyEnvelope::None; }
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override;
  const std::optional<std::string>& imageURL() const { return imageURL_; }

 private:
  std::optional<std::string> imageURL_;
};

class SplashViewController : public platform::ViewController {
 public:
  static constexpr double kShowDuration = 2.0;
  static constexpr double kFadeDuration = 0.5;

  // Lays a new splash over the key window unless one is showing.
  static void showSplash();
  // The splash showing now; none once its fade has ended.
  static std::shared_ptr<SplashViewController> showingSplash();

  // The address the picture is fetched from: a scheme-less address gets "http://" in front.
  static std::string pictureAddress(const std::optional<std::string>& imageURL);

  std::string className() const override { return "SplashViewController"; }
  void loadView() override;
  void viewDidLoad() override;

  void requestSplashData();
  void dismissSplash();

  std::shared_ptr<platform::ImageView> defaultImageView() const { return defaultImageView_.lock(); }
  std::shared_ptr<platform::Button> imageButton() const { return imageButton_.lock(); }
  const std::shared_ptr<KDMSplashImageAPI>& api() const { return api_; }

 private:
  void scheduleDismiss();
  void fetchPicture(const std::string& address);
  void pictureArrived(const platform::Image& picture);

  std::weak_ptr<platform::ImageView> defaultImageView_;
  std::weak_ptr<platform::Button> imageButton_;
  std::shared_ptr<KDMSplashImageAPI> api_;
  std::shared_ptr<platform::ImageLoader::Ticket> pictureFetch_;
  std::shared_ptr<int> dismissTarget_ = std::make_shared<int>(0);
};

}  // namespace app
