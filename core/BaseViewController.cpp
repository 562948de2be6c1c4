/*
 * Gives pages their shared set-up, title, back action and page-view reports. The reports hang on a
 * flag that is off until viewDidLoad sets it, so a page has to load before its appearance is
 * logged.
 */
#include "core/BaseViewController.h"

#include "core/NavigationBarStyle.h"
#include "platform/services/UsageAnalytics.h"

namespace app {

BaseViewController::BaseViewController(std::string layoutName) : ViewController(std::move(layoutName)) {}

void BaseViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  extendViewBehindNavBar(*this, false);
  basicPageStaticsEnabled_ = true;
}

void BaseViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  if (basicPageStaticsEnabled_) platform::usageAnalytics().beginLogPageView(className());
}

void BaseViewController::viewWillDisappear(bool animated) {
  ViewController::viewWillDisappear(animated);
  // Reads the flag anew, so change it only while the page is off screen; otherwise a begin loses
  // its end.
  if (basicPageStaticsEnabled_) platform::usageAnalytics().endLogPageView(className());
}

void BaseViewController::setTitle(const std::string& title) { setPageTitle(*this, title); }

void BaseViewController::backButtonPressed() { defaultBackButtonPressed(*this); }

}  // namespace app
