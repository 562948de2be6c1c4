// The car page's photo strips: the version 2 row of tiles and the version 3 paging strip with its
// groups, badges and damage markers.
#include <cmath>
#include <cstdio>

#include "cardetail/CarPageLook.h"
#include "cardetail/CarPagePictures.h"
#include "cardetail/CarPhotoCell.h"
#include "cardetail/CarPhotoCellV3.h"
#include "cardetail/DamageImageModel.h"
#include "cardetail/DamagePointAndDetailView.h"
#include "cardetail/ImageCollectionViewCell.h"
#include "cardetail/ImageCollectionViewCellV3.h"
#include "cardetail/ImageCollectionViewCellV3WithGesture.h"
#include "platform/foundation/WeakBind.h"

namespace app {

namespace {

// Page width is the screen width, not the cell's own bounds. Offsets, item numbers and marker
// positions below are all worked out from it.
double pageWidth() { return carpage::screenWidth(); }
// Photos keep a 3:2 shape: a 375 wide screen gives a 250 high page.
double pageHeight() { return carpage::screenWidth() / 3 * 2; }

// Makes the "2/5" text for the caption bar. Two ints with the slash and terminator need at most 24
// characters, so 48 leaves room.
std::string counterText(long index, long count) {
  char text[48];
  std::snprintf(text, sizeof text, "%i/%d", static_cast<int>(index), static_cast<int>(count));
  return text;
}

// Negative counts are shown as 0. The configuration title needs this, because it passes the list
// size minus one and an empty list gives -1.
std::string countTitle(const char* name, long count) {
  return std::string(name) + "(" + std::to_string(count < 0 ? 0 : count) + ")";
}

// Common look for the badges as well as the tappable buttons. The badges then disable themselves
// and replace the background colour.
std::shared_ptr<platform::Button> stripButton(const std::string& title) {
  auto button = platform::Button::make();
  button->setTitle(title, platform::ControlState::Normal);
  button->setTitleColor(platform::Color::white(), platform::ControlState::Normal);
  button->titleLabel()->setFont(platform::Font::system(13));
  button->setBackgroundColor(platform::Color::black(0.5));
  button->layer().setCornerRadius(3);
  return button;
}

}  // namespace

// ---- the version 2 strip ----

ImageCollectionViewCell::ImageCollectionViewCell() {
  imageView_ = platform::makeView<platform::ImageView>();
  // Aspect fill lets a photo spill past its view on one axis, so the clipping on the next line is
  // what keeps it inside the tile.
  imageView_->setContentMode(platform::ContentMode::ScaleAspectFill);
  imageView_->setClipsToBounds(true);
  contentView()->addSubview(imageView_);
}

void ImageCollectionViewCell::layoutSubviews() {
  CollectionViewCell::layoutSubviews();
  imageView_->setFrame(bounds());
}

// An empty url is a normal input here: the strip passes one for each placeholder tile.
void ImageCollectionViewCell::setImageViewWithImageUrl(const std::string& url) {
  CarPagePictures::setImage(imageView_, url, platform::Image::named("CarListImgDefault"));
}

CarPhotoCell::CarPhotoCell() {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  setBackgroundColor(platform::Color::white());
  auto layout = std::make_shared<platform::CollectionViewFlowLayout>();
  layout->setScrollDirection(platform::CollectionViewScrollDirection::Horizontal);
  // The tile height and the vertical insets add up to the strip height set below: 107 + 10 + 10 =
  // 127. Change them together.
  layout->setItemSize({150, 107});
  layout->setMinimumLineSpacing(5);
  layout->setMinimumInteritemSpacing(5);
  layout->setSectionInset({10, 10, 10, 10});
  imageCollectionView_ = std::make_shared<platform::CollectionView>(platform::Rect{0, 0, pageWidth(), 127}, layout);
  imageCollectionView_->setBackgroundColor(platform::Color::white());
  imageCollectionView_->setShowsHorizontalScrollIndicator(false);
  imageCollectionView_->registerClass<ImageCollectionViewCell>(ImageCollectionViewCell::kReuseIdentifier);
  contentView()->addSubview(imageCollectionView_);
}

// Connects the strip to its collection view on first use. This can't happen in the constructor,
// where no shared_ptr owns the object yet and shared_from_this would throw. The flag makes later
// calls from layout or reload do nothing.
void CarPhotoCell::attach() {
  if (attached_) return;
  attached_ = true;
  auto self = shared_from_this();
  // The aliasing constructor gives a pointer to the data source base that shares ownership with
  // the cell itself, so no second control block is made.
  imageCollectionView_->setDataSource(std::shared_ptr<platform::CollectionViewDataSource>(self, this));
  imageCollectionView_->setDelegate(std::shared_ptr<platform::CollectionViewDelegate>(self, this));
}

void CarPhotoCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  attach();
  imageCollectionView_->setFrame({0, 0, bounds().size.width, bounds().size.height});
}

