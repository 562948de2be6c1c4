// The rows of the valuation form.
#include "platform/ui/Window.h"
#include "valuation/CarValuationCell.h"
#include "valuation/CarValuationCheckCell.h"
#include "core/util/Palette.h"

namespace app {

using platform::Color;
using platform::Rect;

namespace {
const platform::EdgeInsets kFormSideInsets{0, 12, 0, 12};
}  // namespace

// The title's frame is final. The width of 200 given to the content label is only a starting
// value, since layoutSubviews sets it again from the cell's real width.
CarValuationCell::CarValuationCell()
    : platform::TableViewCell(platform::TableViewCellStyle::Default, kCarValuationCellIdentifier) {
  titleLable = platform::makeView<platform::Label>(Rect::make(12, 0, 80, 50));
  titleLable->setFont(platform::Font::system(15));
  titleLable->setTextColor(Color::rgb(38, 43, 47));
  contentLable = platform::makeView<platform::Label>(Rect::make(92, 0, 200, 50));
  contentLable->setFont(platform::Font::system(15));
  contentLable->setTextAlignment(platform::TextAlignment::Right);
  contentView()->addSubview(titleLable);
  contentView()->addSubview(contentLable);
  setSeparatorInset(kFormSideInsets);
  setLayoutMargins(kFormSideInsets);
}

// Text and colour are both set on each call, so a cell that is filled again keeps nothing of its
// former row: a prompt is light grey, a chosen value darker.
void CarValuationCell::fillCellMessageWithModel(const CellMessageModel& model) {
  titleLable->setText(model.title);
  contentLable->setText(model.content);
  contentLable->setTextColor(model.isTips ? Color::rgb(183, 183, 183) : Color::rgb(132, 132, 132));
}

void CarValuationCell::layoutSubviews() {
  platform::TableViewCell::layoutSubviews();
  const double width = contentView()->bounds().width();
  // The content starts where the title ends (12 + 80 = 92) and leaves 30 free on the right. A
  // width of 320 gives 198; below 122 the result would be negative, so it is held at 0.
  contentLable->setFrame(Rect::make(92, 0, std::max(0.0, width - 92 - 30), 50));
}

CarValuationCheckCell::CarValuationCheckCell()
    : platform::TableViewCell(platform::TableViewCellStyle::Default, kCarValuationCheckCellIdentifier) {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  setBackgroundColor(palette::pageGrey());
  contentView()->setBackgroundColor(palette::pageGrey());
  checkButton = platform::Button::make();
  checkButton->setTitle("开始估价", platform::ControlState::Normal);
  checkButton->setTitleColor(Color::white(), platform::ControlState::Normal);
  // The 2-point caps keep the image's edges unstretched while its middle grows to the button's
  // size; both states use the same caps, so the outline stays the same when pressed.
  const platform::EdgeInsets caps{2, 2, 2, 2};
  checkButton->setBackgroundImage(platform::Image::named("checkPriceButton").resizableImage(caps, platform::ImageResizingMode::Stretch),
                                  platform::ControlState::Normal);
  checkButton->setBackgroundImage(
      platform::Image::named("checkPriceButton_pressed").resizableImage(caps, platform::ImageResizingMode::Stretch),
      platform::ControlState::Highlighted);
  contentView()->addSubview(checkButton);
  setSeparatorInset({0, 0, 0, 0});
}

void CarValuationCheckCell::layoutSubviews() {
  platform::TableViewCell::layoutSubviews();
  const double width = contentView()->bounds().width();
  // The button keeps 12 free on each side, so a width of 320 gives 296, and it ends at 16 + 44 =
  // 60 from the top.
  checkButton->setFrame(Rect::make(12, 16, std::max(0.0, width - 24), 44));
}

}  // namespace app
