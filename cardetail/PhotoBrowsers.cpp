// The photo browsers: the paging layout, the page cell, the zoomable photo, the two browser pages
// and the one-time picture guide.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "cardetail/CarPageLook.h"
#include "cardetail/CarPagePictures.h"
#include "cardetail/KDMDamagePointImageBrowserViewController.h"
#include "cardetail/KDMImageBrowserCell.h"
#include "cardetail/KDMImageBrowserLayout.h"
#include "cardetail/KDMImageBrowserViewController.h"
#include "cardetail/KDMZoomableImageScrollView.h"
#include "cardetail/ShowPicGuideViewController.h"
#include "core/util/AppContext.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/ImageDecoder.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace app {

namespace {

// The browsers' translucent black (single precision, as drawn).
platform::Color browserBlack() { return platform::Color::black(static_cast<double>(0.7f)); }

// Text size 15 and white are repeated in textHeight, which measures text for these labels; change
// both together or the measured heights no longer match what is drawn.
std::shared_ptr<platform::Label> bandLabel(platform::Rect frame, platform::TextAlignment alignment, int lines) {
  auto label = carpage::makeLabel(15, platform::Color::white(), lines);
  label->setFrame(frame);
  label->setBackgroundColor(platform::Color::clear());
  label->setTextAlignment(alignment);
  return label;
}

// Hands back the coloured box and, through `titleLabel`, the label inside it, so that a caller can
// change the wording later. The box is 20 high, which is where the 35 (15 + 20) in the tagged
// title layout and the minimum of 20 for a damage row come from.
std::shared_ptr<platform::View> tag(platform::Color colour, const std::string& title,
                                    std::shared_ptr<platform::Label>& titleLabel) {
  auto view = platform::makeView<platform::View>(platform::Rect{15, 15, 68, 20});
  view->layer().setCornerRadius(2);
  view->setBackgroundColor(colour);
  titleLabel = bandLabel({0, 0, 68, 20}, platform::TextAlignment::Center, 1);
  titleLabel->setText(title);
  view->addSubview(titleLabel);
  return view;
}

// The page under the middle of the view, within the pages.
long pageUnderMiddle(const platform::ScrollView& view, long pages) {
  // The origin of a scroll view's bounds is its scroll offset, so the middle moves with the
  // finger. With pages 400 wide, offset 150 puts the middle at 350, page 0; offset 250 puts it at
  // 450, page 1. The clamp covers the bounce past either end.
  const platform::Rect b = view.bounds();
  if (b.width() <= 0 || pages <= 0) return 0;
  const long page = static_cast<long>(std::floor(b.midX() / b.width()));
  return std::clamp(page, 0L, pages - 1);
}

// Brings a requested page into range: with 3 pages, 7 becomes 2 and -1 becomes 0. An empty list
// also gives 0, so callers still compare the index with the list size before they read from it.
long clampPage(long index, std::size_t pages) {
  if (pages == 0) return 0;
  if (index < 0) return 0;
  return std::min(index, static_cast<long>(pages) - 1);
}

// Measures on a spare label with the width of the real one, so the label on screen keeps its text
// and frame until the caller has worked out the new layout.
double textHeight(const platform::Label& label, const std::string& text) {
  auto measure = carpage::makeLabel(15, platform::Color::white(), 0);
  measure->setText(text);
  return measure->sizeThatFits({label.frame().width(), 0}).height;
}

// Shared set-up of the two browsers' page list.
std::shared_ptr<platform::CollectionView> makePages(platform::View& page, std::shared_ptr<KDMImageBrowserLayout>& layout) {
  // Each item is as large as the page itself. Paging moves by the width of the view, so a
  // different item size would let the list come to rest between two photos.
  const platform::Size size = page.bounds().size;
  layout = std::make_shared<KDMImageBrowserLayout>(size);
  auto pages = std::make_shared<platform::CollectionView>(platform::Rect{0, 0, size.width, size.height}, layout);
  pages->setPagingEnabled(true);
  pages->setShowsHorizontalScrollIndicator(false);
  pages->setShowsVerticalScrollIndicator(false);
  pages->setBackgroundColor(browserBlack());
  pages->setAlpha(1);
  // The cell class has to be registered before the list first asks for a cell, because the data
  // source methods dequeue by this identifier.
  pages->registerClass<KDMImageBrowserCell>(KDMImageBrowserCell::kReuseIdentifier);
  page.addSubview(pages);
  return pages;
}

// Dismisses the stack a browser was presented in (the browser itself when it stands alone).
void dismissBrowser(platform::ViewController& browser) {
  // Climbs to the outermost container, since that is the controller that was presented, not the
  // browser inside it. The shared pointer keeps each step of the climb alive.
  auto root = browser.shared_from_this();
  while (auto parent = root->parentViewController()) root = parent;
  auto presenter = root->presentingViewController();
  if (presenter) {
    presenter->dismissViewControllerAnimated(true);
  } else {
    browser.dismissViewControllerAnimated(true);
  }
}

// The bytes of a picture file a server named, when it is one the app may show: a regular file
// inside the app's own data folder (after every link and ".." is resolved), of at most `maxBytes`.
// Anything else (a device, a folder, another app's file, a file too large) gives none.
std::optional<std::string> readOwnPictureFile(const std::filesystem::path& dataFolder, const std::string& path,
                                              std::size_t maxBytes) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // canonical resolves links and ".." and fails for a path that does not exist, so a missing
  // folder or file ends here with no bytes. Both paths must be resolved the same way before they
  // are compared.
  const fs::path home = fs::canonical(dataFolder, ec);
  if (ec) return std::nullopt;
  const fs::path file = fs::canonical(path, ec);
  if (ec) return std::nullopt;
  const fs::path inside = file.lexically_relative(home);
  // Compares whole path components, not text prefixes. With home /data/app, /data/app/img/a.png
  // gives "img/a.png" and passes; /data/app2/a.png gives "../app2/a.png" and is refused; the
  // folder itself gives "." and is refused too.
  if (inside.empty() || *inside.begin() == ".." || *inside.begin() == ".") return std::nullopt;
  // The kind of file is checked before it is opened, because opening a pipe or a device could
  // block or read without end. A failed size query leaves `ec` set and is refused as well.
  if (!fs::is_regular_file(file, ec) || fs::file_size(file, ec) > maxBytes || ec) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  // One byte more than allowed is asked for, so a file that grew after the size check shows
  // itself: with a limit of 10, reading 11 bytes means too large. A shorter file just ends the
  // read early, which sets the stream's fail and end bits but not `bad`.
  std::string bytes(maxBytes + 1, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (in.bad() || static_cast<std::size_t>(in.gcount()) > maxBytes) return std::nullopt;  // grew meanwhile
  // Cuts the buffer to what was really read. An empty file gives an empty string, which counts as
  // found and goes on to the decoder.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

}  // namespace

// ---- layout ----

KDMImageBrowserLayout::KDMImageBrowserLayout(platform::Size itemSize) {
  // No insets and no gaps, so page n starts exactly at n times the item width. The browsers work
  // out their scroll offsets from that.
  setItemSize(itemSize);
  setSectionInset({});
  setMinimumInteritemSpacing(0);
  setMinimumLineSpacing(0);
  setScrollDirection(platform::CollectionViewScrollDirection::Horizontal);
}

std::vector<platform::CollectionViewFlowLayout::Item> KDMImageBrowserLayout::layoutItems(const std::vector<int>& counts,
                                                                                         platform::Size boundsSize) {
  // Remembers the number of photos in the first section for collectionViewContentSize; the placing
  // itself is left to the base layout. The browsers have one section.
  items_ = counts.empty() ? 0 : counts[0];
  return CollectionViewFlowLayout::layoutItems(counts, boundsSize);
}

platform::Size KDMImageBrowserLayout::collectionViewContentSize() const {
  // Three photos on a 400 by 600 page make a content of 1200 by 600: one row, as high as the page,
  // with no vertical scrolling.
  return {items_ * itemSize().width, itemSize().height};
}

// ---- the zoomable photo ----

KDMZoomableImageScrollView::KDMZoomableImageScrollView(platform::Rect frame) : ScrollView(frame) {
  // Builds the views and recognizers only. The delegate has to wait for attach, because
  // shared_from_this cannot be used before a shared pointer owns the object.
  setBackgroundColor(platform::Color::clear());
  setShowsHorizontalScrollIndicator(false);
  setShowsVerticalScrollIndicator(false);
  imageView_ = platform::makeView<platform::ImageView>();
  imageView_->setContentMode(platform::ContentMode::ScaleAspectFit);
  imageView_->setBackgroundColor(platform::Color::clear());
  imageView_->setUserInteractionEnabled(true);
  addSubview(imageView_);
  progressView_ = std::make_shared<platform::ProgressView>();
  progressView_->setHidden(true);
  progressView_->setAlpha(0);
  progressView_->setUserInteractionEnabled(false);
  addSubview(progressView_);
  doubleTap_ = std::make_shared<platform::TapGestureRecognizer>();
  doubleTap_->setNumberOfTapsRequired(2);
  doubleTap_->addTarget(this, [this](platform::GestureRecognizer& g) {
    // The tap is read in the photo's own coordinates because the zoom rectangle built from it is
    // in the coordinates of the zoomed view. Acting on Ended alone gives one zoom for one double
    // tap.
    if (g.state() == platform::GestureState::Ended) doubleTapAt(g.locationInView(imageView_.get()));
  });
  imageView_->addGestureRecognizer(doubleTap_);
  singleTap_ = std::make_shared<platform::TapGestureRecognizer>();
  // A single tap closes the browser, so it has to wait until the double tap has failed; otherwise
  // the first touch of a double tap would close the page.
  singleTap_->requireGestureRecognizerToFail(doubleTap_);
  singleTap_->addTarget(this, [this](platform::GestureRecognizer& g) {
    if (g.state() == platform::GestureState::Ended) singleTap();
  });
  addGestureRecognizer(singleTap_);
}

// Runs from both layoutSubviews and configImageByURL, whichever comes first, and the flag makes
// later calls do nothing. The pointer shares this view's ownership but points at its delegate
// base.
void KDMZoomableImageScrollView::attach() {
  if (attached_) return;
  attached_ = true;
  setDelegate(std::shared_ptr<platform::ScrollViewDelegate>(shared_from_this(), this));
}

platform::Point KDMZoomableImageScrollView::pageCentre() const {
  return {bounds().size.width / 2, bounds().size.height / 2};
}

void KDMZoomableImageScrollView::layoutSubviews() {
  ScrollView::layoutSubviews();
  attach();
  const platform::Size size = frame().size;
  // A bar 2 high, halfway down, with 36 free on either side: on a 400 by 600 page it lies at x 36,
  // y 299 and is 328 wide.
  progressView_->setFrame({36, (size.height - 2) / 2, size.width - 72, 2});
}

// Tells the owner that the photo has its final frame, which is when damage circles can be put on
// it. It also runs when a local read or a download failed and another picture stays on the page.
void KDMZoomableImageScrollView::placed() {
  if (damagePointHandler_) damagePointHandler_();
}

// Picks one of three ways by the first four letters of the address. The local and the web way both
// show and fit a placeholder at once, then swap the picture in later and call placed; any other
// address returns early, without calling placed.
void KDMZoomableImageScrollView::configImageByURL(const std::string& address) {
  attach();
  // Drops the token of an earlier local read. Its result may still arrive, but it finds the token
  // gone and leaves the page alone.
  local_.reset();
  // Taken once and used for the placeholder and for the final picture, so the view must have its
  // page size before this call.
  const platform::Point centre = pageCentre();
  // Four letters are enough to take both "http" and "https". An address shorter than that gives an
  // empty scheme and shows nothing. Only the web test uses the lower-case copy; "file" has to
  // match as written.
  const std::string scheme = address.size() >= 4 ? address.substr(0, 4) : std::string();
  std::string lower = scheme;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (scheme == "file") {
    std::string path = address.substr(4);
    if (path.rfind("://", 0) == 0) path = path.substr(3);
    // Read and decoded off the main queue; the placeholder shows meanwhile, and stays when the
    // file is not one the app may read.
    const auto placeholder = platform::Image::named("imageBrowserPlaceHolder.png");
    imageView_->setImage(placeholder);
    fitImageViewFrameByImageSize(placeholder.size(), centre);
    const auto limits = CarPagePictures::sharedInstance().loader().limits();
    std::weak_ptr<KDMZoomableImageScrollView> weak =
        std::static_pointer_cast<KDMZoomableImageScrollView>(shared_from_this());
    // The number has no meaning; only the lifetime of the token counts. The page holds the one
    // strong reference, the jobs hold weak ones.
    local_ = std::make_shared<int>(0);
    std::weak_ptr<int> wanted = local_;
    // The path, the limits and the data folder are copied into the job, so the background work
    // does not touch the page's members.
    platform::globalQueue().async([weak, wanted, path, centre, limits, home = platform::environment().dataDirectory()] {
      std::optional<platform::Image> picture;
      const auto bytes = readOwnPictureFile(home, path, limits.maxDownloadBytes);
      if (bytes) picture = platform::ImageDecoder::decode(*bytes, nullptr, limits.maxPixels, limits.decodeSide);
      // Views are changed on the main queue, so the result travels back there. `found` goes along
      // separately to tell a file that was refused from one that was read but is no picture.
      platform::mainQueue().async([weak, wanted, found = bytes.has_value(), picture = std::move(picture), centre] {
        auto page = weak.lock();
        if (!page || !wanted.lock()) return;  // gone, or given another address since
        if (found) {
          // Bytes that could not be decoded show the error picture. The frame is fitted again
          // because the new picture rarely has the placeholder's size.
          const auto shown = picture ? *picture : platform::Image::named("error_x");
          page->imageView_->setImage(shown);
          page->fitImageViewFrameByImageSize(shown.size(), centre);
        }
        page->placed();
      });
    });
    return;
  }
  if (lower != "http") return;  // another scheme: the page stays empty
  const auto placeholder = platform::Image::named("imageBrowserPlaceHolder.png");
  imageView_->setImage(placeholder);
  fitImageViewFrameByImageSize(placeholder.size(), centre);
  progressView_->setHidden(false);
  progressView_->setAlpha(1);
  progressView_->setProgress(0);
  auto self = std::static_pointer_cast<KDMZoomableImageScrollView>(shared_from_this());
  std::weak_ptr<KDMZoomableImageScrollView> weak = self;
  // Progress holds the page weakly, so a late fraction for a page that is gone is ignored.
  download_ = CarPagePictures::sharedInstance().loader().load(
      address,
      [weak](double fraction) {
        if (auto page = weak.lock()) page->progressView_->setProgress(fraction);
      },
      // The download keeps the page alive until its picture is placed.
      [self, centre](const platform::ImageLoader::Result& result) {
        self->progressView_->setAlpha(0);
        self->progressView_->setHidden(true);
        // A failed download leaves the placeholder in place. The fit below therefore reads the
        // size from the picture actually shown, not from the result.
        if (result.image) self->imageView_->setImage(result.image);
        const auto& shown = self->imageView_->image();
        self->fitImageViewFrameByImageSize(shown ? shown->size() : platform::Size{}, centre);
        self->placed();
      });
}

// Scales a photo down to fit the page, never up, and sets the zoom limit so that it can grow to
// 1.618 times its natural size. On a 400 by 600 page, an 800 by 300 photo is shown at 400 by 150
// with a limit of 2 × 1.618 = 3.236, which makes it 1294.4 wide, or 800 × 1.618.
void KDMZoomableImageScrollView::fitImageViewFrameByImageSize(platform::Size imageSize, platform::Point centerPoint) {
  const double k = static_cast<double>(kMaxZoomFactor);
  // An earlier zoom is undone first, without animation, since the frame and content size set below
  // are meant for scale 1.
  if (zoomScale() != 1) zoomBackWithCenterPoint(centerPoint, false);
  setMinimumZoomScale(1);
  setMaximumZoomScale(k);
  const double a = imageSize.width, b = imageSize.height;
  const double w = bounds().size.width, h = bounds().size.height;
  double photoW = a, photoH = b, maxZoom = k;
  // Larger than the page both ways: try the width first. 1600 by 1200 on 400 by 600 gives r = 4
  // and a height of 300, which fits.
  if (a > w && b > h) {
    const double r = a / w;
    if (b / r <= h) {
      photoW = w;
      photoH = b / r;
      maxZoom = r * k;
    } else {
      // Fitting the width left it too high, so the height decides. 800 by 2400 on 400 by 600 would
      // be 1200 high at full width; with r2 = 4 it becomes 200 by 600.
      const double r2 = b / h;
      photoW = a / r2;
      photoH = h;
      maxZoom = r2 * k;
    }
  } else if (a > w) {
    photoW = w;
    photoH = b * w / a;
    maxZoom = a / w * k;
  } else if (b > h) {
    const double r2 = b / h;
    photoW = a / r2;
    photoH = h;
    maxZoom = r2 * k;
  }
  // Zooming leaves a scale on the view; it is cleared before the frame is set, so that the frame
  // is given in unscaled page coordinates.
  imageView_->setTransform(platform::AffineTransform{});
  imageView_->setFrame({centerPoint.x - photoW / 2, centerPoint.y - photoH / 2, photoW, photoH});
  setContentSize({photoW, photoH});
  setMaximumZoomScale(maxZoom);
  setMinimumZoomScale(1);
}

// The part of the photo that fills the page at `scale`. On a 400 by 600 page, scale 2 around (100,
// 100) gives a 200 by 300 rectangle at (0, -50). The scale must not be zero.
platform::Rect KDMZoomableImageScrollView::zoomRectForScale(double scale, platform::Point center) const {
  const platform::Size size{frame().size.width / scale, frame().size.height / scale};
  return {center.x - size.width / 2, center.y - size.height / 2, size.width, size.height};
}

void KDMZoomableImageScrollView::zoomBackWithCenterPoint(platform::Point center, bool animated) {
  zoomToRect(zoomRectForScale(1, center), animated);
}

// Keeps a photo smaller than the page in its middle while zooming. Content of 400 by 300 on a 400
// by 600 page is centred at (200, 150 + 150); once the content is larger than the page, the added
// part is 0 and it fills from the corner.
void KDMZoomableImageScrollView::scrollViewDidZoom(platform::ScrollView&) {
  const platform::Size content = contentSize();
  const platform::Size page = bounds().size;
  imageView_->setCenter({content.width / 2 + std::max(0.0, (page.width - content.width) / 2),
                         content.height / 2 + std::max(0.0, (page.height - content.height) / 2)});
}

void KDMZoomableImageScrollView::doubleTapAt(platform::Point point) {
  const double scale = zoomScale();
  const double max = maximumZoomScale();
  // Toggles between the two ends. With a maximum of 6.472 the border is about 5.82: a double tap
  // at scale 6 goes back to the minimum, one at scale 3 goes on to the maximum. The margin lets a
  // pinch that stopped just short count as fully enlarged.
  const bool nearMax = scale > static_cast<double>(0.9f) * max && scale <= max;
  zoomToRect(zoomRectForScale(nearMax ? minimumZoomScale() : max, point), true);
}

void KDMZoomableImageScrollView::singleTap() {
  // The photo does not know its browser's class; the browsers listen for this name and close
  // themselves.
  platform::NotificationCenter::defaultCenter().post(kSingleTapNotificationName);
}

// ---- the page cell ----

KDMImageBrowserCell::KDMImageBrowserCell() {
  setBackgroundColor(platform::Color::clear());
  setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
  makeZoomable();
}

// Puts a fresh photo view in the cell. A download still running for the old one finishes on that
// discarded view and cannot show its picture in the reused cell; zoom, damage circles and the
// damage handler go with it too.
void KDMImageBrowserCell::makeZoomable() {
  if (zoomable_) zoomable_->removeFromSuperview();
  zoomable_ = std::make_shared<KDMZoomableImageScrollView>(platform::Rect{{0, 0}, bounds().size});
  zoomable_->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
  contentView()->addSubview(zoomable_);
}

void KDMImageBrowserCell::layoutSubviews() {
  CollectionViewCell::layoutSubviews();
  // Keeps the photo view as large as the page when the cell's size changes; the photo itself is
  // not fitted again here.
  zoomable_->setFrame({{0, 0}, bounds().size});
}

void KDMImageBrowserCell::prepareForReuse() {
  CollectionViewCell::prepareForReuse();
  makeZoomable();
}

void KDMImageBrowserCell::configCellImageByURL(const std::string& address) {
  // The frame comes first, because configImageByURL reads the bounds to fit and centre the
  // placeholder and the picture.
  zoomable_->setFrame({{0, 0}, bounds().size});
  zoomable_->setImageBrowser(imageBrowser_);
  zoomable_->configImageByURL(address);
}

// ---- the photo browser ----

KDMImageBrowserViewController::KDMImageBrowserViewController(const std::vector<std::string>& imageURLs,
                                                             std::vector<std::string> imageTitles,
                                                             std::vector<std::string> imageTags)
    : titlesArray_(std::move(imageTitles)), imageTags_(std::move(imageTags)) {
  for (const auto& address : imageURLs) {
    if (platform::isParsableURL(address)) imagesURLArray_.push_back(address);
  }
  if (imagesURLArray_.empty()) imagesURLArray_.assign(titlesArray_.empty() ? 1 : titlesArray_.size(), "http://");
}

void KDMImageBrowserViewController::setPageIndex(long index) { currentPage_ = clampPage(index, imagesURLArray_.size()); }

void KDMImageBrowserViewController::viewDidLoad() {
  auto page = view();
  setAutomaticallyAdjustsScrollViewInsets(false);
  page->setBackgroundColor(browserBlack());
  collectionView_ = makePages(*page, browserLayout_);
  auto self = std::static_pointer_cast<KDMImageBrowserViewController>(shared_from_this());
  // Both pointers share ownership with the page but point at its data source and delegate bases.
  collectionView_->setDataSource(std::shared_ptr<platform::CollectionViewDataSource>(self, this));
  collectionView_->setDelegate(std::shared_ptr<platform::CollectionViewDelegate>(self, this));
  const platform::Rect screen = platform::screenBounds();
  // These frames are a start; updateTitleText sets the label's and the band's heights and
  // positions for each title. The label's line count of 0 lets long titles wrap.
  titleLabel_ = bandLabel({15, 10, screen.width() - 30, 90}, platform::TextAlignment::Left, 0);
  titleContainer_ = platform::makeView<platform::View>(platform::Rect{0, screen.height() - 90, screen.width(), 90});
  titleContainer_->setBackgroundColor(browserBlack());
  tagView_ = tag(platform::Color::clear(), "", tagTitleLabel_);
  tagView_->setHidden(true);
  titleContainer_->addSubview(titleLabel_);
  titleContainer_->addSubview(tagView_);
  page->addSubview(titleContainer_);
  std::weak_ptr<KDMImageBrowserViewController> weak = self;
  // Listens to the notification from whichever photo posts it. The weak reference keeps the
  // observer from holding a closed browser in memory.
  singleTap_ = platform::NotificationCenter::defaultCenter().addObserver(
      kSingleTapNotificationName, nullptr, [weak](const platform::Notification&) {
        if (auto browser = weak.lock()) browser->closeAction();
      });
}

void KDMImageBrowserViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true, animated);
  updateTitleText();
  collectionView_->reloadData();
  // Opens on the page chosen by setPageIndex, after the reload has renewed the pages: page 2 at a
  // width of 400 means offset 800.
  collectionView_->setContentOffset({static_cast<double>(currentPage_) * view()->bounds().width(), 0});
}