// A reload can come before the first layout, so it attaches first; otherwise the collection view
// would have no data source to ask.
void CarPhotoCell::reloadCollectionView() {
  attach();
  imageCollectionView_->reloadData();
}

// With no photos the strip reports four tiles, so the row shows placeholders instead of a blank
// band.
int CarPhotoCell::numberOfItemsInSection(platform::CollectionView&, int) {
  return imageArray_.empty() ? 4 : static_cast<int>(imageArray_.size());
}

std::shared_ptr<platform::CollectionViewCell> CarPhotoCell::cellForItemAtIndexPath(platform::CollectionView& view,
                                                                                   platform::IndexPath path) {
  auto tile = std::dynamic_pointer_cast<ImageCollectionViewCell>(
      view.dequeueReusableCellWithReuseIdentifier(ImageCollectionViewCell::kReuseIdentifier, path));
  if (!tile) return nullptr;
  const auto item = static_cast<std::size_t>(path.item());
  // For the four placeholder tiles the list is empty and item 0 already fails the size test, so
  // they get an empty url instead of an out of range read.
  tile->setImageViewWithImageUrl(item < imageArray_.size() ? imageArray_[item] : std::string());
  return tile;
}

void CarPhotoCell::didSelectItemAtIndexPath(platform::CollectionView& view, platform::IndexPath path) {
  view.deselectItemAtIndexPath(path, false);
  // The block gets the plain item number. While the photo list is empty, placeholder tiles still
  // report 0 to 3, so a receiver must check the number against its own list.
  if (tapImageBlock_) tapImageBlock_(path.item());
}

// ---- one damage marker ----

DamagePointAndDetailView::DamagePointAndDetailView()
    : View(platform::Rect{0, 0, kWidth, kHeight}) {
  // The small dot and the coloured circle share the centre (160, 16): 158 + 2 and 14 + 2 here, 152
  // + 8 and 8 + 8 below. The pulse and the page's marker placement depend on that point.
  blackPointImageView_ = platform::makeView<platform::ImageView>(platform::Rect{158, 14, 4, 4});
  blackPointImageView_->setBackgroundColor(platform::Color::black(0.6));
  blackPointImageView_->layer().setCornerRadius(2);
  damagePointImageView_ = platform::makeView<platform::ImageView>(platform::Rect{152, 8, 16, 16});
  damagePointImageView_->layer().setCornerRadius(8);
  rightBg_ = platform::makeView<platform::ImageView>(platform::Rect{166, 3, 15, 26});
  leftBg_ = platform::makeView<platform::ImageView>(platform::Rect{138, 3, 15, 26});
  rightLabel_ = carpage::makeLabel(12, platform::Color::white());
  leftLabel_ = carpage::makeLabel(12, platform::Color::white());
  for (auto& bg : {rightBg_, leftBg_}) {
    bg->setBackgroundColor(platform::Color::black(0.55));
    bg->layer().setCornerRadius(13);
  }
  rightBg_->addSubview(rightLabel_);
  leftBg_->addSubview(leftLabel_);
  // Order sets the stacking: the text pills go in first, then the pulsing dot, and the coloured
  // circle last, so the dot swells out from beneath the circle.
  for (auto view : std::initializer_list<std::shared_ptr<platform::View>>{leftBg_, rightBg_, blackPointImageView_,
                                                                         damagePointImageView_}) {
    addSubview(view);
  }
}

// Starts the pulse. The page that builds the markers in code calls this itself.
void DamagePointAndDetailView::awakeFromNib() { beginAnimation(); }

