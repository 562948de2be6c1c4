// The rows of the car choice page.
#include "core/util/Palette.h"
#include "platform/ui/Window.h"
#include "ui/ImageViewCache.h"
#include "valuation/CarSelectModelCell.h"
#include "valuation/CarSelectSerialAndTrimCell.h"

namespace app {

using platform::Color;
using platform::Rect;

namespace {
const Color kDark = Color::rgb(38, 43, 47);
// Space above the serial and trim text; fittedHeight counts it again below.
constexpr double kTextTop = 15;
}  // namespace

CarSelectModelCell::CarSelectModelCell()
    : platform::TableViewCell(platform::TableViewCellStyle::Default, kCarSelectModelCellIdentifier) {
  carModelImageView = platform::makeView<platform::ImageView>(Rect::make(20, 7, 50, 36));
  carModelNameLable = platform::makeView<platform::Label>(Rect::make(90, 0, 180, 50));
  carModelNameLable->setFont(platform::Font::system(16));
  contentView()->addSubview(carModelImageView);
  contentView()->addSubview(carModelNameLable);
  // The left inset of 90 lines the separator up with the name label, which starts at x = 90.
  setSeparatorInset({0, 90, 0, 12});
  auto background = platform::makeView<platform::View>(Rect::make(0, 0, 0, 0));
  background->setBackgroundColor(palette::selectedRowGrey());
  setSelectedBackgroundView(background);
}

void CarSelectModelCell::fillCarModelCellWithCarModelMessage(const KDMCarValuationCarModel& model, bool isSelect) {
  setImageViewFromCachesWithImageUrl(carModelImageView, model.brandImg, platform::Image::named("carModelLogo"));
  // A missing name sets an empty text, so a reused row does not keep the name of its previous
  // model.
  carModelNameLable->setText(model.modelname.value_or(""));
  setTextIsSelect(isSelect);
}

// Changes the colour only, so a row can be marked or unmarked without being filled again.
void CarSelectModelCell::setTextIsSelect(bool isSelect) { carModelNameLable->setTextColor(isSelect ? palette::orange() : kDark); }

CarSelectSerialAndTrimCell::CarSelectSerialAndTrimCell()
    : platform::TableViewCell(platform::TableViewCellStyle::Default, kCarSelectSerialAndTrimCellIdentifier) {
  // Leaves 20 on the left and 27 on the right: on a 320 wide screen the text gets 273. The width
  // is fixed when the cell is made.
  const double width = platform::screenBounds().width() - 47;
  carSeialNameLable = platform::makeView<platform::Label>(Rect::make(20, kTextTop, width, 20));
  carSeialNameLable->setFont(platform::Font::system(15));
  carSeialNameLable->setNumberOfLines(0);
  carSeialNameLable->setPreferredMaxLayoutWidth(width);
  contentView()->addSubview(carSeialNameLable);
  setSeparatorInset({0, 12, 0, 12});
  auto background = platform::makeView<platform::View>(Rect::make(0, 0, 0, 0));
  background->setBackgroundColor(palette::selectedRowGrey());
  setSelectedBackgroundView(background);
}

void CarSelectSerialAndTrimCell::fillCarSerialAndTrimCellWithCarMessage(const std::string& message, bool isSelect) {
  carSeialNameLable->setText(message);
  const double width = carSeialNameLable->preferredMaxLayoutWidth();
  const auto fits = carSeialNameLable->sizeThatFits({width, 0});
  // The label starts 20 high, so each new text needs its frame set to the wrapped height, or
  // longer names would not fit.
  carSeialNameLable->setFrame(Rect::make(20, kTextTop, width, fits.height));
  setTextIsHighlighted(isSelect);
}

void CarSelectSerialAndTrimCell::setTextIsHighlighted(bool highlighted) {
  carSeialNameLable->setTextColor(highlighted ? palette::orange() : kDark);
}

// Measures the label's current text, so the cell must be filled first. Text 18 high gives 18 + 30
// = 48, raised to the minimum of 50; text 54 high gives 84.
double CarSelectSerialAndTrimCell::fittedHeight() const {
  const auto fits = carSeialNameLable->sizeThatFits({carSeialNameLable->preferredMaxLayoutWidth(), 0});
  return std::max(50.0, fits.height + 2 * kTextTop);
}

}  // namespace app