void KDMImageBrowserViewController::closeAction() { dismissBrowser(*this); }

void KDMImageBrowserViewController::scrollToCurrentIndexByCurrentSize(platform::Size size, bool animated) {
  // Uses the width the caller passes instead of the current bounds, so it can be called with a
  // size that the view does not have yet.
  collectionView_->setContentOffset({static_cast<double>(currentPage_) * size.width, 0}, animated);
}

// Lays out the title band for the current page from the measured text height, anchored to the
// bottom of the screen. It runs again on each scroll step, so it sets every value that an earlier
// page may have changed.
void KDMImageBrowserViewController::updateTitleText() {
  if (!titleLabel_ || currentPage_ < 0 || static_cast<std::size_t>(currentPage_) >= titlesArray_.size()) return;
  const std::string& title = titlesArray_[static_cast<std::size_t>(currentPage_)];
  titleLabel_->setText(title);
  const double h = textHeight(*titleLabel_, title);
  const double screenHeight = platform::screenBounds().height();
  const bool hasTag = static_cast<std::size_t>(currentPage_) < imageTags_.size();
  // The tag arrives as text. Text that is no number reads as 0, the same as no tag at all.
  const long value = hasTag ? std::strtol(imageTags_[static_cast<std::size_t>(currentPage_)].c_str(), nullptr, 10) : 0;
  platform::Rect band = titleContainer_->frame();
  platform::Rect label = titleLabel_->frame();
  if (value != 0) {
    struct Look {
      const char* text;
      platform::Color colour;
    };
    // Values count from 1, the array from 0: "2" takes the second entry, the red one.
    const Look looks[] = {{"一般损伤", platform::Color::rgb(255, 156, 0)},
                          {"重要损伤", platform::Color::rgb(249, 0, 0)},
                          {"轻微损伤", platform::Color::rgb(61, 186, 18)}};
    if (value >= 1 && value <= 3) {
      tagView_->setBackgroundColor(looks[value - 1].colour);
      tagTitleLabel_->setText(looks[value - 1].text);
      tagView_->setHidden(false);
    } else {
      tagView_->setHidden(true);
    }
    // With a tag the text starts at 35, right below it. A text height of 36 on a screen of 667
    // gives a band of 91 at y 576 and a label of 56, ending at the band's lower edge.
    band = {band.x(), screenHeight - (h + 55), band.width(), h + 55};
    label = {label.x(), 35, label.width(), h + 20};
  } else {
    // Without a tag the text has 10 above and 10 below: the same height of 36 gives a band of 56
    // at y 611.
    tagView_->setHidden(true);
    band = {band.x(), screenHeight - (h + 20), band.width(), h + 20};
    label = {label.x(), 10, label.width(), h};
  }
  titleContainer_->setFrame(band);
  titleLabel_->setFrame(label);
}

