#include "auction/CarPageAreaCell.h"

#include "platform/ui/View.h"

namespace app {

CarPageAreaCell::CarPageAreaCell(std::string identifier)
    : TableViewCell(platform::TableViewCellStyle::Default, identifier), identifier_(std::move(identifier)) {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  setBackgroundColor(platform::Color::white());
  stateLabel_ = platform::makeView<platform::Label>();
  stateLabel_->setFont(platform::Font::boldSystem(18));
  stateLabel_->setTextColor(platform::Color::rgb(255, 132, 0));
  stateLabel_->setTextAlignment(platform::TextAlignment::Center);
  detailLabel_ = platform::makeView<platform::Label>();
  detailLabel_->setFont(platform::Font::system(14));
  detailLabel_->setTextColor(platform::Color::rgb(93, 93, 93));
  detailLabel_->setTextAlignment(platform::TextAlignment::Center);
  detailLabel_->setNumberOfLines(0);
  contentView()->addSubview(stateLabel_);
  contentView()->addSubview(detailLabel_);
}

void CarPageAreaCell::setStateTitle(const std::string& title) { stateLabel_->setText(title); }
void CarPageAreaCell::setDetail(const std::string& detail) { detailLabel_->setText(detail); }

void CarPageAreaCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  const double width = bounds().width();
  stateLabel_->setFrame({15, 90, width - 30, 30});
  detailLabel_->setFrame({15, 130, width - 30, 50});
}

}  // namespace app
