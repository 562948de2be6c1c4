/*
 * Shows one month of ratings as up to four title and value lines beside the year and month. The
 * four array methods each join their entries into one text and hand it to fill, which writes a
 * fixed slot of `pairs_`. placeLines then stacks the slots that have text, and serves both
 * fittingHeight and layoutSubviews, so the measured height and the drawn layout agree. The texts
 * therefore have to be set before fittingHeight is asked.
 */
#include "account/EvaluationHistoryTableViewCell.h"

#include <algorithm>

#include "account/CustomerManagerPageLook.h"
#include "core/util/Palette.h"
#include "platform/ui/Window.h"

namespace app {

using platform::Color;
using platform::Rect;

namespace {
constexpr double kHistoryValueX = 144;
constexpr double kHistoryLineGap = 8;
// The month label ends at 34 + 24 = 58, so this keeps 8 points below it even in a month with few
// ratings.
constexpr double kHistoryLeastHeight = 66;

std::string joinedWith(const std::vector<std::string>& parts, const std::string& separator) {
  std::string out;
  // The separator goes before each part but the first: A and B give A、B. An empty list gives an
  // empty text, which makes fill blank the line.
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i == 0 ? "" : separator) + parts[i];
  return out;
}
}  // namespace

EvaluationHistoryTableViewCell::EvaluationHistoryTableViewCell()
    : platform::TableViewCell(platform::TableViewCellStyle::Default, "EvaluationHistoryTableViewCell") {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  setBackgroundColor(Color::white());
  year_ = platform::makeView<platform::Label>(Rect::make(15, 12, 70, 20));
  year_->setFont(platform::Font::system(13));
  year_->setTextColor(Color::rgb(153, 153, 153));
  month_ = platform::makeView<platform::Label>(Rect::make(15, 34, 70, 24));
  month_->setFont(platform::Font::boldSystem(18));
  month_->setTextColor(palette::orange());
  topLine_ = platform::makeView<platform::View>(Rect::make(0, 0, 375, 0.5));
  topLine_->setBackgroundColor(Color::rgb(217, 217, 217));
  contentView()->addSubview(year_);
  contentView()->addSubview(month_);
  contentView()->addSubview(topLine_);
  // Slots are stacked in this order, and the array methods address them by index: 0 tips, 1 good,
  // 2 bad, 3 changes.
  for (int i = 0; i < 4; ++i) {
    auto title = platform::makeView<platform::Label>(Rect::make(96, 12, 48, 20));
    title->setFont(platform::Font::system(14));
    title->setTextColor(Color::rgb(102, 102, 102));
    auto value = platform::makeView<platform::Label>(Rect::make(kHistoryValueX, 12, 200, 20));
    value->setFont(platform::Font::system(14));
    value->setTextColor(Color::rgb(51, 51, 51));
    value->setNumberOfLines(0);
    contentView()->addSubview(title);
    contentView()->addSubview(value);
    pairs_.emplace_back(title, value);
  }
}

void EvaluationHistoryTableViewCell::year(const std::string& year, bool isShow) {
  year_->setHidden(!isShow);
  if (isShow) year_->setText(year + "年");
}

void EvaluationHistoryTableViewCell::month(const std::string& month) { month_->setText(month + "月"); }

void EvaluationHistoryTableViewCell::isShowTopLineView(bool show) { topLine_->setHidden(!show); }

void EvaluationHistoryTableViewCell::fill(std::size_t pair, const char* title, const std::string& value) {
  auto& [titleLabel, valueLabel] = pairs_[pair];
  // Both labels are cleared, since the cell may still hold another month's text; placeLines takes
  // the empty value as the sign to skip the slot.
  if (value.empty()) {
    titleLabel->setText("");
    valueLabel->setText("");
  } else {
    titleLabel->setText(title);
    valueLabel->setAttributedText(spacedText(value, 5));
  }
  setNeedsLayout();
}

void EvaluationHistoryTableViewCell::dashangArray(const std::vector<std::string>& names) {
  fill(0, "打赏:", joinedWith(names, "、"));
}
void EvaluationHistoryTableViewCell::haopingArray(const std::vector<std::string>& names) {
  fill(1, "好评:", joinedWith(names, "、"));
}
void EvaluationHistoryTableViewCell::chapingArray(const std::vector<std::string>& names) {
  fill(2, "差评:", joinedWith(names, "、"));
}
void EvaluationHistoryTableViewCell::huanrenArray(const std::vector<std::pair<std::string, std::string>>& changes) {
  std::vector<std::string> lines;
  for (const auto& [oldName, newName] : changes) lines.push_back(oldName + " 换成 " + newName);
  // One change per line; the line breaks show because the value label has no limit on its lines.
  fill(3, "换人:", joinedWith(lines, "\n"));
}

double EvaluationHistoryTableViewCell::placeLines(double width) const {
  double y = 12;
  for (const auto& [title, value] : pairs_) {
    value->setPreferredMaxLayoutWidth(width);
    // An empty slot gets no height and leaves `y` where it was, so the next filled one moves up
    // without a gap.
    if (value->text().empty()) {
      title->setFrame(Rect::make(96, y, 48, 0));
      value->setFrame(Rect::make(kHistoryValueX, y, width, 0));
      continue;
    }
    // A value is at least as tall as its 20 point title, and grows with wrapped names.
    const double height = std::max(20.0, value->sizeThatFits({width, 10000}).height);
    title->setFrame(Rect::make(96, y, 48, 20));
    value->setFrame(Rect::make(kHistoryValueX, y, width, height));
    y += height + kHistoryLineGap;
  }
  return y;
}

double EvaluationHistoryTableViewCell::fittingHeight() const {
  // The 174 is the value's left edge, 144, plus 30 kept free at the right. Two values of 20 points
  // give 12 + 28 + 28 = 68, and 72 with the last 4; a single one gives 44 and is raised to 66.
  return std::max(kHistoryLeastHeight, placeLines(platform::screenBounds().width() - 174) + 4);
}

void EvaluationHistoryTableViewCell::layoutSubviews() {
  platform::TableViewCell::layoutSubviews();
  topLine_->setFrame(Rect::make(0, 0, bounds().width(), 0.5));
  // Uses the same width as fittingHeight; a different one could wrap the names differently and
  // overrun the measured height.
  placeLines(platform::screenBounds().width() - 174);
}

}  // namespace app