// Dresses the marker for one damage point: an important colour gives the red circle, anything else
// the yellow one. The text goes into one of two pills, sized to fit, and the other pill is hidden.
// It can be called again on a reused marker, since both pills' hidden flags are set each time.
void DamagePointAndDetailView::setCircleImageWithColor(const std::string& colour, const std::string& text,
                                                       const std::string& direction) {
  const bool important = DamageImageModel::isImportantColour(colour);
  damagePointImageView_->setImage(platform::Image::named(important ? "bg_red_damage_circle" : "bg_yellow_damage_circle"));
  damagePointImageView_->setBackgroundColor(important ? platform::Color::rgb(249, 0, 0, 0.8)
                                                      : platform::Color::rgb(255, 196, 0, 0.8));
  // A throwaway label, made with the same arguments as the two real ones, measures the text so
  // that the pill can be sized before the text is laid out.
  auto measure = carpage::makeLabel(12, platform::Color::white());
  measure->setText(text);
  const double w = measure->sizeThatFits({0, 26}).width;
  // "L" puts the text to the right of the point; any other value, including an empty one, puts it
  // to the left.
  const bool right = direction == "L";
  rightBg_->setHidden(!right);
  rightLabel_->setHidden(!right);
  leftBg_->setHidden(right);
  leftLabel_->setHidden(right);
  if (right) {
    rightLabel_->setText(text);
    const platform::Rect frame = rightBg_->frame();
    // The right pill keeps its x and grows rightwards. A text 40 wide gives a pill of 55, with the
    // label inset 10 at the start and 5 left at the end.
    rightBg_->setFrame({frame.x(), frame.y(), w + 15, 26});
    rightBg_->setImage(platform::Image::named("bg_damage_detail_label").resizableImage({0, 40, 0, 30}));
    rightLabel_->setFrame({10, 0, w, 26});
  } else {
    leftLabel_->setText(text);
    const platform::Rect frame = leftBg_->frame();
    // The left pill grows leftwards. Its start moves back by w while its width gains w, so w
    // cancels out and the pill's right edge lies 9 past the dot's x for short and long texts
    // alike.
    leftBg_->setFrame({blackPointImageView_->frame().x() - w - 6, frame.y(), w + 15, 26});
    leftBg_->setImage(platform::Image::named("bg_damage_detail_label_right").resizableImage({0, 30, 0, 40}));
    leftLabel_->setFrame({5, 0, w, 26});
  }
  layoutIfNeeded();
}

// Runs an endless pulse: the dot grows and fades for one second, is reset, and the completion
// starts the next round. The flag keeps a second call from starting a competing loop on the same
// dot.
void DamagePointAndDetailView::beginAnimation() {
  if (pulsing_) return;
  pulsing_ = true;
  auto loop = std::make_shared<std::function<void()>>();
  *loop = platform::weakBind(this, [loop = std::weak_ptr<std::function<void()>>(loop)](DamagePointAndDetailView& view) {
    auto dot = view.blackPointImageView_;
    platform::View::animate(
        1.0,
        [dot] {
          // Grows from 4 to 32 around the same centre: 144 + 16 = 160 and 0 + 16 = 16.
          dot->setFrame({144, 0, 32, 32});
          dot->setAlpha(0);
        },
        platform::weakBind(&view, [loop](DamagePointAndDetailView& marker, bool) {
          // The function refers to itself through a weak pointer, since a strong one would form a
          // cycle that never frees. Once the owner has let go of the loop, the lock fails and the
          // pulse ends.
          auto again = loop.lock();
          if (!again) return;
          // Back to the small opaque dot before the next round; without this reset there would be
          // no change left to animate.
          marker.blackPointImageView_->setFrame({158, 14, 4, 4});
          marker.blackPointImageView_->setAlpha(1);
          (*again)();
        }));
  });
  // The member is the lasting owner of the loop. With just the local pointer, the function would
  // be gone when the first completion ran and the dot would pulse once.
  pulseLoop_ = loop;
  (*loop)();
}

// ---- pages of the version 3 strip ----

ImageCollectionViewCellV3::ImageCollectionViewCellV3() {
  imageView_ = platform::makeView<platform::ImageView>();
  imageView_->setContentMode(platform::ContentMode::ScaleAspectFill);
  imageView_->setClipsToBounds(true);
  contentView()->addSubview(imageView_);
  // The markers are made once per page and reused for each photo the page later shows. They start
  // hidden, and the stacked frames here only hold until a photo supplies real positions.
  for (std::size_t i = 0; i < kMarkerCount; ++i) {
    auto marker = std::make_shared<DamagePointAndDetailView>();
    marker->setFrame({0, 10.0 + 50.0 * static_cast<double>(i), DamagePointAndDetailView::kWidth,
                      DamagePointAndDetailView::kHeight});
    marker->setHidden(true);
    contentView()->addSubview(marker);
    // Built in code, so the wake-up call that starts the pulse is made by hand.
    marker->awakeFromNib();
    damagePointArray_.push_back(marker);
  }
  // Remembers which markers have a point on the current photo, so that showing the texts again
  // doesn't bring up unused markers.
  placed_.assign(kMarkerCount, false);
}

void ImageCollectionViewCellV3::layoutSubviews() {
  CollectionViewCell::layoutSubviews();
  imageView_->setFrame(bounds());
}

void ImageCollectionViewCellV3::setImageViewWithImageUrl(const std::string& url) {
  CarPagePictures::setImage(imageView_, url, platform::Image::named("Bg_V3_UrlPic"));
}

