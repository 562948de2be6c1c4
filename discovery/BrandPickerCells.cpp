// The rows and views of the brand picker and its series panel.
#include "core/util/Palette.h"
#include "discovery/BrandTableViewCell.h"
#include "discovery/SeriesTableViewCell.h"
#include "discovery/SeriseTopTableViewCell.h"
#include "discovery/TopBrandTableViewCell.h"
#include "discovery/TopBrandView.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/WeakBind.h"
#include "platform/ui/Window.h"
#include "ui/ImageViewCache.h"
#include "ui/SharedViews.h"

namespace app {

namespace {

using platform::Color;
using platform::Rect;

const Color kGrey = palette::plainText();
constexpr char kPlaceholder[] = "carModelLogo";

std::shared_ptr<platform::Label> rowLabel(Rect frame, double size, Color colour) {
  auto label = platform::makeView<platform::Label>(frame);
  label->setFont(platform::Font::system(size));
  label->setTextColor(colour);
  label->setBackgroundColor(Color::clear());
  return label;
}

std::shared_ptr<platform::ImageView> logoView(Rect frame) {
  auto logo = platform::makeView<platform::ImageView>(frame);
  logo->setContentMode(platform::ContentMode::ScaleAspectFit);
  // Touches pass through the logo to the row or button beneath it.
  logo->setUserInteractionEnabled(false);
  return logo;
}

void showLogo(const std::shared_ptr<platform::ImageView>& view, const std::optional<std::string>& url) {
  setImageViewFromCachesWithImageUrl(view, url, platform::Image::named(kPlaceholder));
}

double screenWidth() { return platform::screenBounds().size.width; }

}  // namespace

// ---- BrandTableViewCell ----

BrandTableViewCell::BrandTableViewCell()
    : TableViewCell(platform::TableViewCellStyle::Default, kReuseIdentifier),
      carBrandIcon_(logoView(Rect{15, 10, 35, 35})),
      carBrandNameLabel_(rowLabel(Rect{62, 0, screenWidth() - 100, 55}, 15, kGrey)) {
  // The logo's 10 + 35 + 10 fills the row height of 55 that the brand table returns, and the name
  // starts 12 to the right of the logo's edge at 50. A change of row height has to be made in both
  // places.
  contentView()->addSubview(carBrandIcon_);
  contentView()->addSubview(carBrandNameLabel_);
}

void BrandTableViewCell::setbrandIconLogoImage(const std::optional<std::string>& url) { showLogo(carBrandIcon_, url); }

void BrandTableViewCell::setCarBrandNameLabelText(const std::string& name) { carBrandNameLabel_->setText(name); }

void BrandTableViewCell::carBrandNameLabelTextColor(bool highlighted) {
  carBrandNameLabel_->setTextColor(highlighted ? palette::orange() : kGrey);
}

// ---- SeriseTopTableViewCell ----

SeriseTopTableViewCell::SeriseTopTableViewCell()
    : TableViewCell(platform::TableViewCellStyle::Default, kReuseIdentifier),
      brandImageView_(logoView(Rect{15, 12, 46, 46})),
      brandNameLabel_(rowLabel(Rect{73, 0, screenWidth() * 0.75 - 85, 70}, 17, Color::rgb(38, 43, 47))) {
  // The widths use 0.75 of the screen because the panel covers three quarters of it. The name
  // starts at 73 and is 85 narrower than the panel, which leaves 12 free at the right edge.
  contentView()->addSubview(brandImageView_);
  contentView()->addSubview(brandNameLabel_);
}

void SeriseTopTableViewCell::brandImageName(const std::optional<std::string>& url) { showLogo(brandImageView_, url); }

void SeriseTopTableViewCell::brandName(const std::string& name) { brandNameLabel_->setText(name); }

// ---- SeriesTableViewCell ----

SeriesTableViewCell::SeriesTableViewCell()
    : TableViewCell(platform::TableViewCellStyle::Default, kReuseIdentifier),
      seriesNameLabel_(rowLabel(Rect{12, 0, screenWidth() * 0.75 - 100, 55}, 15, kGrey)),
      seriesCarCountLabel_(rowLabel(Rect{screenWidth() * 0.75 - 85, 0, 70, 55}, 13, Color::rgb(175, 175, 175))) {
  // On a screen 400 wide the panel is 300 wide: the name runs from 12 to 212 and the count from
  // 215 to 285, so a long name cannot run under the count.
  seriesCarCountLabel_->setTextAlignment(platform::TextAlignment::Right);
  contentView()->addSubview(seriesNameLabel_);
  contentView()->addSubview(seriesCarCountLabel_);
}

void SeriesTableViewCell::seriesName(const std::string& name) { seriesNameLabel_->setText(name); }

void SeriesTableViewCell::seriesCarCount(const std::string& count) {
  // A count that is not above zero clears the label, which also removes the text of a reused
  // cell's earlier row. A count of "12" shows as "共12辆".
  seriesCarCountLabel_->setText(platform::integerValue(count) > 0 ? "共" + count + "辆" : "");
}

// Both colours are set explicitly, so a reused cell can be put back to the plain one.
void SeriesTableViewCell::cellIsSelected(bool selected) { seriesNameLabel_->setTextColor(selected ? palette::orange() : kGrey); }

// ---- TopBrandView ----

TopBrandView::TopBrandView(Rect frame, std::optional<std::string> image, std::string name, std::function<void()> clicked)
    : View(frame), image_(std::move(image)), name_(std::move(name)), clicked_(std::move(clicked)) {
  addViews();
}

void TopBrandView::addViews() {
  const double width = bounds().width();
  button_ = platform::Button::make();
  button_->setFrame(bounds());
  button_->setBackgroundColor(Color::clear());
  // The insets keep a 4-wide border of the image unstretched, so its edges keep their shape at any
  // button size.
  const auto pressed = platform::Image::named("brandPressed").resizableImage({4, 4, 4, 4});
  button_->setBackgroundImage(pressed, platform::ControlState::Highlighted);
  button_->setBackgroundImage(pressed, platform::ControlState::Selected);
  // Bound through the button's place in this view: nothing owns the view while it is being made,
  // so it cannot be bound to weakly yet.
  button_->addTarget(this, platform::ControlEventTouchUpInside, [](platform::Control& button) {
    auto self = std::dynamic_pointer_cast<TopBrandView>(button.superview());
    if (self && self->clicked_) self->clicked_();
  });
  // The button must stay a direct child of this view, because its tap handler finds the view
  // through superview(). Inside another container the cast would give null and taps would be
  // ignored.
  addSubview(button_);
  // For a view 100 wide the logo sits at x = 25 and covers 12 to 62 vertically, and the name
  // follows from 69 to 86.
  logo_ = logoView(Rect{(width - 50) / 2, 12, 50, 50});
  showLogo(logo_, image_);
  // The logo and name are children of the button, so they are drawn over its pressed background.
  button_->addSubview(logo_);
  nameLabel_ = rowLabel(Rect{3, logo_->frame().maxY() + 7, width - 6, 17}, 13, kGrey);
  nameLabel_->setText(name_);
  nameLabel_->setTextAlignment(platform::TextAlignment::Center);
  // As with the logo, a touch on the name has to reach the button.
  nameLabel_->setUserInteractionEnabled(false);
  button_->addSubview(nameLabel_);
}

// ---- TopBrandTableViewCell ----

TopBrandTableViewCell::TopBrandTableViewCell() : TableViewCell(platform::TableViewCellStyle::Default, kReuseIdentifier) {}

// Rounds up to whole lines: with four brands per line, 5 brands give (5 + 3) / 4 = 2 lines, 4 give
// 1 and none give a height of 0.
double TopBrandTableViewCell::heightForCount(std::size_t count) {
  return static_cast<double>((count + kPerLine - 1) / kPerLine) * kLineHeight;
}

void TopBrandTableViewCell::updateTopBrandCell() {
  // The cell is reused, so the grid is rebuilt from nothing. The old views must leave the content
  // view before the vectors drop them, otherwise they would stay visible under the new ones.
  for (auto& view : brandViews_) view->removeFromSuperview();
  for (auto& view : lineViews_) view->removeFromSuperview();
  brandViews_.clear();
  lineViews_.clear();
  const double width = screenWidth();
  const double quarter = width / kPerLine;
  for (std::size_t i = 0; i < brandArr_.size(); ++i) {
    const auto& brand = *brandArr_[i];
    const double x = static_cast<double>(i % kPerLine) * quarter;
    const double y = static_cast<double>(i / kPerLine) * kLineHeight;
    // A separator is drawn at the top of each line except the first, when that line's first brand
    // is reached.
    if (i % kPerLine == 0 && i > 0) {
      auto line = std::make_shared<LineImageView>(Rect{0, y + 0.5, width, 0.5}, "line-H");
      contentView()->addSubview(line);
      lineViews_.push_back(line);
    }
    // The cell owns these views, so a strong reference back to it would form a cycle. Weak binding
    // works here because the method runs on a cell that is already owned, unlike a call from a
    // constructor.
    auto view = std::make_shared<TopBrandView>(Rect{x, y, quarter, kLineHeight}, brand.image, brand.brandName.value_or(""),
                                               platform::weakBind(this, [i](TopBrandTableViewCell& self) {
                                                 // The handler is looked up at the moment of the tap,
                                                 // so replacing it does not require rebuilding the
                                                 // grid.
                                                 if (self.topBrandClick_) self.topBrandClick_(i);
                                               }));
    contentView()->addSubview(view);
    brandViews_.push_back(view);
  }
  // This is the same rounding as in heightForCount; the two must agree, or the row would cut off
  // the grid or leave a gap.
  lines_ = (brandArr_.size() + kPerLine - 1) / kPerLine;
}

}  // namespace app