int KDMImageBrowserViewController::numberOfItemsInSection(platform::CollectionView&, int) {
  return static_cast<int>(imagesURLArray_.size());
}

std::shared_ptr<platform::CollectionViewCell> KDMImageBrowserViewController::cellForItemAtIndexPath(
    platform::CollectionView& view, platform::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<KDMImageBrowserCell>(
      view.dequeueReusableCellWithReuseIdentifier(KDMImageBrowserCell::kReuseIdentifier, path));
  if (!cell) return nullptr;
  const auto item = static_cast<std::size_t>(path.item());
  cell->setImageBrowser(viewIfLoaded());
  // Gives the cell its page size before the address is set, because the picture is fitted to the
  // size the cell has at that moment.
  cell->setFrame(browserLayout_ ? platform::Rect{{0, 0}, browserLayout_->itemSize()} : cell->frame());
  // An index past the end gets an empty address, which leaves the page without a picture.
  cell->configCellImageByURL(item < imagesURLArray_.size() ? imagesURLArray_[item] : std::string());
  return cell;
}

void KDMImageBrowserViewController::scrollViewDidScroll(platform::ScrollView& view) {
  // Follows the finger: the title changes as soon as the next photo crosses the middle, before the
  // page has settled.
  currentPage_ = pageUnderMiddle(view, static_cast<long>(imagesURLArray_.size()));
  updateTitleText();
}

