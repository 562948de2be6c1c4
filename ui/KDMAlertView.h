// The app's alerts: KDMAlertView, the modal yes-or-no (or single-button notice) alert in the app's
// own look, and KDMExceptionalAlertView, a page in the shape of an alert for a message with rich
// text, which the presenting page dismisses from its button callbacks.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "ui/ThemedAlertView.h"

namespace app {

class KDMAlertView : public ThemedAlertView {
 public:
  // Title and message may be empty; an empty cancel title means no cancel button, so the confirm
  // button is then index 0. With both, cancel is 0 (left) and confirm 1 (right).
  static std::shared_ptr<KDMAlertView> initWithTitle(std::string title, std::string message,
                                                     std::weak_ptr<ThemedAlertViewDelegate> delegate,
                                                     std::string cancelButtonTitle, std::string confirmButtonTitle);
  // The themed base's form, without the app's look (a plain notice with the given buttons).
  static std::shared_ptr<KDMAlertView> initWithTitle(std::string title, std::string message,
                                                     std::weak_ptr<ThemedAlertViewDelegate> delegate,
                                                     std::string cancelButtonTitle,
                                                     std::vector<std::string> otherButtonTitles);
  // A variant with a centred message and texts of `fontSize` points.
  static std::shared_ptr<KDMAlertView> initAlertViewSameWordsSize(double fontSize, std::string title,
                                                                  std::string message,
                                                                  std::weak_ptr<ThemedAlertViewDelegate> delegate,
                                                                  std::string cancelButtonTitle,
                                                                  std::string confirmButtonTitle);

  KDMAlertView(std::string title, std::string message, std::weak_ptr<ThemedAlertViewDelegate> delegate,
               std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles);
  std::string className() const override { return "KDMAlertView"; }

 private:
  void applyAppLook(const std::string& cancelTitle, const std::string& confirmTitle);
  void applySameWordsSizeLook(double fontSize, const std::string& cancelTitle, const std::string& confirmTitle);
};

class KDMExceptionalAlertView : public platform::ViewController {
 public:
  static constexpr const char* kLayoutName = "KDMExceptionalAlertView";

  KDMExceptionalAlertView(platform::AttributedString message, std::string cancleButtonTitle,
                          std::string confirmButtonTitle);
  explicit KDMExceptionalAlertView(platform::AttributedString message);
  static std::shared_ptr<KDMExceptionalAlertView> initWithMessage(platform::AttributedString message,
                                                                  std::string cancleButtonTitle,
                                                                  std::string confirmButtonTitle);
  std::string className() const override { return "KDMExceptionalAlertView"; }

  const platform::AttributedString& message() const { return message_; }
  const std::string& cancleButtonTitle() const { return cancleButtonTitle_; }
  const std::string& confirmButtonTitle() const { return confirmButtonTitle_; }
  void setCancelButtonClicked(std::function<void()> f) { cancelButtonClicked_ = std::move(f); }
  void setConformButtonClicked(std::function<void()> f) { conformButtonClicked_ = std::move(f); }

  std::shared_ptr<platform::View> mAlertView() const { return outlet<platform::View>("mAlertView"); }
  std::shared_ptr<platform::Label> messageLabel() const { return outlet<platform::Label>("messageLabel"); }
  std::shared_ptr<platform::Button> cancelButton() const { return outlet<platform::Button>("cancelButton"); }
  std::shared_ptr<platform::Button> conformButton() const { return outlet<platform::Button>("conformButton"); }

  // Button actions: each runs its callback when one is set. The page never closes itself.
  void cancelButtonClicked();
  void conformButtonClicked();

  // An image of the rectangle's size filled with the colour.
  static platform::Image buttonImageFromColor(platform::Color color, platform::Rect frame);

  void viewDidLoad() override;
  platform::StatusBarStyle preferredStatusBarStyle() const override { return platform::StatusBarStyle::LightContent; }

 private:
  platform::AttributedString message_;
  std::string cancleButtonTitle_;
  std::string confirmButtonTitle_;
  std::function<void()> cancelButtonClicked_;
  std::function<void()> conformButtonClicked_;
};

}  // namespace app
