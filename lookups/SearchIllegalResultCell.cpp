/*
 * Shows one violation as five caption and value pairs, and tells the table how high that row must
 * be. The height is worked out from the texts alone before a cell is filled, then layoutSubviews
 * measures the labels again and places them. Both measure at the same width and font size, which
 * keeps the labels inside the row, so a change to one side has to be made to the other.
 */
#include "lookups/SearchIllegalResultCell.h"

#include <initializer_list>

#include "platform/ui/TextMetrics.h"
#include "platform/ui/Window.h"

namespace app {

using platform::Color;
using platform::Rect;

namespace {

// Values start at x 96, so the inset of 118 leaves 22 points free on the right: a 375-point screen
// gives 257.
double textWidth() { return platform::screenBounds().width() - SearchIllegalResultCell::kTextInset; }

double measured(const std::string& text, const platform::Font& font) {
  return platform::text::layout(text, font, textWidth()).size.height;
}

// The height a label needs: its measured height plus 1 when above one line, else one line.
double labelHeight(const std::string& text, const platform::Font& font) {
  // The extra point comes out of the 5 spare points at the row's bottom, as the row height does
  // not count it.
  const double height = measured(text, font);
  return height > SearchIllegalResultCell::kLineHeight ? height + 1 : SearchIllegalResultCell::kLineHeight;
}

// A caption spans x 16 to 96, ending where the values begin.
std::shared_ptr<platform::Label> caption(const char* text, double y) {
  auto l = platform::makeView<platform::Label>(Rect::make(16, y, 80, SearchIllegalResultCell::kLineHeight));
  l->setFont(platform::Font::system(15));
  l->setTextColor(Color::rgb(132, 132, 132));
  l->setText(text);
  return l;
}

}  // namespace

SearchIllegalResultCell::SearchIllegalResultCell()
    : platform::TableViewCell(platform::TableViewCellStyle::Default, kSearchIllegalResultCellIdentifier) {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  contentView()->setBackgroundColor(Color::white());
  setSeparatorInset({0, 16, 0, 0});
  // Each call makes a value label without a line limit and adds it to the cell; its y of 0 holds
  // until layoutSubviews.
  auto value = [this] {
    auto l = platform::makeView<platform::Label>(Rect::make(96, 0, textWidth(), kLineHeight));
    l->setFont(platform::Font::system(kTextFontSize));
    l->setTextColor(Color::rgb(38, 43, 47));
    l->setNumberOfLines(0);
    contentView()->addSubview(l);
    return l;
  };
  // The order here must match the values array in layoutSubviews, which pairs the two by index.
  for (const auto& [text, y] : std::initializer_list<std::pair<const char*, double>>{
           {"违章行为", 14}, {"违章时间", 0}, {"违章地点", 0}, {"扣分", 0}, {"罚款", 0}}) {
    captions_.push_back(caption(text, y));
    contentView()->addSubview(captions_.back());
  }
  illegalContentLabel = value();
  dateLabel = value();
  locationLabel = value();
  cutPointLabel = value();
  fineLabel = value();
}

double SearchIllegalResultCell::cellHeigtForIllegalLocation(const std::string& location, const std::string& content) {
  const auto font = platform::Font::system(kTextFontSize);
  // The base is 12 above, five lines of 21, four gaps of 10 and 5 below: 162. A place measuring 40
  // adds 19, giving 181.
  double height = kBaseHeight;
  const double locationHeight = measured(location, font);
  if (locationHeight > kLineHeight) height += locationHeight - kLineHeight;
  const double contentHeight = measured(content, font);
  if (contentHeight > kLineHeight) height += contentHeight - kLineHeight;
  return height;
}

void SearchIllegalResultCell::layoutSubviews() {
  platform::TableViewCell::layoutSubviews();
  contentHeightConstraint = labelHeight(illegalContentLabel->text(), illegalContentLabel->font());
  locationHeightConstraint = labelHeight(locationLabel->text(), locationLabel->font());
  // Rows of content, date, place, points and fine, each 21 points high but for the two that grow,
  // 12 points above the first and 10 between them.
  double y = 12;
  const double heights[] = {contentHeightConstraint, kLineHeight, locationHeightConstraint, kLineHeight, kLineHeight};
  const std::shared_ptr<platform::Label> values[] = {illegalContentLabel, dateLabel, locationLabel, cutPointLabel,
                                                     fineLabel};
  for (int i = 0; i < 5; ++i) {
    captions_[i]->setFrame(Rect::make(16, y, 80, kLineHeight));
    values[i]->setFrame(Rect::make(96, y, textWidth(), heights[i]));
    // With a content label 41 high, the date row starts at 12 + 41 + 10 = 63.
    y += heights[i] + 10;
  }
}

}  // namespace app
