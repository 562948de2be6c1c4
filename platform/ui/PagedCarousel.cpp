/*
 * Keeps up to three page views side by side in a paging scroll view, the current page in the
 * middle, so a swipe finds a neighbour on either side. When a swipe or an animated move rests, the
 * inner delegate calls settle(), which steps the index, refills the slots and puts the offset back
 * on the middle one. Only reloadData() reads the page count, so it has to run after a data source
 * is set or its pages change.
 */
#include "platform/ui/PagedCarousel.h"

namespace platform {

// Hears the inner scroll view: once a swipe or an animated move comes to rest, the carousel
// recentres on the page it stopped at.
class PagedCarousel::Scrolling : public ScrollViewDelegate {
 public:
  explicit Scrolling(PagedCarousel* carousel) : carousel_(carousel) {}
  void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) override {
    // While the pages still glide the offset is not final; scrollViewDidEndDecelerating settles it
    // then.
    if (!willDecelerate) carousel_->settle();
  }
  void scrollViewDidEndDecelerating(ScrollView&) override { carousel_->settle(); }
  void scrollViewDidEndScrollingAnimation(ScrollView&) override { carousel_->settle(); }
  void scrollViewWillBeginDragging(ScrollView&) override {
    // Puts off the next firing so that the pages do not advance under the finger.
    if (carousel_->timer_) carousel_->timer_->setFireDate(kDistantFuture);
  }

 private:
  PagedCarousel* carousel_;
};

PagedCarousel::PagedCarousel() { setUp(); }
PagedCarousel::PagedCarousel(Rect frame) : View(frame) { setUp(); }

PagedCarousel::~PagedCarousel() {
  if (timer_) timer_->invalidate();
}

void PagedCarousel::setUp() {
  setClipsToBounds(true);
  scrollView_ = std::make_shared<ScrollView>(bounds());
  scrollView_->setPagingEnabled(true);
  scrollView_->setShowsHorizontalScrollIndicator(false);
  scrollView_->setShowsVerticalScrollIndicator(false);
  scrollView_->setBounces(false);
  scrolling_ = std::make_shared<Scrolling>(this);
  scrollView_->setDelegate(scrolling_);
  addSubview(scrollView_);
  indicator_ = std::make_shared<View>(Rect{0, 0, 0, kIndicatorHeight});
  addSubview(indicator_);
  tap_ = std::make_shared<TapGestureRecognizer>();
  tap_->addTarget(this, [this](GestureRecognizer& g) {
    if (g.state() == kGestureRecognized) tapped();
  });
  scrollView_->addGestureRecognizer(tap_);
}

int PagedCarousel::wrapped(int index) const {
  if (pageCount_ <= 0) return 0;
  // In C++ % keeps the sign of the dividend, hence the added count: with 3 pages, -1 gives -1,
  // then 2; 3 gives 0.
  return ((index % pageCount_) + pageCount_) % pageCount_;
}

void PagedCarousel::reloadData() {
  auto source = dataSource_.lock();
  pageCount_ = source ? std::max(0, source->numberOfPages(*this)) : 0;
  if (current_ >= pageCount_) current_ = 0;
  fillSlots();
  restartTimer();
}

// With two pages the previous and next slots have the same index, so the data source is asked for
// it twice and has to return two separate views: one view cannot stand in both places.
void PagedCarousel::fillSlots() {
  for (auto& slot : slots_) slot->removeFromSuperview();
  slots_.clear();
  auto source = dataSource_.lock();
  const double width = bounds().size.width;
  const double height = bounds().size.height;
  scrollView_->setFrame(bounds());
  if (source) {
    if (pageCount_ > 1) {
      for (int offset : {-1, 0, 1}) slots_.push_back(source->pageAtIndex(*this, wrapped(current_ + offset)));
    } else {
      slots_.push_back(source->pageAtIndex(*this, 0));
    }
  }
  double x = 0;
  for (auto& slot : slots_) {
    // An empty view fills in for a null page, which keeps the current page in the middle slot.
    if (!slot) slot = std::make_shared<View>();
    slot->setFrame({x, 0, width, height});
    scrollView_->addSubview(slot);
    x += width;
  }
  scrollView_->setContentSize({std::max(width, x), height});
  scrollView_->setContentOffset({slots_.size() > 1 ? width : 0, 0});
  scrollView_->setScrollEnabled(scrollEnabled_ && pageCount_ > 1);
  updateIndicator();
}

