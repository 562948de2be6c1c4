// A horizontally paging carousel that wraps around: after the last page comes the first again.
// Its data source gives the number of pages and a view for each; its delegate hears a tap on the
// page showing. A row of dots under the pages shows which page is up (hidden for one page or
// none). With no pages it shows the data source's page 0 alone (a placeholder), without swiping.
//
// It can advance by itself every `autoAdvanceInterval` seconds; the interval is 0 (off) unless
// set, so it pages only by swiping. pauseAnimation and resumeAnimation stop and restart that
// advance.
#pragma once

#include <memory>
#include <vector>

#include "platform/dispatch/RunLoop.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

namespace platform {

class PagedCarousel;

class PagedCarouselDataSource {
 public:
  virtual ~PagedCarouselDataSource() = default;
  virtual int numberOfPages(PagedCarousel& carousel) = 0;
  virtual std::shared_ptr<View> pageAtIndex(PagedCarousel& carousel, int index) = 0;
};

class PagedCarouselDelegate {
 public:
  virtual ~PagedCarouselDelegate() = default;
  virtual void didClickPage(PagedCarousel& carousel, std::shared_ptr<View> page, int index) {
    (void)carousel, (void)page, (void)index;
  }
};

class PagedCarousel : public View {
 public:
  static constexpr double kIndicatorHeight = 16;

  PagedCarousel();
  explicit PagedCarousel(Rect frame);
  ~PagedCarousel() override;
  std::string className() const override { return "PagedCarousel"; }

  void setDataSource(std::weak_ptr<PagedCarouselDataSource> source) { dataSource_ = std::move(source); }
  void setDelegate(std::weak_ptr<PagedCarouselDelegate> delegate) { delegate_ = std::move(delegate); }

  // Asks the data source again; stays on the current page when it still exists, else page 0.
  void reloadData();
  int numberOfPages() const { return pageCount_; }
  int currentPage() const { return current_; }
  // The views of the previous, current and next page, as shown (one view with a single page).
  const std::vector<std::shared_ptr<View>>& visiblePages() const { return slots_; }
  // Moves to the next page (wrapping), animated.
  void scrollToNextPage();

  Seconds autoAdvanceInterval() const { return autoAdvanceInterval_; }
  void setAutoAdvanceInterval(Seconds interval);
  void pauseAnimation();
  void resumeAnimation();
  bool isPaused() const { return paused_; }

  // Swiping on or off.
  void setScrollEnabled(bool enabled);
  bool isScrollEnabled() const;

  const std::shared_ptr<ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<View>& pageIndicator() const { return indicator_; }

  void layoutSubviews() override;

 private:
  class Scrolling;
  void setUp();
  void fillSlots();
  void settle();
  void tapped();
  void restartTimer();
  void updateIndicator();
  int wrapped(int index) const;

  std::weak_ptr<PagedCarouselDataSource> dataSource_;
  std::weak_ptr<PagedCarouselDelegate> delegate_;
  std::shared_ptr<ScrollView> scrollView_;
  std::shared_ptr<View> indicator_;
  std::shared_ptr<Scrolling> scrolling_;
  std::shared_ptr<TapGestureRecognizer> tap_;
  std::vector<std::shared_ptr<View>> slots_;
  std::shared_ptr<Timer> timer_;
  int pageCount_ = 0;
  int current_ = 0;
  bool scrollEnabled_ = true;
  bool paused_ = false;
  Seconds autoAdvanceInterval_ = 0;
};

}  // namespace platform
