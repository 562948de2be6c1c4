/*
 * Runs the activity banner and its row of dots. updateMScrollViewHaveCoupon turns the stored
 * activities into pages of a paging scroll view and gives the dots their count. Swipes come back
 * through scrollViewDidScroll, which keeps count_ and the current dot in step with the page. A tap
 * travels as a button tag to intoDisActivity and on to the delegate. New activities show only
 * after updateMScrollViewHaveCoupon has been called again, since setActivityArr just stores them.
 */
#include "money/ActivityScrollView.h"

#include "platform/foundation/WeakBind.h"
#include "platform/ui/Image.h"
#include "ui/ImageViewCache.h"

namespace app {

// ---- the dots ----

ADCoustomPageControl::ADCoustomPageControl(platform::Rect frame) : platform::View(frame) {}

// A negative count is taken as 0, and a current page that no longer exists falls back to the
// first: going from 5 pages to 3 while on page 4 selects page 0.
void ADCoustomPageControl::setNumberOfPages(int pages) {
  numberOfPages_ = pages < 0 ? 0 : pages;
  if (currentPage_ >= numberOfPages_) currentPage_ = 0;
  rebuildDots();
}

void ADCoustomPageControl::setCurrentPage(int page) {
  // An index outside the pages is ignored, so the dot shown before stays current.
  if (page < 0 || page >= numberOfPages_) return;
  currentPage_ = page;
  updateDots();
}

void ADCoustomPageControl::setHidesForSinglePage(bool hides) {
  hidesForSinglePage_ = hides;
  rebuildDots();
}

void ADCoustomPageControl::setPageControlAlinRightHaveCoupon(bool) { rebuildDots(); }

// Replaces the dots completely. Old ones must leave the view before the list is cleared, because
// the list is what finds them. When the dots are hidden the list stays empty, so layoutSubviews
// and updateDots have nothing to loop over.
void ADCoustomPageControl::rebuildDots() {
  for (auto& dot : dots_) dot->removeFromSuperview();
  dots_.clear();
  const bool hide = numberOfPages_ == 0 || (hidesForSinglePage_ && numberOfPages_ == 1);
  if (hide) return;
  for (int i = 0; i < numberOfPages_; ++i) {
    auto dot = platform::makeView<platform::View>();
    dot->layer().setCornerRadius(kDotSize / 2);
    addSubview(dot);
    dots_.push_back(dot);
  }
  layoutSubviews();
  updateDots();
}

void ADCoustomPageControl::layoutSubviews() {
  platform::View::layoutSubviews();
  const platform::Rect area = bounds();
  // Each dot is centred in a 16 pt slot, and the slots end at the right edge. For 3 dots in a
  // width of 320, start is 320 - 48 = 272, the first dot sits at 272 + 4.5 = 276.5 and the last at
  // 308.5.
  const double start = area.size.width - kDotPitch * static_cast<double>(dots_.size());
  for (std::size_t i = 0; i < dots_.size(); ++i) {
    dots_[i]->setFrame({start + kDotPitch * static_cast<double>(i) + (kDotPitch - kDotSize) / 2,
                        (area.size.height - kDotSize) / 2, kDotSize, kDotSize});
  }
}

void ADCoustomPageControl::updateDots() {
  for (std::size_t i = 0; i < dots_.size(); ++i) {
    const bool current = static_cast<int>(i) == currentPage_;
    dots_[i]->setBackgroundColor(current ? platform::Color::white() : platform::Color::gray(0.6, 0.8));
  }
}

// ---- the banner ----

std::shared_ptr<ActivityScrollView> ActivityScrollView::make(platform::Rect frame) {
  auto banner = platform::makeView<ActivityScrollView>(frame);
  // The constructor cannot do this, as no shared pointer owns the banner yet. The pointer built
  // here shares the banner's ownership but points at its ScrollViewDelegate base. A banner
  // constructed without make gets no scroll callbacks from this view.
  banner->scrollView_->setDelegate(std::shared_ptr<platform::ScrollViewDelegate>(banner, banner.get()));
  return banner;
}

ActivityScrollView::ActivityScrollView(platform::Rect frame) : platform::View(frame) {
  const platform::Size size = frame.size;
  scrollView_ = platform::makeView<platform::ScrollView>(platform::Rect{0, 0, size.width, size.height});
  scrollView_->setPagingEnabled(true);
  scrollView_->setShowsHorizontalScrollIndicator(false);
  scrollView_->setShowsVerticalScrollIndicator(false);
  scrollView_->setBounces(false);
  addSubview(scrollView_);
  pageControl_ = platform::makeView<ADCoustomPageControl>(
      platform::Rect{0, size.height - kPageControlHeight, size.width, kPageControlHeight});
  pageControl_->setUserInteractionEnabled(false);
  pageControl_->setBackgroundColor(platform::Color::clear());
  addSubview(pageControl_);
  // Until setCouponBoxTop is called, the box counts as starting at the banner's bottom edge.
  couponBoxTop_ = size.height;
}

ActivityScrollView::~ActivityScrollView() { stopTimeScroll(); }

void ActivityScrollView::updateMScrollViewHaveCoupon(bool haveCoupon) {
  // Works on a copy of the list, because removing a view changes the original. The tag range
  // limits the removal to the pictures made below and leaves other subviews of the scroll view
  // alone.
  for (auto& view : std::vector<std::shared_ptr<platform::View>>(scrollView_->subviews())) {
    if (view->tag() >= kImageTagBase && view->tag() < kImageTagBase + 1000) view->removeFromSuperview();
  }
  const platform::Size size = bounds().size;
  if (activityArr_.empty()) {
    auto picture = platform::makeView<platform::ImageView>(platform::Rect{0, 0, size.width, size.height});
    picture->setImage(platform::Image::named(kNoActivityImage));
    picture->setTag(kImageTagBase);
    scrollView_->addSubview(picture);
    scrollView_->setContentSize({size.width, size.height});
    pageControl_->setNumberOfPages(1);
    // With a single page this rebuild removes the dot, so the no-activity picture shows none.
    pageControl_->setHidesForSinglePage(true);
    return;
  }
  for (std::size_t i = 0; i < activityArr_.size(); ++i) {
    // Pages lie side by side: at width 320 the picture with index 2 starts at 640, with tag 1002
    // and a button tagged 2002.
    const double x = size.width * static_cast<double>(i);
    auto picture = platform::makeView<platform::ImageView>(platform::Rect{x, 0, size.width, size.height});
    picture->setTag(kImageTagBase + static_cast<int>(i));
    // The button is a child of the picture, so the picture has to accept touches for the button to
    // get them.
    picture->setUserInteractionEnabled(true);
    sharedImageLoader().setImage(picture, activityArr_[i]->picURL.value_or(""), platform::Image::named(kPlaceholderImage));
    auto button = platform::Button::make();
    button->setFrame({0, 0, size.width, size.height});
    button->setBackgroundColor(platform::Color::clear());
    button->setTag(kButtonTagBase + static_cast<int>(i));
    button->addTarget(this, platform::ControlEventTouchUpInside,
                      platform::weakBind(this, [](ActivityScrollView& self, platform::Control& sender) {
                        self.intoDisActivity(sender);
                      }));
    picture->addSubview(button);
    scrollView_->addSubview(picture);
  }
  scrollView_->setContentSize({size.width * static_cast<double>(activityArr_.size()), size.height});
  pageControl_->setHidesForSinglePage(true);
  pageControl_->setNumberOfPages(static_cast<int>(activityArr_.size()));
  pageControl_->setCurrentPage(0);
  pageControl_->setPageControlAlinRightHaveCoupon(haveCoupon);
}

void ActivityScrollView::pageControllerShouldUp(bool up) {
  platform::Rect frame = pageControl_->frame();
  // With a box top of 150 the control starts at 133. Its 7 pt dots are centred in 20 pt, so they
  // span 139.5 to 146.5 and clear the box, though the control's own frame reaches 153.
  frame.origin.y = up ? couponBoxTop_ - 17 : bounds().size.height - kPageControlHeight;
  pageControl_->setFrame(frame);
}

void ActivityScrollView::startTimeScroll() {
  if (activityArr_.size() < 2) return;
  // Ends a timer that is already running, so that two never advance the banner together.
  stopTimeScroll();
  timer_ = platform::Timer::scheduled(kAdvanceInterval, true, platform::weakBind(this, [](ActivityScrollView& self, platform::Timer&) {
                                        self.updateActivity();
                                      }));
}

void ActivityScrollView::stopTimeScroll() {
  if (timer_) timer_->invalidate();
  // Dropping the pointer is what makes isTimerRunning report false; a second call finds no timer
  // and does nothing.
  timer_.reset();
}

void ActivityScrollView::updateActivity() {
  if (activityArr_.empty()) return;
  ++count_;
  // Wraps after the last page: three activities give 0, 1, 2, 0.
  if (count_ >= static_cast<long>(activityArr_.size())) count_ = 0;
  makeScrollViewScrollToSet(count_);
}

void ActivityScrollView::makeScrollViewScrollToSet(long page) {
  scrollView_->setContentOffset({bounds().size.width * static_cast<double>(page), 0}, false);
}

void ActivityScrollView::intoDisActivity(platform::Control& sender) {
  // The delegate is held weakly and locked for each tap; once it is gone, taps are dropped. Tag
  // 2002 is reported as index 2.
  if (auto delegate = delegate_.lock()) delegate->toActivityIndex(sender.tag() - kButtonTagBase);
}

void ActivityScrollView::scrollViewDidScroll(platform::ScrollView& scrollView) {
  const double width = scrollView.bounds().size.width;
  if (width <= 0) return;
  // The division is truncated, so at width 320 an offset of 639 is still page 1 and 640 is page 2.
  // A forward swipe moves the dot only when the new page is fully reached, a backward one as soon
  // as the old page starts to leave. The width check above prevents a division by zero.
  const long page = static_cast<long>(scrollView.contentOffset().x / width);
  if (page == count_) return;
  count_ = page;
  pageControl_->setCurrentPage(static_cast<int>(page));
  pageControl_->updateDots();
}

}  // namespace app