void PagedCarousel::settle() {
  const double width = bounds().size.width;
  // At width 0 an offset of 0 would pass the test below and count as a move to the next page.
  if (pageCount_ <= 1 || width <= 0) return;
  const double x = scrollView_->contentOffset().x;
  // With a width of 320 the slots start at 0, 320 and 640: from 480 on the next page becomes
  // current, up to 160 the previous one.
  if (x >= width * 1.5) {
    current_ = wrapped(current_ + 1);
  } else if (x <= width * 0.5) {
    current_ = wrapped(current_ - 1);
  } else {
    return;
  }
  fillSlots();
  restartTimer();
}

void PagedCarousel::scrollToNextPage() {
  if (pageCount_ <= 1) return;
  // Aims at the third slot; current_ changes only in settle(), after the animation.
  scrollView_->setContentOffset({bounds().size.width * 2, 0}, true);
}

void PagedCarousel::tapped() {
  auto delegate = delegate_.lock();
  if (!delegate) return;
  std::shared_ptr<View> page = slots_.empty() ? nullptr : slots_[slots_.size() > 1 ? 1 : 0];
  delegate->didClickPage(*this, page, current_);
}

void PagedCarousel::setAutoAdvanceInterval(Seconds interval) {
  autoAdvanceInterval_ = interval;
  restartTimer();
}

void PagedCarousel::pauseAnimation() {
  paused_ = true;
  restartTimer();
}

void PagedCarousel::resumeAnimation() {
  paused_ = false;
  restartTimer();
}

void PagedCarousel::restartTimer() {
  if (timer_) timer_->invalidate();
  timer_.reset();
  if (paused_ || autoAdvanceInterval_ <= 0 || pageCount_ <= 1) return;
  // The timer's block holds the carousel weakly, so a running timer does not keep it alive.
  std::weak_ptr<View> weak = weak_from_this();
  timer_ = Timer::scheduled(autoAdvanceInterval_, true, [weak](Timer&) {
    if (auto self = std::static_pointer_cast<PagedCarousel>(weak.lock())) self->scrollToNextPage();
  });
}

void PagedCarousel::setScrollEnabled(bool enabled) {
  scrollEnabled_ = enabled;
  scrollView_->setScrollEnabled(enabled && pageCount_ > 1);
}

bool PagedCarousel::isScrollEnabled() const { return scrollView_->isScrollEnabled(); }

void PagedCarousel::updateIndicator() {
  for (auto& dot : std::vector<std::shared_ptr<View>>(indicator_->subviews())) dot->removeFromSuperview();
  indicator_->setHidden(pageCount_ <= 1);
  if (pageCount_ <= 1) return;
  constexpr double kDot = 7, kGap = 9;
  // Three pages take 3 * 7 + 2 * 9 = 39, with dots at 0, 16 and 32.
  const double width = pageCount_ * kDot + (pageCount_ - 1) * kGap;
  const Rect frame = bounds();
  indicator_->setFrame({(frame.size.width - width) / 2, frame.size.height - kIndicatorHeight, width, kIndicatorHeight});
  for (int i = 0; i < pageCount_; ++i) {
    auto dot = std::make_shared<View>(Rect{i * (kDot + kGap), (kIndicatorHeight - kDot) / 2, kDot, kDot});
    dot->layer().setCornerRadius(kDot / 2);
    dot->setBackgroundColor(i == current_ ? Color::white() : Color::white(0.5));
    indicator_->addSubview(dot);
  }
}

void PagedCarousel::layoutSubviews() {
  View::layoutSubviews();
  // fillSlots() gives the scroll view the new bounds, so the pages are built again once per size
  // change, not on each layout.
  if (scrollView_->frame().size != bounds().size) fillSlots();
}

}  // namespace platform
