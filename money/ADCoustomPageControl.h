// The dots under the coupon page's banner: one dot per page, the current one white, the others
// grey, laid out right-aligned at 16 pt a dot. Custom dot images replace that look when set (the
// app sets none); taps on the dots do not move the banner.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace app {

class ADCoustomPageControl : public platform::View {
 public:
  static constexpr double kDotPitch = 16;
  static constexpr double kDotSize = 7;

  explicit ADCoustomPageControl(platform::Rect frame);
  std::string className() const override { return "ADCoustomPageControl"; }

  int numberOfPages() const { return numberOfPages_; }
  void setNumberOfPages(int pages);
  int currentPage() const { return currentPage_; }
  void setCurrentPage(int page);
  bool hidesForSinglePage() const { return hidesForSinglePage_; }
  void setHidesForSinglePage(bool hides);
  // Right-aligns the dots (the argument is not read).
  void setPageControlAlinRightHaveCoupon(bool haveCoupon);

  void setImagePageStateNormal(std::optional<platform::Image> image) { imagePageStateNormal_ = std::move(image); }
  void setImagePageStateHighlighted(std::optional<platform::Image> image) { imagePageStateHighlighted_ = std::move(image); }
  // Gives the dots their look for the current page.
  void updateDots();

  const std::vector<std::shared_ptr<platform::View>>& dots() const { return dots_; }
  void layoutSubviews() override;

 private:
  void rebuildDots();

  int numberOfPages_ = 0;
  int currentPage_ = 0;
  bool hidesForSinglePage_ = false;
  std::optional<platform::Image> imagePageStateNormal_;
  std::optional<platform::Image> imagePageStateHighlighted_;
  std::vector<std::shared_ptr<platform::View>> dots_;
};

}  // namespace app
