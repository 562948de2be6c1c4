// The one-time picture guide the car page lays over everything the first time it shows a
// version 3 report; its button stores that the guide was seen, and from then on it never shows.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/ViewController.h"

namespace app {

inline constexpr char kHaveShownPicGuideKey[] = "kHaveShownPicGuide";

class ShowPicGuideViewController : public platform::ViewController {
 public:
  ShowPicGuideViewController();
  std::string className() const override { return "ShowPicGuideViewController"; }
  // Shows the guide over the window of `over`, unless that page has one already (its callers ask
  // only while it was not acknowledged). It is that page's: it shows only while the page is in front (hidden while another
  // page covers it, there again when that page closes), it goes when the page goes, and back
  // closes it as 我知道了 does.
  static void showPicGuide(platform::ViewController& over);
  // The guide on screen, if any.
  static std::shared_ptr<ShowPicGuideViewController> current();
  void iKnowButtonClicked();
  void deletePicGuide();

  std::shared_ptr<platform::ImageView> guideImageView() const { return guideImageView_; }
  std::shared_ptr<platform::Button> iKnowButton() const { return iKnowButton_; }
  void viewDidLoad() override;

 private:
  std::shared_ptr<platform::ImageView> guideImageView_;
  std::shared_ptr<platform::Button> iKnowButton_;
  std::weak_ptr<platform::ViewController> page_;
};

}  // namespace app
