// The city button of the navigation bar: the selection in a few characters beside an arrow. A
// touch that ends on it opens the city chooser (the arrow turns half round) or, while it shows,
// closes it. It follows the selection and the chooser's show and dismiss notifications.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Observable.h"
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace app {

class LocationEntryButton : public platform::Button {
 public:
  static constexpr double kArrowSize = 15;
  static constexpr double kLabelGap = 5;
  static constexpr platform::Seconds kArrowDuration = 0.2;

  explicit LocationEntryButton(platform::Rect frame = {});
  std::string className() const override { return "LocationEntryButton"; }

  // The button's text for the selected names among `centerCityCount` centre cities.
  static std::string statusText(const std::vector<std::string>& names, const std::vector<std::string>& shortNames,
                                std::size_t centerCityCount);

  double rightIndent() const { return rightIndent_; }
  void setRightIndent(double indent);
  void updateStatusText();
  void openArrow();
  void resetArrow();
  bool isArrowOpen() const;

  // A touch ended on the button: opens the chooser with the arrow resting, else closes it.
  void toggleChooser();
  void layoutSubviews() override;
  void didMoveToSuperview() override;

  const std::shared_ptr<platform::ImageView>& arrowImageView() const { return arrowImageView_; }
  const std::shared_ptr<platform::Label>& statusLabel() const { return statusLabel_; }

 protected:
  void didTapInside() override { toggleChooser(); }

 private:
  void setup();
  void observe();
  void placeSubviews();
  void adjustStatusLabelFrame();

  std::shared_ptr<platform::ImageView> arrowImageView_;
  std::shared_ptr<platform::Label> statusLabel_;
  double rightIndent_ = 18;
  bool arrowOpen_ = false;
  std::vector<platform::Subscription> observers_;
};

}  // namespace app