// Fits the marker pool to one photo's points. Marker i is shown when there is a colour at i and
// pointAt yields a position; the others are hidden. Points past kMarkerCount are not drawn. Four
// empty lists hide all markers, which is how a recycled page is cleared.
void ImageCollectionViewCellV3::setCircleImageWithColorArray(const std::vector<std::string>& colours,
                                                             const std::vector<std::string>& texts,
                                                             const std::vector<std::string>& directions,
                                                             const std::vector<std::vector<std::string>>& positions) {
  colorArray_ = colours;
  DamageImageModel points;
  points.pointColorArray = colours;
  points.pointDetailArray = texts;
  points.pointDirectionArray = directions;
  points.pointPositionArray = positions;
  for (std::size_t i = 0; i < kMarkerCount; ++i) {
    auto& marker = damagePointArray_[i];
    const auto position = i < colours.size() ? points.pointAt(i) : std::nullopt;
    placed_[i] = position.has_value();
    marker->setHidden(!placed_[i]);
    if (!position) continue;
    // Positions are scaled by the page size, then moved back by the marker's own centre, with 4
    // added in x. On a 375 by 250 page, 0.5 and 0.5 give an origin of 31.5, 109, so the circle's
    // centre lands at 191.5, 125.
    marker->setFrame({position->x * pageWidth() - 160 + 4, position->y * pageHeight() - 16,
                      DamagePointAndDetailView::kWidth, DamagePointAndDetailView::kHeight});
    marker->setCircleImageWithColor(colours[i], points.pointDetailAt(i), points.pointDirectionAt(i));
  }
}

// The state is named after what the button offers: "close" means the texts are on show and can be
// closed. Any other value, such as "open" or "hidden", hides the markers. Call it after the points
// are set, since that call shows placed markers regardless of state.
void ImageCollectionViewCellV3::showDamagePoint(const std::string& state) {
  const bool show = state == "close";
  for (std::size_t i = 0; i < kMarkerCount; ++i) damagePointArray_[i]->setHidden(!(show && placed_[i]));
}

ImageCollectionViewCellV3WithGesture::ImageCollectionViewCellV3WithGesture() {
  imageView_ = platform::makeView<platform::ImageView>();
  imageView_->setContentMode(platform::ContentMode::ScaleAspectFill);
  imageView_->setClipsToBounds(true);
  // The recogniser sits on the image view, so that view has to accept touches for the swipe to
  // arrive.
  imageView_->setUserInteractionEnabled(true);
  contentView()->addSubview(imageView_);
  auto swipe = std::make_shared<platform::SwipeGestureRecognizer>();
  swipe->setDirection(platform::SwipeDown);
  swipe->addTarget(this, [this](platform::GestureRecognizer& g) {
    // Acts on the ended state alone, so one swipe triggers one call.
    if (g.state() == platform::GestureState::Ended) swipeDown();
  });
  imageView_->addGestureRecognizer(swipe);
  swipe_ = swipe;
}

void ImageCollectionViewCellV3WithGesture::layoutSubviews() {
  CollectionViewCell::layoutSubviews();
  imageView_->setFrame(bounds());
  // The recogniser asks this item, once it is shared, whether to recognise with the others.
  if (!swipe_->delegate()) {
    // Done at layout and not in the constructor, where shared_from_this would throw. The check
    // above skips it while a delegate is in place.
    swipe_->setDelegate(std::shared_ptr<platform::GestureRecognizerDelegate>(shared_from_this(), this));
  }
}

void ImageCollectionViewCellV3WithGesture::setImageViewWithImageUrl(const std::string& url) {
  CarPagePictures::setImage(imageView_, url, platform::Image::named("Bg_V3_UrlPic"));
}

void ImageCollectionViewCellV3WithGesture::swipeDown() {
  if (swipeToDown_) swipeToDown_();
}
void ImageCollectionViewCellV3WithGesture::swipeLeft() {
  if (swipeToLeft_) swipeToLeft_();
}
void ImageCollectionViewCellV3WithGesture::swipeRight() {
  if (swipeToRight_) swipeToRight_();
}

// ---- the version 3 strip ----

double CarPhotoCellV3::cellHeight() { return pageHeight(); }

