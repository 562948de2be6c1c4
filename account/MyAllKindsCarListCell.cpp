/*
 * Builds a car-list row with an icon, a title and a right-aligned count, and keeps its pressed
 * look in one grey. The constructor creates the subviews and colours, a fill sets the content, and
 * layoutSubviews fits the frames to the real row size.
 */
#include "account/MyAllKindsCarListCell.h"
#include "core/util/Palette.h"

#include <algorithm>

namespace app {

using platform::Color;
using platform::Rect;

namespace {
constexpr double kIconSize = 26;
// Used for both the selected background and the highlighted cell, so that the two states match.
const Color kPressedGrey = palette::selectedRowGrey();
}  // namespace

MyAllKindsCarListCell::MyAllKindsCarListCell()
    : platform::TableViewCell(platform::TableViewCellStyle::Default, kMyAllKindsCarListCellIdentifier) {
  icon_ = platform::makeView<platform::ImageView>(Rect::make(15, 17, kIconSize, kIconSize));
  title_ = platform::makeView<platform::Label>(Rect::make(54, 0, 150, 60));
  title_->setFont(platform::Font::system(15));
  title_->setTextColor(Color::rgb(51, 51, 51));
  count_ = platform::makeView<platform::Label>(Rect::make(200, 0, 100, 60));
  count_->setFont(platform::Font::system(15));
  count_->setTextColor(Color::rgb(153, 153, 153));
  count_->setTextAlignment(platform::TextAlignment::Right);
  line_ = platform::makeView<platform::View>(Rect::make(0, 59.5, 320, 0.5));
  line_->setBackgroundColor(Color::rgb(222, 222, 222));
  for (const auto& v : std::initializer_list<std::shared_ptr<platform::View>>{icon_, title_, count_, line_}) {
    contentView()->addSubview(v);
  }
  // The same 12-point insets as the table's own, so the separators line up.
  setSeparatorInset({0, 12, 0, 12});
  setLayoutMargins({0, 12, 0, 12});
  auto pressed = platform::makeView<platform::View>(bounds());
  pressed->setBackgroundColor(kPressedGrey);
  setSelectedBackgroundView(pressed);
  setBackgroundColor(Color::white());
}

void MyAllKindsCarListCell::fillKindsCarListCellWithImageName(const std::string& imageName,
                                                              const std::string& cellTitleName, int64_t carCount) {
  icon_->setImage(platform::Image::named(imageName));
  title_->setText(cellTitleName);
  // The unit is always appended, so 0 reads "0辆"; a caller without a known count has to clear the
  // label afterwards.
  count_->setText(std::to_string(carCount) + "辆");
  // A filled row hides its own hairline, which is why layoutSubviews leaves that view's frame
  // alone.
  line_->setHidden(true);
}

void MyAllKindsCarListCell::setHighlighted(bool highlighted, bool animated) {
  platform::TableViewCell::setHighlighted(highlighted, animated);
  // Both states are set, so lifting the finger brings the white back.
  setBackgroundColor(highlighted ? kPressedGrey : Color::white());
}

void MyAllKindsCarListCell::layoutSubviews() {
  platform::TableViewCell::layoutSubviews();
  const Rect bounds = contentView()->bounds();
  const double h = bounds.height();
  icon_->setFrame(Rect::make(15, (h - kIconSize) / 2, kIconSize, kIconSize));
  title_->setFrame(Rect::make(54, 0, 150, h));
  // In a row 320 wide the count spans 205 to 310. The maximum keeps x from going negative in a row
  // narrower than 115.
  count_->setFrame(Rect::make(std::max(0.0, bounds.width() - 115), 0, 105, h));
}

}  // namespace app
