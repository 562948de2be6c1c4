/*
 * Builds and updates a row of equal-width title buttons whose labels and arrows are separate views
 * laid over them. Titles and selected flags live in shownTitles_ and selected_, indexed like
 * titleArr_, and the views are only a picture of them. Layout creates the views and gives them
 * tags, and later calls find them again by tag. Setters therefore write the stored state first and
 * then touch the views if they exist. A tap runs through buttonClicked(), which updates each
 * button's state before it calls the callback.
 */
#include "discovery/KDMChooseCarBarButtonView.h"

#include <algorithm>

#include "core/util/Palette.h"
#include "platform/foundation/WeakBind.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/Window.h"
#include "ui/SharedViews.h"

namespace app {

namespace {

using platform::Button;
using platform::Color;
using platform::Rect;

const Color kGrey = Color::rgb(90, 90, 90);

}  // namespace

KDMChooseCarBarButtonView::KDMChooseCarBarButtonView(Rect frame) : View(frame) {
  setBackgroundColor(Color::white());
}

// Replacing the titles also drops titles set through setBarViewTitle() and clears each selection,
// so the three vectors keep the same length. The views change only at the next layout.
void KDMChooseCarBarButtonView::setTitleArr(std::vector<std::string> titles) {
  titleArr_ = std::move(titles);
  shownTitles_ = titleArr_;
  selected_.assign(titleArr_.size(), false);
  setNeedsLayout();
}

// Null before the first layout, or when the view with that tag is not a button. Index 2 has button
// tag 1002, label tag 2002 and arrow tag 5002, so views added from outside must keep clear of
// these ranges.
std::shared_ptr<Button> KDMChooseCarBarButtonView::buttonAtIndex(long index) const {
  return std::dynamic_pointer_cast<Button>(const_cast<KDMChooseCarBarButtonView*>(this)->viewWithTag(kButtonTagBase + static_cast<int>(index)));
}

std::shared_ptr<platform::Label> KDMChooseCarBarButtonView::labelAtIndex(long index) const {
  return std::dynamic_pointer_cast<platform::Label>(
      const_cast<KDMChooseCarBarButtonView*>(this)->viewWithTag(kLabelTagBase + static_cast<int>(index)));
}

std::shared_ptr<platform::ImageView> KDMChooseCarBarButtonView::arrowAtIndex(long index) const {
  return std::dynamic_pointer_cast<platform::ImageView>(
      const_cast<KDMChooseCarBarButtonView*>(this)->viewWithTag(kArrowTagBase + static_cast<int>(index)));
}

void KDMChooseCarBarButtonView::layoutSubviews() {
  // Only what the bar built goes; views others added (the list's count badge) stay on top.
  for (auto& v : built_) v->removeFromSuperview();
  built_.clear();
  // Read after the built views are gone, so it holds just the views added from outside.
  std::vector<std::shared_ptr<platform::View>> others = subviews();
  const std::size_t n = titleArr_.size();
  if (n == 0) return;
  const double w = bounds().width(), h = bounds().height();
  const double segment = w / static_cast<double>(n);
  for (std::size_t i = 0; i < n; ++i) {
    const int tag = static_cast<int>(i);
    auto button = Button::make();
    button->setFrame(Rect::make(static_cast<double>(i) * segment, 0, segment, h - 2.5));
    button->setTag(kButtonTagBase + tag);
    button->setSelected(selected_[i]);
    button->addTarget(this, platform::ControlEventTouchUpInside,
                      platform::weakBind(this, [](KDMChooseCarBarButtonView& self, platform::Control& sender) {
                        self.buttonClicked(static_cast<Button&>(sender));
                      }));
    add(button);

    auto label = platform::makeView<platform::Label>(Rect::make(button->frame().minX(), 0, segment - 10, h));
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setFont(platform::Font::system(16));
    label->setBackgroundColor(Color::clear());
    label->setLineBreakMode(platform::LineBreakMode::TruncateTail);
    label->setTag(kLabelTagBase + tag);
    label->setTextColor(kGrey);
    // The label covers the button, so it must let touches through to it.
    label->setUserInteractionEnabled(false);
    add(label);

    auto arrow = platform::makeView<platform::ImageView>(Rect::make(0, kArrowY, kArrowSize, kArrowSize));
    arrow->setTag(kArrowTagBase + tag);
    arrow->setImage(platform::Image::named("chooseCar_icon_gray"));
    arrow->setUserInteractionEnabled(false);
    add(arrow);

    // Called once the button, label and arrow are in place, since it looks all three up by tag; it
    // also restores the colours of a selected button.
    setBarViewTitle(shownTitles_[i], static_cast<long>(i));
    if (i + 1 < n) add(std::make_shared<LineImageView>(Rect::make(button->frame().maxX() - 0.5, 10, 0.5, h - 20), "line-V"));
  }
  add(std::make_shared<LineImageView>(Rect::make(0, h - 0.5, platform::screenBounds().size.width, 0.5), "line-H"));
  // The new views were added above these, so they are raised again, in their old order.
  for (auto& v : others) bringSubviewToFront(*v);
}

void KDMChooseCarBarButtonView::add(const std::shared_ptr<platform::View>& view) {
  built_.push_back(view);
  addSubview(view);
}

void KDMChooseCarBarButtonView::setBarViewTitle(const std::string& title, long index) {
  if (!hasIndex(index)) return;
  shownTitles_[static_cast<std::size_t>(index)] = title;
  auto label = labelAtIndex(index);
  auto arrow = arrowAtIndex(index);
  if (!label || !arrow) return;  // placed at the next layout
  label->setText(title);
  const double perButton = platform::screenBounds().size.width / static_cast<double>(titleArr_.size());
  // The caps keep the arrow inside its segment when the title is truncated. On a 375-wide screen
  // with three titles, perButton is 125 and the text counts for at most 105.
  const double textWidth =
      std::min({platform::text::width(title, platform::Font::system(16)), kMaxTitleWidth, perButton - 20});
  // Half the label plus half the centred text gives the text's right end. With a label 115 wide
  // and text 32 wide, button 0 has its arrow at 16 + 57.5 + 2 = 75.5 and button 1 at 200.5. This
  // lines up with the labels when the bar is as wide as the screen.
  arrow->setFrame(Rect::make(textWidth * 0.5 + label->frame().width() * 0.5 + 2 + static_cast<double>(index) * perButton,
                             kArrowY, kArrowSize, kArrowSize));
  if (auto button = buttonAtIndex(index)) setTitleColorInButton(*button, index);
}

void KDMChooseCarBarButtonView::setTitleColorInButton(const Button& button, long index) {
  const bool on = button.isSelected();
  if (auto label = labelAtIndex(index)) label->setTextColor(on ? palette::orange() : kGrey);
  if (auto arrow = arrowAtIndex(index)) arrow->setImage(platform::Image::named(on ? "chooseCar_icon" : "chooseCar_icon_gray"));
}

void KDMChooseCarBarButtonView::setButtonSelectedStatus(long index, bool selected) {
  if (!hasIndex(index)) return;
  selected_[static_cast<std::size_t>(index)] = selected;
  if (auto button = buttonAtIndex(index)) {
    button->setSelected(selected);
    setTitleColorInButton(*button, index);
  }
}

void KDMChooseCarBarButtonView::clickedButtonAtIndex(long index) {
  // Buttons exist only after a layout, so a call right after setTitleArr() needs this to find one.
  layoutIfNeeded();
  if (auto button = buttonAtIndex(index)) buttonClicked(*button);
}

void KDMChooseCarBarButtonView::buttonClicked(Button& sender) {
  const long tapped = sender.tag() - kButtonTagBase;
  if (!hasIndex(tapped)) return;
  for (std::size_t i = 0; i < titleArr_.size(); ++i) {
    const long index = static_cast<long>(i);
    // With button 0 selected, a tap on 1 gives {false, true, false} and reports (1, true); a
    // second tap on 1 clears it and reports (1, false).
    const bool on = index == tapped ? !selected_[i] : false;
    setButtonSelectedStatus(index, on);
  }
  if (barButtonClicked_) barButtonClicked_(tapped, selected_[static_cast<std::size_t>(tapped)]);
}

}  // namespace app
