/*
 * Shows one deposit record as a list row: time on top, category and amount below it, then a detail
 * text that may wrap. Filling the cell turns the record's numeric codes into a category text and
 * sets the labels. fittingHeight then gives the row height for that content, and layoutSubviews
 * uses the same detail width and minimum height, so the measured row fits what is drawn. A cell
 * must therefore be filled before it is measured.
 */
#include "money/DepositRecordListCell.h"

#include <cmath>

#include "core/util/Palette.h"
#include "platform/ui/Window.h"

namespace app {

namespace {

// Vertical plan of the row: time from 12 to 28, category and amount from 36 to 56, detail from 64
// down, with kBottom left free beneath it.
constexpr double kTop = 12;
constexpr double kTimeHeight = 16;
constexpr double kCategoryTop = 36;
constexpr double kCategoryHeight = 20;
constexpr double kDetailTop = 64;
constexpr double kBottom = 12;
constexpr double kDetailLeft = 60;

// The recharge type matters for kind 1 alone: type 2 gives "线下充值", and a type outside 1 to 3 gives
// plain "充值". An unlisted kind gives an empty text.
std::string kindText(int64_t kind, int64_t rechargeType) {
  switch (kind) {
    case 1: {
      const char* channel = rechargeType == 1 ? "线上" : rechargeType == 2 ? "线下" : rechargeType == 3 ? "授信虚拟" : "";
      return std::string(channel) + "充值";
    }
    case 2: return "冻结";
    case 3: return "解冻";
    case 4: return "仲裁支出";
    case 5: return "提取保证金";
    case 6: return "仲裁收入";
    case 7: return "买方交易服务费支出";
    case 8: return "代办过户费";
    case 9: return "现场拍平板折损赔付";
    case 10: return "代金券充值";
    case 11: return "代金券扣款";
    case 12: return "自动仲裁冻结";
    case 13: return "自动仲裁解冻";
    case 14: return "自动仲裁扣款";
    case 15: return "自动仲裁返还";
    case 16: return "打赏客户经理";
    default: return "";
  }
}

// Returns the label so that the constructor can chain one further setting onto the call.
platform::Label& styled(platform::Label& label, double size, platform::Color color) {
  label.setFont(platform::Font::system(size));
  label.setTextColor(color);
  return label;
}

}  // namespace

DepositRecordListCell::DepositRecordListCell()
    : useTimeLable_(platform::makeView<platform::Label>()),
      categoryLable_(platform::makeView<platform::Label>()),
      moneyLable_(platform::makeView<platform::Label>()),
      detailTitleLable_(platform::makeView<platform::Label>()),
      useDetailLable_(platform::makeView<platform::Label>()) {
  styled(*useTimeLable_, 13, platform::Color::rgb(153, 153, 153));
  styled(*categoryLable_, 15, platform::Color::rgb(51, 51, 51));
  styled(*moneyLable_, 15, palette::orange()).setTextAlignment(platform::TextAlignment::Right);
  styled(*detailTitleLable_, 13, platform::Color::rgb(153, 153, 153)).setText("详情：");
  styled(*useDetailLable_, 13, platform::Color::rgb(102, 102, 102)).setNumberOfLines(0);
  // The wrap width comes from the screen, not from the cell's bounds, so a cell that was never
  // laid out in a table can still be measured.
  useDetailLable_->setPreferredMaxLayoutWidth(platform::screenBounds().size.width - kDetailWidthInset);
  auto selected = platform::makeView<platform::View>();
  selected->setBackgroundColor(palette::selectedRowGrey());
  setSelectedBackgroundView(selected);
  for (auto* label : {&useTimeLable_, &categoryLable_, &moneyLable_, &detailTitleLable_, &useDetailLable_}) {
    contentView()->addSubview(*label);
  }
}

// Payment types 9 and 11 add a suffix to the kind: kind 2 with payment type 9 reads "冻结出售保证金".
// With an unlisted kind the suffix stands alone.
std::string DepositRecordListCell::getGuaFoundBillType(int64_t guaFundBillType, int64_t rechargeType,
                                                       int64_t paymentType) {
  const std::string kind = kindText(guaFundBillType, rechargeType);
  if (paymentType == 9) return kind + "出售保证金";
  if (paymentType == 11) return kind + "出价保证金";
  return kind;
}

void DepositRecordListCell::fillDepositeRecordGridsCellWithDepositeModel(const KDMDepositRecordModel& model) {
  useTimeLable_->setText(model.createTime.value_or(""));
  categoryLable_->setText(getGuaFoundBillType(model.guaFundBillType(), model.rechargeType(), model.paymentType()));
  // A record without an amount shows 0, never an empty or made-up figure.
  const std::string amount = model.billAmount.value_or("");
  moneyLable_->setText((amount.empty() ? "0" : amount) + "元");
  const std::string detail = model.billDetail.value_or("");
  platform::ParagraphStyle paragraph;
  paragraph.lineSpacing = 4;
  platform::TextAttributes attributes;
  attributes.paragraph = paragraph;
  useDetailLable_->setAttributedText(platform::AttributedString(detail.empty() ? "暂无" : detail, attributes));
  // The detail label's frame height depends on the text just set, so a refilled cell needs a new
  // layout pass.
  setNeedsLayout();
}

double DepositRecordListCell::fittingHeight() const {
  const double width = useDetailLable_->preferredMaxLayoutWidth();
  const double detail = useDetailLable_->sizeThatFits({width, 0}).height;
  // A detail of one line or less counts as 16 high, giving 64 + 16 + 12 = 92; a detail measuring
  // 40 gives 116.
  return kDetailTop + std::max(detail, 16.0) + kBottom;
}

void DepositRecordListCell::layoutSubviews() {
  platform::TableViewCell::layoutSubviews();
  const double width = contentView()->bounds().size.width;
  useTimeLable_->setFrame({12, kTop, width - 24, kTimeHeight});
  categoryLable_->setFrame({12, kCategoryTop, width * 0.6, kCategoryHeight});
  moneyLable_->setFrame({width * 0.6, kCategoryTop, width * 0.4 - 12, kCategoryHeight});
  detailTitleLable_->setFrame({12, kDetailTop, kDetailLeft - 12, 16});
  const double detailWidth = useDetailLable_->preferredMaxLayoutWidth();
  useDetailLable_->setFrame(
      {kDetailLeft, kDetailTop, detailWidth, std::max(useDetailLable_->sizeThatFits({detailWidth, 0}).height, 16.0)});
}

}  // namespace app
