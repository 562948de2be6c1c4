/*
 * Builds the grid form of a deposit record row: three bordered boxes for time, category and
 * amount, a plain label for the balance, and a detail line beneath. The fill method writes the
 * record's values into the labels, with category texts borrowed from the list form, and
 * layoutSubviews sets the frames from the content width.
 */
#include "money/DepositRecordGridsCell.h"

#include "money/DepositRecordListCell.h"

namespace app {

DepositRecordGridView::DepositRecordGridView() : contentLable_(platform::makeView<platform::Label>()) {
  layer().setBorderWidth(0.5);
  layer().setBorderColor(platform::Color::rgb(222, 222, 222));
  contentLable_->setFont(platform::Font::system(12));
  contentLable_->setTextAlignment(platform::TextAlignment::Center);
  contentLable_->setNumberOfLines(2);
}

void DepositRecordGridView::layoutSubviews() {
  // The label joins the box on its first layout; the superview test keeps later passes from adding
  // it again.
  if (!contentLable_->superview()) addSubview(contentLable_);
  contentLable_->setFrame(bounds());
}

DepositRecordGridsCell::DepositRecordGridsCell()
    : ableUseMoneyLable_(platform::makeView<platform::Label>()), detailLable_(platform::makeView<platform::Label>()) {
  for (auto& grid : grids_) {
    grid = platform::makeView<DepositRecordGridView>();
    contentView()->addSubview(grid);
  }
  contentView()->addSubview(ableUseMoneyLable_);
  detailLable_->setNumberOfLines(0);
  contentView()->addSubview(detailLable_);
}

std::string DepositRecordGridsCell::categoryText(int64_t guaFundBillType, int64_t rechargeType, int64_t paymentType) {
  // Kind 16 has a text in the list form but none here. Turned into 0 it matches no kind, yet the
  // payment suffix still applies: 16 with payment type 9 gives "出售保证金".
  if (guaFundBillType == 16) guaFundBillType = 0;
  return DepositRecordListCell::getGuaFoundBillType(guaFundBillType, rechargeType, paymentType);
}

void DepositRecordGridsCell::fillDepositeRecordGridsCellWithDepositeModel(const KDMDepositRecordModel& model,
                                                                          const std::optional<std::string>&) {
  grids_[0]->contentLable()->setText(model.createTime.value_or(""));
  grids_[1]->contentLable()->setText(categoryText(model.guaFundBillType(), model.rechargeType(), model.paymentType()));
  const std::string amount = model.billAmount.value_or("");
  grids_[2]->contentLable()->setText((amount.empty() ? "0" : amount) + "元");
  ableUseMoneyLable_->setText(model.currActiveBalance.value_or(""));
  detailLable_->setText(model.billDetail.value_or(""));
}

void DepositRecordGridsCell::layoutSubviews() {
  platform::TableViewCell::layoutSubviews();
  const double width = contentView()->bounds().size.width;
  // At width 320 a column is 74 wide: the boxes start at 12, 86 and 160, and the balance runs from
  // 234 to 308.
  const double column = (width - 24) / 4;
  for (int i = 0; i < 3; ++i) grids_[i]->setFrame({12 + i * column, 8, column, 36});
  ableUseMoneyLable_->setFrame({12 + 3 * column, 8, column, 36});
  detailLable_->setFrame({12, 48, width - 24, 20});
}

}  // namespace app