void KDMImageBrowserViewController::scrollViewDidEndDecelerating(platform::ScrollView& view) {
  // The optional block hears of a page after the swipe has come to rest, unlike the title, which
  // follows each scroll step.
  if (didScrollToImageBlock_) {
    didScrollToImageBlock_(static_cast<long>(view.contentOffset().x / platform::screenBounds().width()));
  }
}

// ---- the damage-point browser ----

KDMDamagePointImageBrowserViewController::KDMDamagePointImageBrowserViewController(
    std::vector<std::shared_ptr<DamageImageModel>> imageModels)
    : imageModels_(std::move(imageModels)) {}

void KDMDamagePointImageBrowserViewController::setPageIndex(long index) {
  // Clamped against the list given to the constructor; viewWillAppear turns the result into the
  // title and the scroll offset.
  currentPage_ = clampPage(index, imageModels_.size());
}

void KDMDamagePointImageBrowserViewController::viewDidLoad() {
  auto page = view();
  setAutomaticallyAdjustsScrollViewInsets(false);
  page->setBackgroundColor(browserBlack());
  collectionView_ = makePages(*page, browserLayout_);
  auto self = std::static_pointer_cast<KDMDamagePointImageBrowserViewController>(shared_from_this());
  collectionView_->setDataSource(std::shared_ptr<platform::CollectionViewDataSource>(self, this));
  collectionView_->setDelegate(std::shared_ptr<platform::CollectionViewDelegate>(self, this));
  const platform::Rect screen = platform::screenBounds();
  const double w = screen.width();
  titleContainer_ = platform::makeView<platform::View>(platform::Rect{0, screen.height() - 140, w, 140});
  titleContainer_->setBackgroundColor(browserBlack());
  // The title and the page counter share one line and one frame; left and right alignment keep
  // them apart.
  titleLabel_ = bandLabel({15, 10, w - 30, 16}, platform::TextAlignment::Left, 1);
  pageLabel_ = bandLabel({15, 10, w - 30, 16}, platform::TextAlignment::Right, 1);
  importantTagView_ = tag(platform::Color::rgb(249, 0, 0), "重要损伤", importantTagTitleLabel_);
  // The details start at 94, right of the tag (15 + 68 plus a gap of 11), and the width of w - 109
  // leaves 15 free at the right edge.
  importantDetailsLabel_ = bandLabel({94, 15, w - 109, 90}, platform::TextAlignment::Left, 0);
  normalTagView_ = tag(platform::Color::rgb(255, 156, 0), "一般损伤", normalTagTitleLabel_);
  normalDetailsLabel_ = bandLabel({94, 15, w - 109, 90}, platform::TextAlignment::Left, 0);
  for (auto view : std::initializer_list<std::shared_ptr<platform::View>>{
           titleLabel_, pageLabel_, importantTagView_, importantDetailsLabel_, normalTagView_, normalDetailsLabel_}) {
    titleContainer_->addSubview(view);
  }
  page->addSubview(titleContainer_);
  std::weak_ptr<KDMDamagePointImageBrowserViewController> weak = self;
  singleTap_ = platform::NotificationCenter::defaultCenter().addObserver(
      kSingleTapNotificationName, nullptr, [weak](const platform::Notification&) {
        if (auto browser = weak.lock()) browser->closeAction();
      });
}

void KDMDamagePointImageBrowserViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true, animated);
  updateTitleText();
  collectionView_->reloadData();
  collectionView_->setContentOffset({static_cast<double>(currentPage_) * view()->bounds().width(), 0});
}

void KDMDamagePointImageBrowserViewController::closeAction() { dismissBrowser(*this); }

void KDMDamagePointImageBrowserViewController::scrollToCurrentIndexByCurrentSize(platform::Size size, bool animated) {
  collectionView_->setContentOffset({static_cast<double>(currentPage_) * size.width, 0}, animated);
}

// Sorts the damage points of the current photo into two texts, measures them, and stacks a row for
// each text that is not empty. Hidden rows take no space, so the band is rebuilt from the bottom
// of the screen for every page.
void KDMDamagePointImageBrowserViewController::updateTitleText() {
  if (!titleContainer_ || currentPage_ < 0 || static_cast<std::size_t>(currentPage_) >= imageModels_.size()) return;
  const auto& model = imageModels_[static_cast<std::size_t>(currentPage_)];
  // An empty entry in the list leaves the band as it was.
  if (!model) return;
  titleLabel_->setText(model->imageDetail);
  char counter[48];
  // Pages count from 0, the counter from 1: the first of five reads "1/5". Two of the longest
  // numbers, the slash and the end mark fit in 48 bytes.
  std::snprintf(counter, sizeof counter, "%ld/%ld", currentPage_ + 1, static_cast<long>(imageModels_.size()));
  pageLabel_->setText(counter);
  std::string important, general;
  // Points A, B and C, with A and C important, give "A；C；" and "B；"; finish turns these into
  // "A；C。" and "B。".
  for (std::size_t i = 0; i < model->pointColorArray.size(); ++i) {
    (model->isImportantPointAt(i) ? important : general) += model->pointDetailAt(i) + "；";
  }
  // The last "；" becomes "。".
  auto finish = [](std::string& text) {
    // The mark takes several bytes in UTF-8, so it is replaced by its byte length. An empty text
    // stays empty, and that later tells that the group has no row.
    const std::string semicolon = "；";
    if (text.size() >= semicolon.size()) text.replace(text.size() - semicolon.size(), semicolon.size(), "。");
  };
  finish(important);
  finish(general);
  // At least 20, the height of the tag, so that a short text does not make the row lower than the
  // tag beside it.
  const double hi = std::max(20.0, textHeight(*importantDetailsLabel_, important));
  const double hg = std::max(20.0, textHeight(*normalDetailsLabel_, general));
  importantDetailsLabel_->setText(important);
  normalDetailsLabel_->setText(general);
  // Moves a view down the band and keeps its x and width; the height changes only when one is
  // given.
  auto place = [](platform::View& view, double y, std::optional<double> height = std::nullopt) {
    const platform::Rect f = view.frame();
    view.setFrame({f.x(), y, f.width(), height.value_or(f.height())});
  };
  // The band with a title line alone: 10 above, 16 of text, 15 below.
  double bandHeight = 41;
  const bool hasImportant = !important.empty(), hasGeneral = !general.empty();
  importantTagView_->setHidden(!hasImportant);
  importantDetailsLabel_->setHidden(!hasImportant);
  normalTagView_->setHidden(!hasGeneral);
  normalDetailsLabel_->setHidden(!hasGeneral);
  if (hasImportant) {
    place(*importantTagView_, 39);
    place(*importantDetailsLabel_, 39, hi);
  }
  if (hasImportant && hasGeneral) {
    // Both rows: with hi = 36 and hg = 20 the second row starts at 87 (39 + 36 + a gap of 12) and
    // the band is 122 high, with 15 free below.
    bandHeight = hi + 39 + 12 + hg + 15;
    place(*normalTagView_, hi + 51);
    place(*normalDetailsLabel_, hi + 51, hg);
  } else if (hasImportant) {
    bandHeight = hi + 39 + 15;
  } else if (hasGeneral) {
    bandHeight = hg + 39 + 15;
    // Without important damage the general row moves up to 39, the place the important row would
    // have had.
    place(*normalTagView_, 39);
    place(*normalDetailsLabel_, 39, hg);
  }
  const platform::Rect band = titleContainer_->frame();
  // The lower edge stays on the bottom of the screen, so a higher band grows upwards.
  titleContainer_->setFrame({band.x(), platform::screenBounds().height() - bandHeight, band.width(), bandHeight});
  place(*titleLabel_, 10);
  place(*pageLabel_, 10);
}

