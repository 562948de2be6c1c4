#include "lookups/SearchIllegalResultHeaderView.h"

#include "platform/ui/Window.h"

namespace app {

SearchIllegalResultHeaderView::SearchIllegalResultHeaderView()
    : platform::View(platform::Rect::make(0, 0, platform::screenBounds().width(), kHeight)) {
  setBackgroundColor(platform::Color::rgb(246, 246, 246));
  cityLabel = platform::makeView<platform::Label>(platform::Rect::make(16, 0, platform::screenBounds().width() - 32, kHeight));
  cityLabel->setFont(platform::Font::system(15));
  cityLabel->setTextColor(platform::Color::rgb(93, 93, 93));
  addSubview(cityLabel);
}

}  // namespace app
