// The full-screen update prompt: a title, the release notes, an update button and an exit button
// ("退出软件" when the update is forced, "下次再说" when it may wait).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace app {

class VersionUpdateTipsAlertView : public platform::View {
 public:
  // YES: the update button; NO: the exit button.
  using Completion = std::function<void(bool update)>;

  static constexpr char kLayoutName[] = "VersionUpdateTipsAlertView";
  // Registers the prompt's layout (the container, the two labels and the two buttons).
  static void registerLayout();

  static std::shared_ptr<VersionUpdateTipsAlertView> alertViewWithTitle(const std::string& title,
                                                                       const std::string& content,
                                                                       bool isForceUpdate);
  static std::shared_ptr<VersionUpdateTipsAlertView> alertViewWithContent(const std::string& content,
                                                                         bool isForceUpdate);

  VersionUpdateTipsAlertView();
  std::string className() const override { return "VersionUpdateTipsAlertView"; }

  // Covers the key window and fades in over 0.2 seconds.
  void showWithCompletion(Completion completion);
  // Fades out over 0.2 seconds, then leaves its window.
  void dismiss();

  void clickUpdateButton();
  void clickExitButton();
  static void buttonTouchDown(platform::Control& button);
  static void buttonTouchExit(platform::Control& button);

  void layoutSubviews() override;

  std::shared_ptr<platform::View> containerView() const { return containerView_.lock(); }
  std::shared_ptr<platform::Label> titleLabel() const { return titleLabel_.lock(); }
  std::shared_ptr<platform::Label> contentLabel() const { return contentLabel_.lock(); }
  std::shared_ptr<platform::Button> updateButton() const { return updateButton_.lock(); }
  std::shared_ptr<platform::Button> exitButton() const { return exitButton_.lock(); }

 private:
  void connect();
  void finish(bool update);

  Completion completion_;
  std::weak_ptr<platform::View> containerView_;
  std::weak_ptr<platform::Label> titleLabel_;
  std::weak_ptr<platform::Label> contentLabel_;
  std::weak_ptr<platform::Button> updateButton_;
  std::weak_ptr<platform::Button> exitButton_;
};

}  // namespace app
