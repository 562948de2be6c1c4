// Small views that pages of several subsystems share: the segmented title bar, the hairline image
// view and the separator row of the car page.
//
// Buttons of the whole app take touches in their bounds grown by the margins given with
// platform::Button::setEnlargeEdgeWithTop(top, right, bottom, left) (the stand-in's buttons keep
// the margins and honour them in hit testing).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/TableView.h"

namespace app {

// A segmented bar: one button per title, the selected one orange with an orange underline that
// slides under it. Segments are built whenever the bar lays out, so titles and the default index
// may be set before it first shows.
class KDMBarButtonView : public platform::View {
 public:
  static constexpr int kSegmentTagBase = 1000;

  explicit KDMBarButtonView(platform::Rect frame);
  std::string className() const override { return "KDMBarButtonView"; }

  const std::vector<std::string>& titleArr() const { return titleArr_; }
  void setTitleArr(std::vector<std::string> titles);
  double defaultIndex() const { return defaultIndex_; }
  void setDefaultIndex(double index);
  double linePercent() const { return linePercent_; }
  void setLinePercent(double percent);
  void setBarButtonClicked(std::function<void(long index)> f) { barButtonClicked_ = std::move(f); }
  double percent() const { return percent_; }
  std::shared_ptr<platform::View> animationLineView() const { return animationLineView_; }
  std::shared_ptr<platform::Button> segmentAtIndex(long index) const;

  // Selects the segment as a tap would; an index without a segment does nothing.
  void clickedButtonAtIndex(long index);
  void buttonClicked(platform::Button& sender);

  // Rebuilds segments, separators and lines for the current size and titles.
  void layoutSubviews() override;

 private:
  std::vector<std::string> titleArr_;
  double defaultIndex_ = 0;
  double linePercent_ = 0;
  double percent_ = 0.6;
  std::function<void(long)> barButtonClicked_;
  std::shared_ptr<platform::View> animationLineView_;
};

// Shows a named app image (a hairline such as "line-H" or "line-V") at its own size, centred and
// clipped, on white; takes touches so that taps on it do not fall through.
class LineImageView : public platform::ImageView {
 public:
  LineImageView(platform::Rect frame, const std::string& imageName);
  std::string className() const override { return "LineImageView"; }
};

// The separator row of the car page: a hairline across the bottom of an empty cell.
class LineCell : public platform::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "LineCell";
  LineCell();
  std::string className() const override { return "LineCell"; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<LineImageView> line_;
};

}  // namespace app
