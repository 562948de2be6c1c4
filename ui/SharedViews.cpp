/*
 * Builds a segmented title bar and draws hairlines from named images. The bar's setters only store
 * a value and request layout; the layout pass then discards the old subviews and builds new ones.
 * Taps and clickedButtonAtIndex both end in buttonClicked, which moves the selection, slides the
 * underline and then reports the index. Segments are recognised by tag, the base plus their index,
 * so the tags must stay in step with the titles.
 */
#include "ui/SharedViews.h"
#include "core/util/Palette.h"
#include "platform/foundation/WeakBind.h"

namespace app {

using platform::Button;
using platform::Color;
using platform::ControlState;
using platform::Rect;

namespace {

const Color kPlainText = palette::plainText();

}  // namespace

// ---- segmented bar ----

KDMBarButtonView::KDMBarButtonView(Rect frame) : View(frame) { setBackgroundColor(Color::white()); }

void KDMBarButtonView::setTitleArr(std::vector<std::string> titles) {
  titleArr_ = std::move(titles);
  setNeedsLayout();
}

void KDMBarButtonView::setDefaultIndex(double index) {
  defaultIndex_ = index;
  setNeedsLayout();
}

void KDMBarButtonView::setLinePercent(double percent) {
  linePercent_ = percent;
  setNeedsLayout();
}

std::shared_ptr<Button> KDMBarButtonView::segmentAtIndex(long index) const {
  for (auto& v : subviews()) {
    if (v->tag() == kSegmentTagBase + index) return std::dynamic_pointer_cast<Button>(v);
  }
  return nullptr;
}

void KDMBarButtonView::layoutSubviews() {
  const double w = bounds().width(), h = bounds().height();
  // A zero or negative linePercent falls back to 0.6 of the segment width.
  percent_ = linePercent_ > 0 ? linePercent_ : 0.6;
  for (auto& v : subviews()) v->removeFromSuperview();
  const std::size_t n = titleArr_.size();
  if (n == 0) {
    // Forgets the removed underline, so buttonClicked has nothing to animate while the bar is
    // empty.
    animationLineView_.reset();
    return;
  }
  const double segment = w / static_cast<double>(n);
  for (std::size_t i = 0; i < n; ++i) {
    auto b = Button::make();
    // The 2.5 left below the buttons holds the 2-high underline and the 0.5 line at the bottom
    // edge.
    b->setFrame(Rect::make(static_cast<double>(i) * segment, 0, segment, h - 2.5));
    b->setTitle(titleArr_[i], ControlState::Normal);
    b->setTitleColor(kPlainText, ControlState::Normal);
    b->setTitleColor(palette::orange(), ControlState::Selected);
    b->titleLabel()->setFont(platform::Font::system(16));
    b->setTag(kSegmentTagBase + static_cast<int>(i));
    b->addTarget(this, platform::ControlEventTouchUpInside,
                 platform::weakBind(this, [](KDMBarButtonView& self, platform::Control& sender) {
                   self.buttonClicked(static_cast<Button&>(sender));
                 }));
    b->setSelected(static_cast<double>(i) == defaultIndex_);
    addSubview(b);
    // Separators stand only between neighbours, so three titles get two, each stopping 10 short of
    // the top and bottom.
    if (i + 1 < n) addSubview(std::make_shared<LineImageView>(Rect::make(b->frame().maxX() - 0.5, 10, 0.5, h - 20), "line-V"));
  }
  auto bottom = platform::makeView<View>(Rect::make(0, h - 0.5, w, 0.5));
  bottom->setBackgroundColor(palette::orange());
  addSubview(bottom);

  // A clear carrier one segment wide holds the visible underline, so sliding needs only a new x.
  // With a segment of 80 and percent 0.6 the underline starts at 16 and is 48 wide, leaving 16 on
  // either side.
  animationLineView_ = platform::makeView<View>(Rect::make(0, h - 2.5, segment, 2));
  animationLineView_->setBackgroundColor(Color::clear());
  auto underline = platform::makeView<View>(Rect::make(segment * 0.5 * (1 - percent_), 0, segment * percent_, 2));
  underline->setBackgroundColor(palette::orange());
  animationLineView_->addSubview(underline);
  addSubview(animationLineView_);
}

void KDMBarButtonView::clickedButtonAtIndex(long index) {
  // Segments exist only after a layout pass, so a call made right after setTitleArr needs this to
  // find the new buttons.
  layoutIfNeeded();
  if (auto b = segmentAtIndex(index)) buttonClicked(*b);
}

void KDMBarButtonView::buttonClicked(Button& sender) {
  const int tag = sender.tag();
  const long index = tag - kSegmentTagBase;
  for (auto& v : subviews()) {
    if (auto b = std::dynamic_pointer_cast<Button>(v); b && b->tag() >= kSegmentTagBase) b->setSelected(b->tag() == tag);
  }
  if (auto line = animationLineView_) {
    // The minimum of 1 avoids dividing by zero when there are no titles.
    const double segment = bounds().width() / static_cast<double>(std::max<std::size_t>(titleArr_.size(), 1));
    View::animate(0.3, [&] {
      Rect f = line->frame();
      // Index 2 with segments of 80 moves the carrier to x 160.
      f.origin.x = segment * static_cast<double>(index);
      line->setFrame(f);
    });
  }
  // Called last, when the buttons already show the new selection, and also when the chosen segment
  // was selected before.
  if (barButtonClicked_) barButtonClicked_(index);
}

// ---- hairlines ----

LineImageView::LineImageView(Rect frame, const std::string& imageName) : ImageView(frame) {
  setImage(platform::Image::named(imageName));
  setContentMode(platform::ContentMode::Center);
  setClipsToBounds(true);
  setBackgroundColor(Color::white());
  setUserInteractionEnabled(true);
}

LineCell::LineCell() : TableViewCell(platform::TableViewCellStyle::Default, kReuseIdentifier) {
  // The width starts at zero because the cell's size is not settled yet; layoutSubviews stretches
  // the line across the bottom.
  line_ = std::make_shared<LineImageView>(Rect::make(0, 0, 0, 0.5), "line-H");
  addSubview(line_);
}

void LineCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  line_->setFrame(Rect::make(0, bounds().height() - 0.5, bounds().width(), 0.5));
}

}  // namespace app