CarPhotoCellV3::CarPhotoCellV3() {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  setBackgroundColor(platform::Color::black());
  auto layout = std::make_shared<platform::CollectionViewFlowLayout>();
  layout->setScrollDirection(platform::CollectionViewScrollDirection::Horizontal);
  // Pages are exactly one page wide with no spacing, so item n starts at n times the page width.
  // The offsets set in this class and getCurrentImageItem both depend on this.
  layout->setItemSize({pageWidth(), pageHeight()});
  layout->setMinimumLineSpacing(0);
  layout->setMinimumInteritemSpacing(0);
  imageCollectionView_ =
      std::make_shared<platform::CollectionView>(platform::Rect{0, 0, pageWidth(), pageHeight()}, layout);
  imageCollectionView_->setPagingEnabled(true);
  imageCollectionView_->setShowsHorizontalScrollIndicator(false);
  // Two page types are needed: this one carries damage markers, while the next takes a downward
  // swipe and is used for the main photo.
  imageCollectionView_->registerClass<ImageCollectionViewCellV3>(ImageCollectionViewCellV3::kReuseIdentifier);
  imageCollectionView_->registerClass<ImageCollectionViewCellV3WithGesture>(
      ImageCollectionViewCellV3WithGesture::kReuseIdentifier);
  contentView()->addSubview(imageCollectionView_);

  levelView_ = stripButton("");
  // The level and water badges are buttons used as labels; disabling them keeps them from reacting
  // to taps.
  levelView_->setEnabled(false);
  levelView_->setBackgroundColor(platform::Color::rgb(61, 186, 18));
  waterView_ = stripButton("泡水车");
  waterView_->setEnabled(false);
  waterView_->setBackgroundColor(platform::Color::rgb(30, 120, 220));
  leftProcedureButton_ = stripButton("手续(0)");
  upConfigButton_ = stripButton("配置(0)");
  rightConditionButton_ = stripButton("车况(0)");
  backToHomeButton_ = stripButton("返回首图");
  closeAllWordButton_ = stripButton("关文字");
  leftProcedureButton_->addTarget(this, platform::ControlEventTouchUpInside,
                                  [this](platform::Control&) { leftProcedureButtonClicked(); });
  upConfigButton_->addTarget(this, platform::ControlEventTouchUpInside,
                             [this](platform::Control&) { upConfigButtonClicked(); });
  rightConditionButton_->addTarget(this, platform::ControlEventTouchUpInside,
                                   [this](platform::Control&) { rightConditionButtonClicked(); });
  backToHomeButton_->addTarget(this, platform::ControlEventTouchUpInside,
                               [this](platform::Control&) { backToHomeButtonClicked(); });
  closeAllWordButton_->addTarget(this, platform::ControlEventTouchUpInside,
                                 [this](platform::Control&) { closeAllWordButtonClicked(); });
  bottumView_ = platform::makeView<platform::View>();
  bottumView_->setBackgroundColor(platform::Color::black(0.5));
  bottumDetailLabel_ = carpage::makeLabel(13, platform::Color::white());
  bottumNumLabel_ = carpage::makeLabel(13, platform::Color::white());
  bottumNumLabel_->setTextAlignment(platform::TextAlignment::Right);
  bottumView_->addSubview(bottumDetailLabel_);
  bottumView_->addSubview(bottumNumLabel_);
  // Added after the collection view, so the badges, buttons and caption bar lie above the photos.
  for (auto view : std::initializer_list<std::shared_ptr<platform::View>>{
           levelView_, waterView_, leftProcedureButton_, upConfigButton_, rightConditionButton_, backToHomeButton_,
           closeAllWordButton_, bottumView_}) {
    contentView()->addSubview(view);
  }
  awakeFromNib();
}

void CarPhotoCellV3::awakeFromNib() {
  // The image is set for the disabled state because that is the state this badge is kept in.
  levelView_->setBackgroundImage(platform::Image::named("bg_green_level").resizableImage(
                                     {2, 2, 2, 2}, platform::ImageResizingMode::Stretch),
                                 platform::ControlState::Disabled);
  // The strip starts in its home look: the three group buttons showing, the back button and
  // caption bar hidden.
  showOrHiddenButtonIfIsHomeImage(true);
}

// Same one-time hookup as in the version 2 strip, put off until a shared_ptr owns the cell.
void CarPhotoCellV3::attach() {
  if (attached_) return;
  attached_ = true;
  auto self = shared_from_this();
  imageCollectionView_->setDataSource(std::shared_ptr<platform::CollectionViewDataSource>(self, this));
  imageCollectionView_->setDelegate(std::shared_ptr<platform::CollectionViewDelegate>(self, this));
}

void CarPhotoCellV3::layoutSubviews() {
  TableViewCell::layoutSubviews();
  attach();
  const double w = pageWidth();
  const double h = pageHeight();
  imageCollectionView_->setFrame({0, 0, w, h});
  // The level badge and the back button use the same top left corner, and the caption bar overlaps
  // the group buttons at the bottom. They are kept apart by visibility: one set belongs to the
  // main photo, the other to the remaining photos.
  levelView_->setFrame({12, 12, 48, 24});
  waterView_->setFrame({66, 12, 56, 24});
  leftProcedureButton_->setFrame({12, h - 40, 72, 28});
  upConfigButton_->setFrame({w / 2 - 36, h - 40, 72, 28});
  rightConditionButton_->setFrame({w - 84, h - 40, 72, 28});
  backToHomeButton_->setFrame({12, 12, 72, 26});
  closeAllWordButton_->setFrame({w - 72, 12, 60, 26});
  bottumView_->setFrame({0, h - 30, w, 30});
  bottumDetailLabel_->setFrame({12, 6, w - 90, 18});
  bottumNumLabel_->setFrame({w - 72, 6, 60, 18});
}