void KDMDamagePointImageBrowserViewController::drawDamagePoints(const DamageImageModel& model,
                                                                platform::ImageView& imageView) {
  // Positions are fractions of the photo view, so the photo must already have its fitted frame. A
  // point at (0.25, 0.5) on a 400 by 300 photo lands at (100, 150). As subviews of the photo, the
  // circles move and zoom with it.
  const platform::Size size = imageView.bounds().size;
  for (std::size_t i = 0; i < model.pointPositionArray.size(); ++i) {
    const auto position = model.pointAt(i);
    if (!position) continue;  // a point without a usable place is not drawn
    const bool important = model.isImportantPointAt(i);
    auto circle = platform::makeView<platform::ImageView>(
        platform::Image::named(important ? "bg_red_damage_circle" : "bg_yellow_damage_circle"));
    platform::Size circleSize = circle->image()->size();
    // When the circle picture has no size, an 18 by 18 view is used, and its background colour and
    // round corners still mark the spot.
    if (circleSize.width <= 0 || circleSize.height <= 0) circleSize = {18, 18};
    circle->setFrame({0, 0, circleSize.width, circleSize.height});
    circle->setBackgroundColor(important ? platform::Color::rgb(249, 0, 0, 0.8) : platform::Color::rgb(255, 196, 0, 0.8));
    circle->layer().setCornerRadius(circleSize.width / 2);
    circle->setCenter({position->x * size.width, position->y * size.height});
    imageView.addSubview(circle);
  }
}

