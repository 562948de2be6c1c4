// The home page's panel of eight feature buttons, with the count of cars on auction under the
// car-list button and the recommendation badge on the liked-cars button. Its layout follows the
// screen's height (the 667- and 736-point screens have layouts of their own).
#pragma once

#include <cstdint>
#include <memory>

#include "discovery/HomeButtonContainer.h"
#include "platform/ui/CountingLabel.h"
#include "platform/ui/TableView.h"

namespace app {

class HomeButtonsCell : public platform::TableViewCell {
 public:
  static constexpr char kCarCountFormat[] = "共有%ld辆车";

  // The layout for a screen of `screenHeight` points: "HomeButtonsCellFor6", "HomeButtonsCellFor6p"
  // or "HomeButtonsCell".
  static const char* layoutNameForScreenHeight(double screenHeight);
  explicit HomeButtonsCell(const char* layoutName);
  std::string className() const override { return "HomeButtonsCell"; }
  void layoutSubviews() override;
  void setFrame(platform::Rect frame) override;

  const std::string& layoutName() const { return layoutName_; }
  // 0 (or less) hides the count; otherwise it shows "共有N辆车", at once or counting up from 0 over two seconds.
  void setCarCount(int64_t count) { setCarCount(count, false); }
  void setCarCount(int64_t count, bool animated);
  void setRecommendBadgeHidden(bool hidden);

  const std::shared_ptr<HomeButtonContainer>& selectCarContainer() const { return containers_[0]; }
  const std::shared_ptr<HomeButtonContainer>& attentionContainer() const { return containers_[1]; }
  const std::shared_ptr<HomeButtonContainer>& couponContainer() const { return containers_[2]; }
  const std::shared_ptr<HomeButtonContainer>& auctionContainer() const { return containers_[3]; }
  const std::shared_ptr<HomeButtonContainer>& evaluateContainer() const { return containers_[4]; }
  const std::shared_ptr<HomeButtonContainer>& illegalContainer() const { return containers_[5]; }
  const std::shared_ptr<HomeButtonContainer>& emissionContainer() const { return containers_[6]; }
  const std::shared_ptr<HomeButtonContainer>& serviceContainer() const { return containers_[7]; }
  const std::shared_ptr<platform::CountingLabel>& carCountLabel() const { return carCountLabel_; }
  const std::shared_ptr<platform::ImageView>& recommendBadgeImageView() const { return recommendBadgeImageView_; }

 private:
  void layoutButtons();

  std::string layoutName_;
  std::shared_ptr<HomeButtonContainer> containers_[8];
  std::shared_ptr<platform::CountingLabel> carCountLabel_;
  std::shared_ptr<platform::ImageView> recommendBadgeImageView_;
};

}  // namespace app
