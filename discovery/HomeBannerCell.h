// The home page's banner row: a wrapping carousel that pages only by swiping (no automatic
// advance). The home page is its data source and delegate.
#pragma once

#include <memory>

#include "platform/ui/PagedCarousel.h"
#include "platform/ui/TableView.h"

namespace app {

class HomeBannerCell : public platform::TableViewCell {
 public:
  HomeBannerCell();
  ~HomeBannerCell() override;
  std::string className() const override { return "HomeBannerCell"; }
  void layoutSubviews() override;

  void reloadData() { scrollView_->reloadData(); }
  void pauseAnimation() { scrollView_->pauseAnimation(); }
  void resumeAnimation() { scrollView_->resumeAnimation(); }
  void setScrollEnable(bool enable) { scrollView_->setScrollEnabled(enable); }
  void setBannerDataSource(std::weak_ptr<platform::PagedCarouselDataSource> source) {
    scrollView_->setDataSource(std::move(source));
  }
  void setBannerDelegate(std::weak_ptr<platform::PagedCarouselDelegate> delegate) {
    scrollView_->setDelegate(std::move(delegate));
  }
  const std::shared_ptr<platform::PagedCarousel>& scrollView() const { return scrollView_; }

 private:
  std::shared_ptr<platform::PagedCarousel> scrollView_;
};

}  // namespace app
