/*
 * Shows one matching model as three lines of grey captions and values: the name, then brand and
 * production date side by side, then the emission standard in orange. The constructor creates the
 * labels without a size, and layoutSubviews gives them frames from the current content width.
 */
#include "lookups/EmissionResultCell.h"

#include "core/util/Palette.h"
#include "platform/ui/Window.h"

namespace app {

using platform::Color;
using platform::Rect;

namespace {

// A null text leaves the label unfilled, as for the value labels, which the setters fill later.
std::shared_ptr<platform::Label> label(const char* text, double size, Color color) {
  auto l = platform::makeView<platform::Label>(Rect::make(0, 0, 0, 0));
  l->setFont(platform::Font::system(size));
  l->setTextColor(color);
  if (text) l->setText(text);
  return l;
}

}  // namespace

EmissionResultCell::EmissionResultCell()
    : platform::TableViewCell(platform::TableViewCellStyle::Default, kEmissionResultCellIdentifier) {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  contentView()->setBackgroundColor(Color::white());
  setSeparatorInset({0, 0, 0, 0});
  setLayoutMargins({0, 0, 0, 0});
  nameCaption_ = label("车型：", 14, Color::rgb(132, 132, 132));
  dateCaption_ = label("出厂：", 14, Color::rgb(132, 132, 132));
  standardCaption_ = label("排放：", 14, Color::rgb(132, 132, 132));
  brandCaption_ = label("品牌：", 14, Color::rgb(132, 132, 132));
  carNameLabel = label(nullptr, 14, Color::rgb(38, 43, 47));
  carNameLabel->setNumberOfLines(2);
  factoryDateLabel = label(nullptr, 14, Color::rgb(38, 43, 47));
  emissionStandardLabel = label(nullptr, 14, palette::orange());
  carBrandLabel = label(nullptr, 14, Color::rgb(38, 43, 47));
  for (const auto& l : {nameCaption_, dateCaption_, standardCaption_, brandCaption_, carNameLabel, factoryDateLabel,
                        emissionStandardLabel, carBrandLabel}) {
    contentView()->addSubview(l);
  }
}

void EmissionResultCell::layoutSubviews() {
  // The base layout comes first, as the frames below are computed from the content view's bounds.
  platform::TableViewCell::layoutSubviews();
  const double width = contentView()->bounds().width();
  // Splits the second line into two columns between margins of 16. At width 320 half is 144: the
  // brand value covers 60 to 160, the date caption starts at 160 and the date value covers 204 to
  // 304.
  const double half = (width - 32) / 2;
  nameCaption_->setFrame(Rect::make(16, 12, 44, 20));
  carNameLabel->setFrame(Rect::make(60, 12, width - 76, 20));
  carNameLabel->setPreferredMaxLayoutWidth(width - 76);
  brandCaption_->setFrame(Rect::make(16, 40, 44, 20));
  carBrandLabel->setFrame(Rect::make(60, 40, half - 44, 20));
  dateCaption_->setFrame(Rect::make(16 + half, 40, 44, 20));
  factoryDateLabel->setFrame(Rect::make(60 + half, 40, half - 44, 20));
  standardCaption_->setFrame(Rect::make(16, 66, 44, 20));
  emissionStandardLabel->setFrame(Rect::make(60, 66, width - 76, 20));
}

}  // namespace app
