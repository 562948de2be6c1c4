// What pages of every subsystem ask of the root navigator that the app shell owns: which page is
// the window's root (as a page type), the switches between the login page and the home tab bar,
// and pushing or presenting a page on whatever page is on top. The shell's navigator installs
// itself here, so subsystems never reach the shell directly.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/ViewController.h"

namespace app {

inline constexpr char kMainPageTypeChangedNotification[] = "kMainPageTypeChangedNotification";
inline constexpr char kResgisterSuccessViewDismissNotification[] = "ResgisterSuccessViewDismissNotification";
inline constexpr char kApplyAuctionCompleteViewDismissNotification[] = "ApplyAuctionCompleteViewDismissNotification";

inline constexpr std::int64_t kMainPageTypeSplash = 0;
inline constexpr std::int64_t kMainPageTypeWelcome = 1;
inline constexpr std::int64_t kMainPageTypeLogin = 2;
inline constexpr std::int64_t kMainPageTypeRegisterSuccess = 3;
inline constexpr std::int64_t kMainPageTypeApplyComplete = 4;
inline constexpr std::int64_t kMainPageTypeHome = 5;

class RootNavigation {
 public:
  virtual ~RootNavigation() = default;
  virtual void showLogin() = 0;
  virtual void showLoginWithNotice(const std::string& notice) = 0;
  virtual void showHome() = 0;
  virtual std::int64_t currentPageType() const = 0;
  virtual void pushViewController(const std::shared_ptr<platform::ViewController>& page) = 0;
  virtual void presentViewController(const std::shared_ptr<platform::ViewController>& page) = 0;
  virtual std::shared_ptr<platform::ViewController> topViewController() const = 0;
};

// Not owned; the root navigator outlives every page. nullptr uninstalls.
void setRootNavigation(RootNavigation* navigation);
// The installed navigator, or nullptr before the shell has made one.
RootNavigation* rootNavigation();
// The root page type; the splash while no navigator is installed (the state at start).
std::int64_t currentMainPageType();

void showLoginViewController();
void showLoginViewController(const std::string& notice);
void showBaseTabBarViewContrller();
// Pushes a new "ApplyAuctionAuthorityViewController" when the page has a navigation controller,
// otherwise presents it with the push-like presentation. Nothing when that page is not known.
void showApplyAuctionAuthorityViewController(platform::ViewController& page);

}  // namespace app
