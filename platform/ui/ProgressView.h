// A progress bar. An animated set takes its final value at once, like every animation here.
#pragma once

#include <algorithm>
#include <optional>

#include "platform/ui/View.h"

namespace platform {

class ProgressView : public View {
 public:
  ProgressView() { setFrame(Rect::make(0, 0, 150, 2)); }
  std::string className() const override { return "ProgressView"; }
  // Kept within 0...1; a value that is not a number counts as 0.
  double progress() const { return progress_; }
  void setProgress(double p, bool animated = false) {
    (void)animated;
    progress_ = p != p ? 0 : std::clamp(p, 0.0, 1.0);
  }
  std::optional<Color> progressTintColor() const { return progressTint_; }
  void setProgressTintColor(std::optional<Color> c) { progressTint_ = c; }
  std::optional<Color> trackTintColor() const { return trackTint_; }
  void setTrackTintColor(std::optional<Color> c) { trackTint_ = c; }
  Size sizeThatFits(Size size) const override { return {size.width > 0 ? size.width : bounds().width(), 2}; }

 private:
  double progress_ = 0;
  std::optional<Color> progressTint_;
  std::optional<Color> trackTint_;
};

}  // namespace platform