int KDMDamagePointImageBrowserViewController::numberOfItemsInSection(platform::CollectionView&, int) {
  return static_cast<int>(imageModels_.size());
}

std::shared_ptr<platform::CollectionViewCell> KDMDamagePointImageBrowserViewController::cellForItemAtIndexPath(
    platform::CollectionView& view, platform::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<KDMImageBrowserCell>(
      view.dequeueReusableCellWithReuseIdentifier(KDMImageBrowserCell::kReuseIdentifier, path));
  if (!cell) return nullptr;
  const auto item = static_cast<std::size_t>(path.item());
  auto model = item < imageModels_.size() ? imageModels_[item] : nullptr;
  cell->setImageBrowser(viewIfLoaded());
  cell->setFrame(browserLayout_ ? platform::Rect{{0, 0}, browserLayout_->itemSize()} : cell->frame());
  auto zoomable = cell->zoomableImageScrollView();
  std::weak_ptr<platform::ImageView> photo = zoomable->imageView();
  // Set before the address, so that it is in place when the picture has been placed, and set again
  // for each page because reuse gives the cell a new photo view. The handler holds the photo
  // weakly but shares the model.
  zoomable->setDamagePointHandler([photo, model] {
    auto view = photo.lock();
    if (view && model) drawDamagePoints(*model, *view);
  });
  const std::string address = model ? model->imageUrl : std::string();
  // An address that cannot be parsed becomes empty: the page shows no picture, and without a
  // placed picture no circles are drawn.
  cell->configCellImageByURL(platform::isParsableURL(address) ? address : std::string());
  return cell;
}

void KDMDamagePointImageBrowserViewController::scrollViewDidScroll(platform::ScrollView& view) {
  // Keeps the counter and the damage texts in step with the photo under the middle while the list
  // is still moving.
  currentPage_ = pageUnderMiddle(view, static_cast<long>(imageModels_.size()));
  updateTitleText();
}

