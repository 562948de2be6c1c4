// The base of the app's pages: the page's content starts below an opaque navigation bar, the
// title goes through the app's own title label, the back button leaves by the way the page was
// opened, and each appearance is reported to the usage-analytics service under the class name.
//
// A page that overrides viewDidLoad, viewWillAppear or viewWillDisappear calls this class's
// version first.
#pragma once

#include <string>

#include "core/BackButtonHandling.h"
#include "core/PageTitle.h"
#include "core/PushLikePresentation.h"
#include "platform/ui/ViewController.h"

namespace app {

class BaseViewController : public platform::ViewController, public BackButtonHandling {
 public:
  explicit BaseViewController(std::string layoutName = {});
  std::string className() const override { return "BaseViewController"; }

  // While on, the page reports the begin and end of each page view under className(). Set on
  // when the page loads; a page that reports under names of its own turns it off after calling
  // this class's viewDidLoad.
  bool isBasicPageStaticsEnabled() const { return basicPageStaticsEnabled_; }
  void setIsBasicPageStaticsEnabled(bool enabled) { basicPageStaticsEnabled_ = enabled; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // Through the app's title label (setPageTitle).
  void setTitle(const std::string& title) override;
  // Dismisses a page opened with the push-like presentation, else pops it.
  void backButtonPressed() override;

 private:
  bool basicPageStaticsEnabled_ = false;
};

}  // namespace app
