/*
 * Builds a grid of tick buttons from a list of names and keeps their chosen state as "1" and "0"
 * strings. configCell replaces the whole row and fills the statuses. After that the buttons hold
 * the truth: a tap flips one, the statuses are read back from all of them, and the callback
 * receives the full list. rowHeight must stay in step with the line spacing configCell uses.
 */
#include "discovery/FilterCircleTableViewCell.h"

#include <cmath>

#include "core/util/Palette.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/WeakBind.h"
#include "platform/ui/Window.h"

namespace app {

namespace {

using platform::Button;
using platform::Color;
using platform::ControlState;

}  // namespace

FilterCircleTableViewCell::FilterCircleTableViewCell()
    : TableViewCell(platform::TableViewCellStyle::Default, kReuseIdentifier) {}

double FilterCircleTableViewCell::rowHeight(std::size_t options, long perLine) {
  // Rounds the line count up, with the same floor of one per line as configCell: 7 options at 3 a
  // line make (7 + 2) / 3 = 3 lines, so 3 * 49 + 15 = 162 points. No options leave 15.
  const long n = perLine < 1 ? 1 : perLine;
  const auto lines = static_cast<double>((static_cast<long>(options) + n - 1) / n);
  return lines * (kButtonHeight + kLineGap) + 15;
}

std::shared_ptr<Button> FilterCircleTableViewCell::buttonAtIndex(std::size_t index) const {
  return index < buttons_.size() ? buttons_[index] : nullptr;
}

void FilterCircleTableViewCell::configCell(const std::vector<std::string>& titles,
                                           const std::vector<std::string>& statuses, long buttonNumber) {
  for (auto& view : contentView()->subviews()) view->removeFromSuperview();
  // buttonClicked reads one status from each entry here, so buttons left from an earlier layout
  // would lengthen the reported list.
  buttons_.clear();
  contentView()->setBackgroundColor(Color::white());
  titleArr_ = titles;
  // One status per option: a short list counts the missing ones as not chosen.
  selectionsArr_.assign(titles.size(), "0");
  for (std::size_t i = 0; i < titles.size() && i < statuses.size(); ++i) selectionsArr_[i] = statuses[i];
  buttonNumber_ = buttonNumber < 1 ? 1 : buttonNumber;
  // Each column takes a gap and then a button: on a 375-point screen with 3 a line the width is
  // 125 - 15 = 110, and the buttons start at 15, 140 and 265.
  const double width = platform::screenBounds().size.width / static_cast<double>(buttonNumber_) - kSideGap;
  for (std::size_t i = 0; i < titles.size(); ++i) {
    const auto column = static_cast<double>(static_cast<long>(i) % buttonNumber_);
    const auto line = static_cast<double>(static_cast<long>(i) / buttonNumber_);
    auto button = Button::make();
    button->setFrame(platform::Rect::make(column * (width + kSideGap) + kSideGap, line * (kButtonHeight + kLineGap) + kTopInset,
                                          width, kButtonHeight));
    button->setTitle(titles[i], ControlState::Normal);
    button->titleLabel()->setFont(platform::Font::system(15));
    button->titleLabel()->setNumberOfLines(0);
    button->setTitleEdgeInsets({0, 5, 0, 0});
    button->setImage(platform::Image::named("common_button_circle"), ControlState::Normal);
    button->setImage(platform::Image::named("common_button_circle_selected"), ControlState::Selected);
    button->setTitleColor(Color::rgb(38, 43, 47), ControlState::Normal);
    button->setTitleColor(palette::orange(), ControlState::Selected);
    button->setTag(kButtonTagBase + static_cast<int>(i));
    button->addTarget(this, platform::ControlEventTouchUpInside,
                      platform::weakBind(this, [](FilterCircleTableViewCell& self, platform::Control& sender) {
                        self.buttonClicked(static_cast<Button&>(sender));
                      }));
    button->setSelected(platform::integerValue(selectionsArr_[i]) == 1);
    // The tick and its name sit at the left of the button's space.
    const auto image = platform::Image::named("common_button_circle").size();
    const double used = button->titleLabel()->sizeThatFits({0, 0}).width + image.width + 5;
    // The spare width becomes padding on the right; a name too long for its space gets none, since
    // the inset would be negative.
    if (used < width) button->setContentEdgeInsets({0, 0, 0, width - used});
    contentView()->addSubview(button);
    buttons_.push_back(button);
  }
}

void FilterCircleTableViewCell::buttonClicked(Button& sender) {
  sender.setSelected(!sender.isSelected());
  // Rebuilding from the buttons also normalises the list: a status other than 1 was shown as not
  // chosen and is reported as "0".
  selectionsArr_.clear();
  for (const auto& button : buttons_) selectionsArr_.push_back(button->isSelected() ? "1" : "0");
  if (cellSelectionsArr_) cellSelectionsArr_(selectionsArr_);
}

}  // namespace app