// Type 0 is the combined list of procedure photos, main photo and condition photos; type 2 is the
// configuration list. The field is set before the callback, so a receiver reading it back sees the
// new type. Nothing is reloaded here, so a caller that switches lists must do that itself.
void CarPhotoCellV3::setCollectionType(unsigned long type) {
  collectionType_ = type;
  if (changeCollectionType_) changeCollectionType_(type);
}

void CarPhotoCellV3::setIsNeedPutMainPicCenter(bool flag) {
  isNeedPutMainPicCenter_ = flag;
  if (changeIsNeedPutMainPicCenter_) changeIsNeedPutMainPicCenter_(flag);
}

// An item without a stored flag counts as "hidden", which hides both its markers and the text
// button.
std::string CarPhotoCellV3::flagAt(long item) const {
  if (item < 0 || static_cast<std::size_t>(item) >= closeWordFlagArray_.size()) return "hidden";
  return closeWordFlagArray_[static_cast<std::size_t>(item)];
}

// Looks up an item in the list now on show. Returns null for an item out of range, so callers must
// test the result.
std::shared_ptr<DamageImageModel> CarPhotoCellV3::combinedAt(long item) const {
  const Models& list = collectionType_ == 2 ? configPicArray_ : procedureAndConditionArray_;
  if (item < 0 || static_cast<std::size_t>(item) >= list.size()) return nullptr;
  return list[static_cast<std::size_t>(item)];
}

long CarPhotoCellV3::getCurrentImageItem() const {
  return static_cast<long>(std::floor(imageCollectionView_->contentOffset().x / pageWidth()));
}

// Items outside the loaded range are ignored, so callers may pass a computed number without
// checking it first.
void CarPhotoCellV3::scrollToItem(long item, bool animated) {
  if (item < 0 || item >= imageCollectionView_->numberOfItemsInSection(0)) return;
  imageCollectionView_->scrollToItemAtIndexPath(platform::IndexPath::forItem(static_cast<int>(item), 0),
                                                platform::CollectionViewScrollPosition::CenteredHorizontally,
                                                animated);
}

void CarPhotoCellV3::reloadCollectionView() {
  attach();
  imageCollectionView_->reloadData();
  // Moves to the main photo, which follows the procedure photos: with 3 of them on 375 wide pages
  // the offset is 1125. It comes after the reload so that the offset applies to the new list.
  if (collectionType_ == 0 && isNeedPutMainPicCenter_) {
    imageCollectionView_->setContentOffset({static_cast<double>(procedureCount()) * pageWidth(), 0});
  }
  // The request to centre is used up by one reload, so later reloads don't pull the user back to
  // the main photo. The setter also passes the cleared flag to its callback.
  setIsNeedPutMainPicCenter(false);
}

int CarPhotoCellV3::numberOfItemsInSection(platform::CollectionView&, int) {
  if (collectionType_ == 0) return static_cast<int>(procedureAndConditionArray_.size());
  if (collectionType_ == 2) return static_cast<int>(configPicArray_.size());
  // Any other type shows an empty strip.
  return 0;
}

std::shared_ptr<platform::CollectionViewCell> CarPhotoCellV3::cellForItemAtIndexPath(platform::CollectionView& view,
                                                                                     platform::IndexPath path) {
  const long item = path.item();
  auto model = combinedAt(item);
  const std::string url = model ? model->imageUrl : std::string();
  // The item just after the procedure photos is the main photo. It gets the page with the swipe,
  // and a swipe down opens the configuration list just as its button does.
  if (collectionType_ == 0 && item == procedureCount()) {
    auto page = std::dynamic_pointer_cast<ImageCollectionViewCellV3WithGesture>(
        view.dequeueReusableCellWithReuseIdentifier(ImageCollectionViewCellV3WithGesture::kReuseIdentifier, path));
    if (!page) return nullptr;
    page->setImageViewWithImageUrl(url);
    page->setSwipeToDown(platform::weakBind(this, [](CarPhotoCellV3& strip) { strip.upConfigButtonClicked(); }));
    showOrHiddenButtonIfIsHomeImage(true);
    return page;
  }
  auto page = std::dynamic_pointer_cast<ImageCollectionViewCellV3>(
      view.dequeueReusableCellWithReuseIdentifier(ImageCollectionViewCellV3::kReuseIdentifier, path));
  if (!page) return nullptr;
  page->setImageViewWithImageUrl(url);
  if (collectionType_ == 0 && item < procedureCount()) {
    // Pages are recycled, so markers left from an earlier photo have to be cleared here.
    page->setCircleImageWithColorArray({}, {}, {}, {});  // procedure photos carry no markers
  } else if (model) {
    page->setCircleImageWithColorArray(model->pointColorArray, model->pointDetailArray, model->pointDirectionArray,
                                       model->pointPositionArray);
    // Setting the points has just shown them, so the item's stored flag is applied afterwards.
    // Configuration photos have no such flag and keep their markers visible.
    if (collectionType_ == 0) page->showDamagePoint(flagAt(item));
  } else {
    page->setCircleImageWithColorArray({}, {}, {}, {});
  }
  return page;
}

