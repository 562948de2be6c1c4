/*
 * Wraps a list of city names into lines beside a province name and works out how tall the table
 * row must be to hold them. The static height calculation and the placing of live labels run the
 * same wrapping routine on sizes from the same measuring function, so the height fits as long as
 * both get the same cities. Setting a province rebuilds and places the city labels at once, while
 * the layout pass moves only the province label and the two thin lines.
 */
#include "lookups/EmissionResultCityCell.h"

#include "platform/ui/TextMetrics.h"
#include "platform/ui/Window.h"
#include "core/util/Palette.h"

namespace app {

using platform::Color;
using platform::Rect;

namespace {

double screenWidth() { return platform::screenBounds().width(); }

}  // namespace

EmissionResultCityCell::EmissionResultCityCell()
    : platform::TableViewCell(platform::TableViewCellStyle::Default, kEmissionResultCityCellIdentifier) {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  provinceLabel = platform::makeView<platform::Label>(Rect::make(0, 0, 0, 0));
  provinceLabel->setFont(platform::Font::system(16));
  provinceLabel->setTextColor(Color::rgb(38, 43, 47));
  provinceLabel->setTextAlignment(platform::TextAlignment::Center);
  sepLine = platform::makeView<platform::View>(Rect::make(0, 0, 0.5, 0));
  sepLine->setBackgroundColor(Color::rgb(222, 222, 222));
  bottomLine = platform::makeView<platform::View>(Rect::make(0, 0, 0, 0.5));
  contentView()->addSubview(provinceLabel);
  contentView()->addSubview(sepLine);
  contentView()->addSubview(bottomLine);
  // Equals the x of beginOrigin, so the first city label starts right at the separator.
  sepLineLeadingConstraint = screenWidth() / 4;
  setIsLastCell(false);
}

platform::Point EmissionResultCityCell::beginOrigin() { return {screenWidth() / 4, 12}; }

platform::Size EmissionResultCityCell::sizeForCity(const std::string& city, const platform::Font& font) {
  return {screenWidth() / 4, platform::text::layout(city, font, 0).size.height};
}

// A label stays on the current line while its width fits in what is left, and otherwise starts the
// next one. On a screen 400 wide the flow begins at x 100 with 300 free: three labels of 100 land
// at 100, 200 and 300, and a fourth goes back to 100 one line lower.
std::vector<platform::Point> EmissionResultCityCell::flow(const std::vector<platform::Size>& sizes) {
  const double width = screenWidth();
  const platform::Point begin = beginOrigin();
  double x = begin.x, y = begin.y;
  double free = width - begin.x - endInterval();
  std::vector<platform::Point> origins;
  for (const auto& size : sizes) {
    if (free >= size.width) {
      origins.push_back({x, y});
      x += size.width + xInterval();
      free -= size.width + xInterval();
    } else {
      // The step down uses the height of the label that wraps; cellHeightForCities likewise counts
      // on labels of equal height.
      y += size.height + yInterval();
      x = begin.x;
      origins.push_back({x, y});
      x = begin.x + size.width + xInterval();
      free = width - begin.x - endInterval() - size.width - xInterval();
    }
  }
  return origins;
}

double EmissionResultCityCell::cellHeightForCities(const std::vector<std::string>& cities) {
  // Also keeps sizes.front() below from being called on an empty vector.
  if (cities.empty()) return kRowHeightWithoutCities;
  const auto font = platform::Font::system(kCityFontSize);
  std::vector<platform::Size> sizes;
  for (const auto& city : cities) sizes.push_back(sizeForCity(city, font));
  const auto origins = flow(sizes);
  int lines = 1;
  for (std::size_t i = 1; i < origins.size(); ++i) {
    if (origins[i].y != origins[i - 1].y) ++lines;
  }
  const double h = sizes.front().height;
  // Two lines of height 20 give 2 * 12 + 2 * 20 + 1 * 12 = 76.
  return 2 * yInterval() + lines * h + (lines - 1) * yInterval();
}

void EmissionResultCityCell::setProvince(const std::string& province, const std::vector<std::string>& cities) {
  provinceLabel->setText(province);
  // The old labels must leave the view before the list is cleared, or a cell given a second
  // province would still show them.
  for (const auto& label : cityLabels) label->removeFromSuperview();
  cityLabels.clear();
  if (cities.empty()) {
    sepLine->setHidden(true);
    return;
  }
  sepLine->setHidden(false);
  const auto font = platform::Font::system(kCityFontSize);
  for (const auto& city : cities) {
    const auto size = sizeForCity(city, font);
    auto label = platform::makeView<platform::Label>(Rect::make(0, 0, size.width, size.height));
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setBackgroundColor(Color::clear());
    label->setTextColor(palette::plainText());
    label->setFont(font);
    label->setText(city);
    cityLabels.push_back(label);
  }
  layoutCityLabels();
}

// Reads the sizes back from the frames that setProvince measured, so it must run after the labels
// are made.
void EmissionResultCityCell::layoutCityLabels() {
  std::vector<platform::Size> sizes;
  for (const auto& label : cityLabels) sizes.push_back(label->frame().size);
  const auto origins = flow(sizes);
  for (std::size_t i = 0; i < cityLabels.size(); ++i) {
    cityLabels[i]->setFrame(Rect::make(origins[i].x, origins[i].y, sizes[i].width, sizes[i].height));
    contentView()->addSubview(cityLabels[i]);
  }
}

void EmissionResultCityCell::setIsLastCell(bool last) {
  isLastCell = last;
  bottomLineLeadingConstraint = last ? 0 : 12;
  bottomLine->setBackgroundColor(last ? Color::rgb(217, 217, 217) : Color::rgb(222, 222, 222));
  // The new inset reaches bottomLine only through layoutSubviews.
  setNeedsLayout();
}

void EmissionResultCityCell::layoutSubviews() {
  platform::TableViewCell::layoutSubviews();
  const Rect bounds = contentView()->bounds();
  provinceLabel->setFrame(Rect::make(0, 0, sepLineLeadingConstraint, bounds.height()));
  sepLine->setFrame(Rect::make(sepLineLeadingConstraint, 0, 0.5, bounds.height()));
  bottomLine->setFrame(Rect::make(bottomLineLeadingConstraint, bounds.height() - 0.5,
                                  bounds.width() - bottomLineLeadingConstraint, 0.5));
}

}  // namespace app
