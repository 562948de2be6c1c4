#pragma once

#include <memory>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/View.h"
#include "ui/KDMRefreshWheelLoadingView.h"

namespace app {

// The load-more footer, 50 high: one wide button and a wheel left of its title.
class LumoLoadMoreView : public platform::View {
 public:
  explicit LumoLoadMoreView(platform::Rect frame = {});
  std::string className() const override { return "LumoLoadMoreView"; }

  std::shared_ptr<platform::Button> loadMoreButton();
  std::shared_ptr<KDMRefreshWheelLoadingView> wheelView();

  void startLoading();
  void endLoading();
  void configuraManualStateWithMessage(const std::string& message);
  void configuraNothingMoreWithMessage(const std::string& message);
  // `button` takes the current button's frame and place (below every other subview). A null
  // button changes nothing.
  void setupCustomLoadMoreButton(const std::shared_ptr<platform::Button>& button);

 private:
  void configure(bool shown, bool takesTaps, const std::string& title);

  std::shared_ptr<platform::Button> loadMoreButton_;
  std::shared_ptr<KDMRefreshWheelLoadingView> wheelView_;
};

}  // namespace app
