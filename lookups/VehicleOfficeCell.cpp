/*
 * Shows a vehicle office as a wrapping name with the phone number beneath it and a call button on
 * the right. The constructor builds the views with provisional frames, and layoutSubviews sets the
 * real ones from the current width and texts. fittingHeight predicts the height of that same
 * layout, so the margins and gaps in the two must change together. A tap on the button leaves the
 * cell through callPhoneHandler.
 */
#include "lookups/VehicleOfficeCell.h"
#include "lookups/LookupSupport.h"

#include "platform/ui/TextMetrics.h"

namespace app {

using platform::Color;
using platform::ControlState;
using platform::Rect;

namespace {

constexpr double kButtonWidth = 64;

}  // namespace

VehicleOfficeCell::VehicleOfficeCell()
    : platform::TableViewCell(platform::TableViewCellStyle::Default, kVehicleOfficeCellIdentifier) {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  contentView()->setBackgroundColor(Color::white());
  setSeparatorInset({0, 0, 0, 0});
  setLayoutMargins({0, 0, 0, 0});
  officeNameLabel = platform::makeView<platform::Label>(Rect::make(16, 12, 200, 20));
  officeNameLabel->setFont(platform::Font::system(15));
  officeNameLabel->setTextColor(Color::rgb(38, 43, 47));
  officeNameLabel->setNumberOfLines(0);
  phoneLbel = platform::makeView<platform::Label>(Rect::make(16, 40, 200, 18));
  phoneLbel->setFont(platform::Font::system(13));
  phoneLbel->setTextColor(Color::rgb(132, 132, 132));
  callButton = platform::Button::make();
  callButton->setTitle("拨打", ControlState::Normal);
  callButton->setTitleColor(Color::white(), ControlState::Normal);
  LookupSupport::stretch(*callButton, "emission_button_green", "emission_button_deep_green_pressed");
  callButton->addTarget(this, platform::ControlEventTouchUpInside, [this](platform::Control&) { clickCallButton(); });
  contentView()->addSubview(officeNameLabel);
  contentView()->addSubview(phoneLbel);
  contentView()->addSubview(callButton);
}

void VehicleOfficeCell::clickCallButton() {
  // Until an owner sets the handler, a tap does nothing.
  if (callPhoneHandler) callPhoneHandler();
}

// Reads the label's current name, so the name must be set first. At width 320 the text gets 320 -
// 16 - 64 - 28 = 212 pt; a name 36 pt tall then gives 12 + 36 + 8 + 18 + 12 = 86, and a name under
// 18 pt counts as 18, giving 68.
double VehicleOfficeCell::fittingHeight(double width) {
  const double textWidth = std::max(0.0, width - 16 - kButtonWidth - 28);
  const double name = platform::text::layout(officeNameLabel->text(), officeNameLabel->font(), textWidth).size.height;
  return 12 + std::max(name, 18.0) + 8 + 18 + 12;
}

void VehicleOfficeCell::layoutSubviews() {
  platform::TableViewCell::layoutSubviews();
  const Rect bounds = contentView()->bounds();
  const double textWidth = std::max(0.0, bounds.width() - 16 - kButtonWidth - 28);
  officeNameLabel->setPreferredMaxLayoutWidth(textWidth);
  const double name = platform::text::layout(officeNameLabel->text(), officeNameLabel->font(), textWidth).size.height;
  officeNameLabel->setFrame(Rect::make(16, 12, textWidth, std::max(name, 18.0)));
  phoneLbel->setFrame(Rect::make(16, 12 + std::max(name, 18.0) + 8, textWidth, 18));
  // The 28 pt taken off the text width is this 12 pt right margin plus a 16 pt gap: at width 320
  // the text ends at 228 and the button starts at 244.
  callButton->setFrame(Rect::make(bounds.width() - kButtonWidth - 12, (bounds.height() - 32) / 2, kButtonWidth, 32));
}

}  // namespace app
