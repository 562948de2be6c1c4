/*
 * Sets up a grey strip as wide as the screen with one label filling its height, 16 points in from
 * either side; the text comes later through setCityString.
 */
#include "lookups/SearchIllegalResultHeaderView.h"

#include "platform/ui/Window.h"
#include "core/util/Palette.h"

namespace app {

SearchIllegalResultHeaderView::SearchIllegalResultHeaderView()
    : platform::View(platform::Rect::make(0, 0, platform::screenBounds().width(), kHeight)) {
  setBackgroundColor(palette::pageGrey());
  cityLabel = platform::makeView<platform::Label>(platform::Rect::make(16, 0, platform::screenBounds().width() - 32, kHeight));
  cityLabel->setFont(platform::Font::system(15));
  cityLabel->setTextColor(palette::plainText());
  addSubview(cityLabel);
}

}  // namespace app