void CarPhotoCellV3::didSelectItemAtIndexPath(platform::CollectionView& view, platform::IndexPath path) {
  view.deselectItemAtIndexPath(path, false);
  if (tapImageBlock_) tapImageBlock_(path.item(), collectionType_);
}

// Brings the caption, counter, buttons and badges in line with the page now on show. It goes by
// the current offset and not by the page that left.
void CarPhotoCellV3::didEndDisplayingCell(platform::CollectionView&, platform::CollectionViewCell&,
                                          platform::IndexPath) {
  const long e = getCurrentImageItem();
  const long p = procedureCount();
  auto captionOf = [](const Models& list, long index) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size() || !list[static_cast<std::size_t>(index)]) {
      return std::string();
    }
    return list[static_cast<std::size_t>(index)]->imageDetail;
  };
  if (collectionType_ == 0) {
    if (e == p) {
      showOrHiddenButtonIfIsHomeImage(true);
    } else if (e < p) {
      showOrHiddenButtonIfIsHomeImage(false);
      // Procedure photos run outwards from the main photo, so their order is reversed in the
      // strip. With 3 of them, item 2 shows caption 0 and "1/3", while item 0 shows caption 2 and
      // "3/3".
      bottumDetailLabel_->setText(captionOf(procedurePicArray_, p - 1 - e));
      bottumNumLabel_->setText(counterText(p - e, p));
    } else {
      showOrHiddenButtonIfIsHomeImage(false);
      // Condition photos start right after the main photo: with 3 procedure photos, item 5 has
      // caption index 1 and counts as number 2.
      bottumDetailLabel_->setText(captionOf(conditionPicArray_, e - p - 1));
      bottumNumLabel_->setText(counterText(e - p, conditionCount()));
    }
    updateDamagePointAndCloseButtonTitle(flagAt(e));
  } else if (collectionType_ == 2 && e >= 1) {
    showOrHiddenButtonIfIsHomeImage(false);
    bottumDetailLabel_->setText(captionOf(configPicArray_, e));
    // Item 0 of the configuration list is the main photo and isn't counted: item 2 of a list of 6
    // reads "2/5". The caption index needs no shift, as the list includes that photo.
    bottumNumLabel_->setText(counterText(e, configCount() - 1));
  }
  updateCarLevelAndWater();
}

void CarPhotoCellV3::scrollViewDidEndDecelerating(platform::ScrollView& view) {
  if (collectionType_ != 2 || view.contentOffset().x != 0) return;
  // Swiped back onto the main photo at the head of the configuration list: home again.
  setCollectionType(0);
  showOrHiddenButtonIfIsHomeImage(true);
  // The combined list must be loaded before the offset is set, since the same offset means another
  // photo in the configuration list.
  imageCollectionView_->reloadData();
  imageCollectionView_->setContentOffset({static_cast<double>(procedureCount()) * pageWidth(), 0});
}

void CarPhotoCellV3::leftProcedureButtonClicked() {
  if (procedureCount() == 0) return;  // no procedure photo to go to
  setCollectionType(0);
  // The badges are hidden directly. The scroll has not begun, so updateCarLevelAndWater would
  // still find the main photo and show them.
  levelView_->setHidden(true);
  waterView_->setHidden(true);
  // The item just before the main photo is the first procedure photo, as that group runs
  // leftwards.
  scrollToItem(procedureCount() - 1, true);
  showOrHiddenButtonIfIsHomeImage(false);
}

void CarPhotoCellV3::rightConditionButtonClicked() {
  if (conditionCount() == 0) return;  // no condition photo to go to
  setCollectionType(0);
  levelView_->setHidden(true);
  waterView_->setHidden(true);
  scrollToItem(procedureCount() + 1, true);
  showOrHiddenButtonIfIsHomeImage(false);
}