void KDMDamagePointImageBrowserViewController::scrollViewDidEndDecelerating(platform::ScrollView& view) {
  if (didScrollToImageBlock_) {
    didScrollToImageBlock_(static_cast<long>(view.contentOffset().x / platform::screenBounds().width()));
  }
}

// ---- the picture guide ----

namespace {
// The guides not yet acknowledged, one a page, kept with the app's other process-wide state.
struct PicGuideHolder {
  // These references own the guides; the window receives just their views and weak callbacks.
  // Removing a guide from this list therefore lets it go.
  std::vector<std::shared_ptr<ShowPicGuideViewController>> guides;
};
PicGuideHolder& guideHolder() { return AppContext::current().shared<PicGuideHolder>(); }

// On screen means loaded, in a window and not hidden. viewIfLoaded keeps the question itself from
// loading a view.
bool shows(const ShowPicGuideViewController& guide) {
  auto view = guide.viewIfLoaded();
  return view && view->window() && !view->isHidden();
}
}  // namespace

ShowPicGuideViewController::ShowPicGuideViewController() = default;

std::shared_ptr<ShowPicGuideViewController> ShowPicGuideViewController::current() {
  // Several pages may each have a guide waiting; the first one that is on screen is returned, in
  // the order they were added.
  for (const auto& guide : guideHolder().guides) {
    if (shows(*guide)) return guide;
  }
  return nullptr;
}

void ShowPicGuideViewController::showPicGuide(platform::ViewController& over) {
  if (over.hasLeft()) return;
  auto& holder = guideHolder();
  // One guide for each page: a second request for the same page, compared by identity, does
  // nothing while the first still waits.
  const bool asked = std::any_of(holder.guides.begin(), holder.guides.end(),
                                 [&](const auto& g) { return g->page_.lock().get() == &over; });
  if (asked) return;
  auto pageView = over.viewIfLoaded();
  std::shared_ptr<platform::Window> window = pageView ? pageView->window() : nullptr;
  // A page that is not in a window yet uses the key window. With neither there is nowhere to show
  // the guide, and nothing is stored.
  if (!window) window = platform::Window::keyWindow();
  if (!window) return;
  auto guide = std::make_shared<ShowPicGuideViewController>();
  guide->page_ = over.weak_from_this();
  // Asking for the view loads it, so viewDidLoad has built the picture and the button before the
  // view joins the window.
  auto view = guide->view();
  view->setFrame(platform::screenBounds());
  window->addSubview(view);
  std::weak_ptr<ShowPicGuideViewController> weak = guide;
  // Back is 我知道了. The guide is its page's: it shows only while that page is in front, so a page
  // that covers the car page and is closed again finds the guide there until it is acknowledged,
  // and it goes with its page.
  window->setCloseAction(view, [weak] {
    if (auto g = weak.lock()) g->iKnowButtonClicked();
  });
  window->setOwningPage(view, over.weak_from_this(), [weak] {
    if (auto g = weak.lock()) g->deletePicGuide();
  });
  // Stored last; until here the local pointer keeps the guide alive, and the callbacks above hold
  // it weakly.
  holder.guides.push_back(std::move(guide));
}

void ShowPicGuideViewController::viewDidLoad() {
  auto page = view();
  const platform::Rect screen = platform::screenBounds();
  page->setBackgroundColor(platform::Color::black(0.75));
  const double height = screen.height();
  // Picks the picture by exact screen height: 480 and 568 share the first, 667 has its own, and
  // any other height, such as 736, gets the last.
  const char* picture = height == 480 || height == 568 ? "cover640x1136"
                        : height == 667               ? "cover750x1334"
                                                      : "cover1242x2208";
  guideImageView_ = platform::makeView<platform::ImageView>(platform::Image::named(picture));
  guideImageView_->setFrame({0, 0, screen.width(), screen.height()});
  iKnowButton_ = platform::Button::make();
  iKnowButton_->setTitle("我知道了", platform::ControlState::Normal);
  iKnowButton_->setTitleColor(platform::Color::white(), platform::ControlState::Normal);
  iKnowButton_->layer().setBorderColor(platform::Color::white());
  iKnowButton_->layer().setBorderWidth(1);
  iKnowButton_->layer().setCornerRadius(4);
  // 120 wide and centred: on a screen 400 wide it spans 140 to 260. Its lower edge is 80 above the
  // bottom.
  iKnowButton_->setFrame({screen.width() / 2 - 60, screen.height() - 120, 120, 40});
  iKnowButton_->addTarget(this, platform::ControlEventTouchUpInside, [this](platform::Control&) { iKnowButtonClicked(); });
  page->addSubview(guideImageView_);
  page->addSubview(iKnowButton_);
}

// Stores that the guide was seen, then removes them all. The loop walks a copy of the list,
// because deletePicGuide erases from the original and would otherwise upset the iteration; the
// copy also keeps each guide alive during its own removal.
void ShowPicGuideViewController::iKnowButtonClicked() {
  platform::UserDefaults::standard().setBool(true, kHaveShownPicGuideKey);
  // Seen once is seen: the guides of the pages beneath go too.
  for (auto guides = guideHolder().guides; const auto& guide : guides) guide->deletePicGuide();
}

void ShowPicGuideViewController::deletePicGuide() {
  // The list may hold the last reference. Without `keep`, erasing the entry could destroy this
  // guide while its own method is still running and comparing against `this`.
  auto keep = weak_from_this().lock();
  if (auto page = viewIfLoaded()) page->removeFromSuperview();
  std::erase_if(guideHolder().guides, [this](const auto& g) { return g.get() == this; });
}

}  // namespace app
