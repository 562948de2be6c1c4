/*
 * Shows a state title over a detail text, both centred, in a plain row that does not highlight
 * when selected. The setters only change the texts; layoutSubviews measures the detail and places
 * both labels.
 */
#include "auction/CarPageAreaCell.h"

#include <algorithm>

#include "core/util/Palette.h"
#include "platform/ui/View.h"

namespace app {

CarPageAreaCell::CarPageAreaCell(std::string identifier)
    : TableViewCell(platform::TableViewCellStyle::Default, identifier), identifier_(std::move(identifier)) {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  setBackgroundColor(platform::Color::white());
  stateLabel_ = platform::makeView<platform::Label>();
  stateLabel_->setFont(platform::Font::boldSystem(18));
  stateLabel_->setTextColor(palette::orange());
  stateLabel_->setTextAlignment(platform::TextAlignment::Center);
  detailLabel_ = platform::makeView<platform::Label>();
  detailLabel_->setFont(platform::Font::system(14));
  detailLabel_->setTextColor(palette::plainText());
  detailLabel_->setTextAlignment(platform::TextAlignment::Center);
  // Zero lets the text wrap to as many lines as it needs.
  detailLabel_->setNumberOfLines(0);
  contentView()->addSubview(stateLabel_);
  contentView()->addSubview(detailLabel_);
}

void CarPageAreaCell::setStateTitle(const std::string& title) { stateLabel_->setText(title); }
void CarPageAreaCell::setDetail(const std::string& detail) { detailLabel_->setText(detail); }

void CarPageAreaCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  // The state and its detail as one block in the middle of the row, whatever its height.
  const double width = bounds().width();
  const double detail = detailLabel_->sizeThatFits({width - 30, 0}).height;
  // In a 270-point row a 20-point detail gives top 105. A detail too tall for the row starts at 0
  // and runs over the bottom, keeping the title visible.
  const double top = std::max(0.0, (bounds().height() - 30 - 10 - detail) / 2);
  stateLabel_->setFrame({15, top, width - 30, 30});
  detailLabel_->setFrame({15, top + 40, width - 30, detail});
}

}  // namespace app