void CarPhotoCellV3::upConfigButtonClicked() {
  if (configCount() <= 1) return;  // no configuration photo beside the main one
  setCollectionType(2);
  imageCollectionView_->reloadData();
  // Starts one page in, past the main photo at the head of this list, so the user lands on the
  // first configuration photo. Swiping back to offset 0 returns home.
  imageCollectionView_->setContentOffset({pageWidth(), 0});
  showOrHiddenButtonIfIsHomeImage(false);
  updateCarLevelAndWater();
}

void CarPhotoCellV3::backToHomeButtonClicked() {
  // Read before the type is reset, because it decides between reloading the other list and simply
  // scrolling within the one already loaded.
  const bool fromConfig = collectionType_ == 2;
  setCollectionType(0);
  if (fromConfig) {
    imageCollectionView_->reloadData();
    imageCollectionView_->setContentOffset({static_cast<double>(procedureCount()) * pageWidth(), 0});
  } else {
    scrollToItem(procedureCount(), true);
  }
  showOrHiddenButtonIfIsHomeImage(true);
  updateCarLevelAndWater();
}

void CarPhotoCellV3::closeAllWordButtonClicked() {
  if (collectionType_ != 0) return;
  const long item = getCurrentImageItem();
  // The lookup gives null when the current page is the main photo, whose class differs, or has no
  // visible cell. The markers are then left alone, but the block is still told.
  auto page = std::dynamic_pointer_cast<ImageCollectionViewCellV3>(
      imageCollectionView_->cellForItemAtIndexPath(platform::IndexPath::forItem(static_cast<int>(item), 0)));
  // The title tells what a tap should do: "看文字" shows the markers, the other title hides them. The
  // title itself is changed in updateDamagePointAndCloseButtonTitle.
  if (page) page->showDamagePoint(closeAllWordButton_->currentTitle() == "看文字" ? "close" : "open");
  if (closeWordBlock_) closeWordBlock_(item, collectionType_);
}

// Switches between two exclusive sets of controls. The badges and the text button are not part of
// it and have their own update methods.
void CarPhotoCellV3::showOrHiddenButtonIfIsHomeImage(bool home) {
  backToHomeButton_->setHidden(home);
  bottumView_->setHidden(home);
  upConfigButton_->setHidden(!home);
  leftProcedureButton_->setHidden(!home);
  rightConditionButton_->setHidden(!home);
}

void CarPhotoCellV3::updateFunctionButtonTitle() {
  leftProcedureButton_->setTitle(countTitle("手续", procedureCount()), platform::ControlState::Normal);
  rightConditionButton_->setTitle(countTitle("车况", conditionCount()), platform::ControlState::Normal);
  // One is taken off for the main photo at the head of the configuration list; an empty list gives
  // -1, which countTitle shows as 0.
  upConfigButton_->setTitle(countTitle("配置", configCount() - 1), platform::ControlState::Normal);
}

// The badges belong to the main photo of the combined list, and the water badge also needs
// isWater_. Away from that photo both are hidden and the title is left as it was.
void CarPhotoCellV3::updateCarLevelAndWater() {
  const bool home = collectionType_ == 0 && getCurrentImageItem() == procedureCount();
  levelView_->setHidden(!home);
  waterView_->setHidden(!(home && isWater_));
  if (!home) return;
  levelView_->setTitle(carLevel_, platform::ControlState::Normal);
  // The badge is disabled, so its title is set for that state too.
  levelView_->setTitle(carLevel_, platform::ControlState::Disabled);
}

// The configuration list has no text button whatever the state. Elsewhere "close" offers to close
// the texts, and any state but "hidden" offers to show them.
void CarPhotoCellV3::updateDamagePointAndCloseButtonTitle(const std::string& state) {
  const bool hidden = collectionType_ == 2 || state == "hidden";
  closeAllWordButton_->setHidden(hidden);
  if (hidden) return;
  const char* title = state == "close" ? "关文字" : "看文字";
  closeAllWordButton_->setTitle(title, platform::ControlState::Normal);
  closeAllWordButton_->setTitle(title, platform::ControlState::Highlighted);
}

// Jumps without animation to a photo numbered from 0 within the group now on show. With 3
// procedure photos, index 1 means item 5 among the condition photos, item 1 among the procedure
// photos and item 2 in the configuration list. The last branch also applies while the main photo
// is showing.
void CarPhotoCellV3::scrollToImageAtIndex(long index) {
  if (collectionType_ == 2) {
    scrollToItem(index + 1, false);
  } else if (getCurrentImageItem() > procedureCount()) {
    scrollToItem(procedureCount() + 1 + index, false);
  } else {
    scrollToItem(procedureCount() - 1 - index, false);
  }
}

}  // namespace app
