// The root navigator: which page is the window's root, as a page type others read (0 splash,
// 1 welcome, 2 login, 3 register success, 4 application complete, 5 home), the switches between
// the login page and the home tab bar, the tab bar's badges, and pushing or presenting a page on
// whatever page is on top.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/BaseTabBarController.h"
#include "core/RootNavigation.h"
#include "platform/foundation/Observable.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace app {

class MainNavigator : public RootNavigation {
 public:
  // The app context's one navigator.
  static MainNavigator& sharedInstance();

  MainNavigator();
  ~MainNavigator() override;

  // The window whose root this navigator sets (the application delegate's); the key window
  // until one is given.
  void setWindow(std::weak_ptr<platform::Window> window) { window_ = std::move(window); }
  std::shared_ptr<platform::Window> window() const;

  void begin();
  void showLogin() override;
  void showLoginWithNotice(const std::string& notice) override;
  void showHome() override;
  void showRegisterSuccess();
  void showApplyAuctionCompletion();
  void pushViewController(const std::shared_ptr<platform::ViewController>& page) override;
  void presentViewController(const std::shared_ptr<platform::ViewController>& page) override;
  std::shared_ptr<platform::ViewController> topViewController() const override;
  std::shared_ptr<BaseTabBarController> mainTabbarController() const;

  std::int64_t currentPageType() const override { return currentPageType_; }
  void setCurrentPageType(std::int64_t type);
  bool isShowedWelcome() const { return isShowedWelcome_; }
  void setIsShowedWelcome(bool shown) { isShowedWelcome_ = shown; }

 private:
  void showLoginPage(const std::string* notice);
  void slideIn(const std::shared_ptr<platform::ViewController>& page, std::int64_t type);
  void endSlideIn();
  // Every root change goes through here: whatever the old root presents, or is on its way to
  // present, and a page still sliding in, leave the screen with it.
  void replaceRoot(platform::Window& win, const std::shared_ptr<platform::ViewController>& root);
  void setBadge(bool hasNew, int index);
  void whenPagesSettle(std::function<void()> task);
  std::int64_t storedUserPageType() const;

  // A page sliding in to become the root; dropping it stops the slide.
  struct SlideIn {
    std::weak_ptr<platform::View> view;
  };
  std::weak_ptr<platform::Window> window_;
  std::shared_ptr<SlideIn> slide_;
  std::int64_t currentPageType_ = 0;
  bool isShowedWelcome_ = false;
  platform::Subscription splash_, welcome_, registerSuccess_, applyComplete_;
  platform::Subscription feedbackDot_, unreadNotices_;
};

}  // namespace app
