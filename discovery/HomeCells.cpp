/*
 * Builds and lays out the home page's banner row, its feature buttons and the panel that holds
 * eight of them. A button handles its own touches and passes a tap to its click handler. The panel
 * creates its buttons once from a fixed table and places them again whenever its frame is set or a
 * layout pass runs. The car count and the badge are subviews of their buttons, so they shrink with
 * them when pressed.
 */
#include <cmath>
#include <cstdio>

#include "core/util/Palette.h"
#include "discovery/HomeBannerCell.h"
#include "discovery/HomeButtonContainer.h"
#include "discovery/HomeButtonsCell.h"
#include "platform/foundation/Json.h"

namespace app {

namespace {

const platform::Color kDarkText = platform::Color::rgb(51, 51, 51);

std::string carCountText(double value) {
  // The text fits with room to spare: four characters of three bytes and at most twenty for a
  // 64-bit number make 32 bytes and the terminator.
  char text[64];
  std::snprintf(text, sizeof text, HomeButtonsCell::kCarCountFormat, static_cast<long>(platform::saturatingInteger(value)));
  return text;
}

struct ButtonLook {
  const char* title;
  const char* image;
};

// In the order of the cell's containers.
constexpr ButtonLook kButtons[8] = {
    {"选车", "home_icon_choose_car"},   {"我的关注", "home_icon_attention"}, {"猜你喜欢", "home_icon_guess_like"},
    {"拍卖场次", "home_icon_auction"},  {"车辆估价", "home_icon_evaluate"},  {"违章查询", "home_icon_illegal"},
    {"排放标准", "home_icon_emission"}, {"售后服务", "home_icon_service"},
};

}  // namespace

// ---- HomeButtonContainer ----

HomeButtonContainer::HomeButtonContainer(platform::Rect frame, const std::string& title, const std::string& imageName)
    : platform::Control(frame),
      iconView_(platform::makeView<platform::ImageView>()),
      titleLabel_(platform::makeView<platform::Label>()) {
  setBackgroundColor(platform::Color::white());
  iconView_->setImage(platform::Image::named(imageName));
  iconView_->setContentMode(platform::ContentMode::Center);
  titleLabel_->setText(title);
  titleLabel_->setFont(platform::Font::system(14));
  titleLabel_->setTextColor(kDarkText);
  titleLabel_->setTextAlignment(platform::TextAlignment::Center);
  // Touches on the picture or the title travel up to the container.
  iconView_->setUserInteractionEnabled(true);
  titleLabel_->setUserInteractionEnabled(true);
  addSubview(iconView_);
  addSubview(titleLabel_);
  const double width = frame.size.width;
  // With the 80 by 120 frame the panel starts from, the icon is min(44, 48) = 44 points, placed at
  // x 18 and y 26.4, and the title follows at 78.4.
  const double icon = std::min(44.0, frame.size.height * 0.4);
  iconView_->setFrame({(width - icon) / 2, frame.size.height * 0.22, icon, icon});
  titleLabel_->setFrame({0, frame.size.height * 0.22 + icon + 8, width, 20});
}

void HomeButtonContainer::touchesBegan(const platform::Touch&) {
  platform::View::animate(kPressSeconds, [this] { setTransform(platform::AffineTransform::scale(kPressedScale, kPressedScale)); });
}

// Movement changes nothing, and touchesEnded does not look at the position, so a finger that
// slides before lifting still clicks unless the touch is cancelled.
void HomeButtonContainer::touchesMoved(const platform::Touch&) {}

void HomeButtonContainer::touchesEnded(const platform::Touch&) {
  // The pressed scale is set outright first, so the spring back starts from 95 % even after a tap
  // shorter than the press animation.
  setTransform(platform::AffineTransform::scale(kPressedScale, kPressedScale));
  platform::View::animate(kReleaseSeconds, [this] { setTransform(platform::AffineTransform::identity()); });
  // The click is the tap's: what it opens takes the window's touches from this tap on, so a second
  // tap at once (the banner beside it) opens nothing beneath it. The spring back plays meanwhile.
  auto keep = weak_from_this().lock();
  // The strong reference just taken holds the button until the handler returns, even if the
  // handler drops the row that owns it.
  if (clickHandler_) clickHandler_();
}

void HomeButtonContainer::touchesCancelled(const platform::Touch&) {
  platform::View::animate(kPressSeconds, [this] { setTransform(platform::AffineTransform::identity()); });
}

// ---- HomeBannerCell ----

HomeBannerCell::HomeBannerCell() : scrollView_(platform::makeView<platform::PagedCarousel>()) {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  contentView()->addSubview(scrollView_);
}

// scrollView() hands out shared ownership, so the carousel can outlive the row and is paused here
// explicitly.
HomeBannerCell::~HomeBannerCell() { scrollView_->pauseAnimation(); }

void HomeBannerCell::layoutSubviews() {
  platform::TableViewCell::layoutSubviews();
  scrollView_->setFrame(contentView()->bounds());
}

// ---- HomeButtonsCell ----

const char* HomeButtonsCell::layoutNameForScreenHeight(double screenHeight) {
  // The heights are matched exactly; any other value falls through to the general layout.
  if (screenHeight == 667) return "HomeButtonsCellFor6";
  if (screenHeight == 736) return "HomeButtonsCellFor6p";
  return "HomeButtonsCell";
}

HomeButtonsCell::HomeButtonsCell(const char* layoutName)
    : layoutName_(layoutName),
      carCountLabel_(platform::makeView<platform::CountingLabel>()),
      recommendBadgeImageView_(platform::makeView<platform::ImageView>()) {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  // The hairlines between the buttons are this grey showing through.
  contentView()->setBackgroundColor(platform::Color::rgb(230, 230, 230));
  // The index ties three things together: the title and picture in kButtons, the accessor such as
  // couponContainer(), and the place in the grid. Reordering one means reordering the others. The
  // frame given here is provisional until layoutButtons runs.
  for (int i = 0; i < 8; ++i) {
    containers_[i] = platform::makeView<HomeButtonContainer>(platform::Rect{0, 0, 80, 120}, kButtons[i].title, kButtons[i].image);
    contentView()->addSubview(containers_[i]);
  }
  carCountLabel_->setFont(platform::Font::system(11));
  carCountLabel_->setTextColor(palette::orange());
  carCountLabel_->setTextAlignment(platform::TextAlignment::Center);
  // The label formats its numbers through this function, so plain and counted values read alike.
  carCountLabel_->setFormatBlock(carCountText);
  carCountLabel_->setHidden(true);
  // The label lies on top of the car-list button; with its own interaction off, a tap on the count
  // reaches that button.
  carCountLabel_->setUserInteractionEnabled(false);
  selectCarContainer()->addSubview(carCountLabel_);
  recommendBadgeImageView_->setImage(platform::Image::named("home_badge_new"));
  recommendBadgeImageView_->setBackgroundColor(platform::Color::rgb(255, 68, 68));
  recommendBadgeImageView_->layer().setCornerRadius(4);
  couponContainer()->addSubview(recommendBadgeImageView_);
}

void HomeButtonsCell::layoutSubviews() {
  platform::TableViewCell::layoutSubviews();
  layoutButtons();
}

// The buttons take their places as soon as the row is sized, before the next layout pass.
void HomeButtonsCell::setFrame(platform::Rect frame) {
  platform::TableViewCell::setFrame(frame);
  layoutButtons();
}

void HomeButtonsCell::layoutButtons() {
  platform::Rect area = bounds();
  area.origin = {0, 0};
  contentView()->setFrame(area);
  const double width = area.size.width / 4;
  const double height = area.size.height / 2;
  for (int i = 0; i < 8; ++i) {
    auto& container = containers_[i];
    // A frame set under a scale would be taken as the scaled size, so a button pressed during
    // layout would come out too large. The transform is set aside and put back afterwards.
    const platform::AffineTransform transform = container->transform();
    container->setTransform(platform::AffineTransform::identity());
    // Four columns by two lines, with slivers left open for the background. At a panel width of
    // 400 the first button spans 0 to 99.5, the second 100.5 to 200 and the third 200.5 to 300.
    container->setFrame({(i % 4) * width + 0.5 * (i % 4 != 0), (i / 4) * height + 0.5 * (i / 4), width - 0.5, height - 0.5});
    // The icon stops growing at 44 points, reached at a button height of about 126; at 100 it is
    // 35.
    const double icon = std::min(44.0, height * 0.35);
    container->iconView()->setFrame({(width - icon) / 2, height * 0.18, icon, icon});
    container->titleLabel()->setFrame({0, height * 0.18 + icon + 8, width, 20});
    container->setTransform(transform);
  }
  // Repeats the icon's top and size from the loop, so the two must change together. The title ends
  // 28 points below the icon, and the count starts 2 points under that.
  carCountLabel_->setFrame({0, height * 0.18 + std::min(44.0, height * 0.35) + 30, width, 16});
  // An 8-point square with corner radius 4 shows as a dot. It starts 16 points right of the centre
  // and 4 above the icon, so it overlaps the top right corner of a 44-point icon.
  recommendBadgeImageView_->setFrame({width / 2 + 16, height * 0.18 - 4, 8, 8});
}

void HomeButtonsCell::setCarCount(int64_t count, bool animated) {
  if (count <= 0) {
    // The label keeps its last text while hidden; the next positive count replaces it.
    carCountLabel_->setHidden(true);
    return;
  }
  carCountLabel_->setHidden(false);
  if (animated) {
    carCountLabel_->countFrom(0, static_cast<double>(count));
  } else {
    carCountLabel_->setValue(static_cast<double>(count));
  }
}

void HomeButtonsCell::setRecommendBadgeHidden(bool hidden) { recommendBadgeImageView_->setHidden(hidden); }

}  // namespace app
