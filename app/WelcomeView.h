// The welcome cover: a two-page swipeable introduction laid over the window, the second page with
// the start button that slides the cover away and announces its end. Nothing shows it yet; the
// root navigator and the application delegate already listen for its end.
#pragma once

#include <functional>
#include <memory>

#include "app/SplashViewController.h"
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

namespace app {

// The first page: a picture, no behaviour of its own.
class WelcomePage1 : public platform::View {
 public:
  static constexpr char kLayoutName[] = "WelcomePage1";
  std::string className() const override { return "WelcomePage1"; }
};

// The second page, with the start button.
class WelcomePage2 : public platform::View {
 public:
  static constexpr char kLayoutName[] = "WelcomePage2";
  std::string className() const override { return "WelcomePage2"; }

  std::shared_ptr<platform::Button> startButton() const { return startButton_.lock(); }
  void setStartButton(const std::shared_ptr<platform::Button>& button) { startButton_ = button; }
  void setStartHandler(std::function<void()> handler) { startHandler_ = std::move(handler); }
  // The start button's action: runs the start handler when one is set.
  void clickStartButton();

 private:
  std::weak_ptr<platform::Button> startButton_;
  std::function<void()> startHandler_;
};

class WelcomeViewController : public platform::ViewController, public platform::ScrollViewDelegate {
 public:
  static constexpr char kLayoutName[] = "WelcomeViewController";
  static constexpr double kDismissDuration = 0.5;

  WelcomeViewController();
  std::string className() const override { return "WelcomeViewController"; }

  // Registers the cover's and its pages' layouts (again: replaces them).
  static void registerLayouts();
  // Lays a new welcome cover over the key window unless one is showing.
  static void showWelcome();
  // The cover showing now; none once its slide-out has ended.
  static std::shared_ptr<WelcomeViewController> showingWelcome();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void scrollViewDidScroll(platform::ScrollView& s) override;
  // Fades and slides the cover off to the left, then removes it; posts the end as it starts.
  void dismissWelcome();

  std::shared_ptr<platform::ScrollView> scrollView() const { return outlet<platform::ScrollView>("scrollView"); }
  std::shared_ptr<platform::ImageView> backgroundView() const { return outlet<platform::ImageView>("backgroundView"); }
  // The left offset of the background behind the pages: it moves at half the pages' speed.
  double backgroundLeftConstraint() const { return backgroundLeft_; }
  const std::shared_ptr<WelcomePage1>& page1() const { return page1_; }
  const std::shared_ptr<WelcomePage2>& page2() const { return page2_; }

 private:
  void setBackgroundLeft(double left);

  std::shared_ptr<WelcomePage1> page1_;
  std::shared_ptr<WelcomePage2> page2_;
  double backgroundLeft_ = 0;
  bool dismissing_ = false;
};

}  // namespace app
