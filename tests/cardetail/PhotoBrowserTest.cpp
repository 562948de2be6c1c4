// The photo browsers: the page list and start page, the title band with its damage tag, the fit
// and zoom of a photo, the single tap that closes every open browser, the damage-point band and
// circles, and the one-time picture guide.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>

#include "cardetail/KDMDamagePointImageBrowserViewController.h"
#include "cardetail/KDMImageBrowserCell.h"
#include "cardetail/KDMImageBrowserViewController.h"
#include "cardetail/KDMZoomableImageScrollView.h"
#include "cardetail/ShowPicGuideViewController.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/NavigationController.h"
#include "tests/support/PageTestBase.h"
#include "tests/support/TestPictures.h"

namespace app::test {
namespace {

// The default test set-up on a 375 x 667 screen.
AppTestOptions browserOnScreen() {
  // The page offsets in steps of 375 and the bottom edge at kScreenHeight below rest on this
  // screen size; the other options stay as they are by default.
  auto options = defaultAppTestOptions();
  options.screen = platform::ScreenMetrics{375, 667, 2};
  return options;
}

// Has to agree with the height set in browserOnScreen, since the title bands are expected to end
// exactly at it.
constexpr double kScreenHeight = 667;

class PhotoBrowserTest : public PageTestBase {
 protected:
  PhotoBrowserTest() : PageTestBase(browserOnScreen()) {}

  // Presents `browser` as the car page does: the root of a new navigation stack, over the page.
  template <class Browser>
  std::shared_ptr<platform::NavigationController> open(const std::shared_ptr<Browser>& browser,
                                                       const std::shared_ptr<platform::ViewController>& over) {
    auto nav = platform::NavigationController::make<platform::NavigationController>(browser);
    // Presented over the current context, the page below stays in place, which allows one browser
    // to be opened over another.
    nav->setModalPresentationStyle(platform::ModalPresentationStyle::OverCurrentContext);
    nav->setModalTransitionStyle(platform::ModalTransitionStyle::CrossDissolve);
    over->presentViewController(nav, false);
    // Lets the presentation and the first layout finish, so callers can read frames and cells at
    // once.
    runUntilIdle();
    // Callers that open a second browser present it from this stack.
    return nav;
  }
};

TEST_F(PhotoBrowserTest, PageListDropsBadAddressesAndStandsInPlaceholders) {
  struct Case {
    const char* name;
    std::vector<std::string> urls;
    std::vector<std::string> titles;
    std::vector<std::string> pages;
  };
  const Case cases[] = {
      {"bad addresses dropped", {"http://p.test/a.jpg", "not an address", "http://p.test/b c.jpg"}, {}, {"http://p.test/a.jpg"}},
      {"titles without addresses", {"::"}, {"一", "二"}, {"http://", "http://"}},
      {"nothing at all", {}, {}, {"http://"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The browser is not presented here: the page list is ready as soon as the constructor has
    // run.
    KDMImageBrowserViewController browser(c.urls, c.titles);
    EXPECT_EQ(browser.imagesURLArray(), c.pages);
  }
}

TEST_F(PhotoBrowserTest, StartPageIsClampedToThePages) {
  const std::vector<std::string> four = {"http://p.test/1.jpg", "http://p.test/2.jpg", "http://p.test/3.jpg",
                                         "http://p.test/4.jpg"};
  // Four photos have the pages 0 to 3, so 4 and 7 end at 3 and -2 at 0. The index is signed so
  // that a negative request can be expressed.
  const std::pair<long, long> cases[] = {{0, 0}, {2, 2}, {4, 3}, {7, 3}, {-2, 0}};
  for (const auto& [asked, page] : cases) {
    KDMImageBrowserViewController browser(four, {});
    browser.setPageIndex(asked);
    EXPECT_EQ(browser.currentPage(), page) << asked;
  }
  // Repeats the clamping with a browser that is really shown, where the start page has been set
  // before the view exists and must be turned into a scroll offset.
  auto browser = std::make_shared<KDMImageBrowserViewController>(four, std::vector<std::string>{});
  browser->setPageIndex(7);
  open(browser, rootPage());
  EXPECT_EQ(browser->collectionView()->contentOffset().x, 3 * 375) << "on screen at the fourth photo";
  EXPECT_TRUE(browser->navigationController()->isNavigationBarHidden());
}

TEST_F(PhotoBrowserTest, TitleBandMakesRoomForTheDamageTag) {
  const std::vector<std::string> urls = {"http://p.test/1.jpg", "http://p.test/2.jpg", "http://p.test/3.jpg",
                                         "http://p.test/4.jpg", "http://p.test/5.jpg"};
  // There are five photos but four titles and four tags, so the last page has neither.
  auto browser = std::make_shared<KDMImageBrowserViewController>(
      urls, std::vector<std::string>{"左前门划痕", "右后门凹陷", "后保险杠", "前保险杠"},
      std::vector<std::string>{"2", "0", "4", "3"});
  open(browser, rootPage());
  // The text height is asked from the label itself, at the screen width less 30, so the expected
  // bands follow the font in use and no fixed number.
  const double h = browser->titleLabel()->sizeThatFits({375 - 30, 0}).height;
  struct Case {
    long page;
    const char* title;
    bool tagShown;
    const char* tag;
    double band;
    double labelY;
  };
  // Tags "2" and "3" show a badge, and the band grows from h + 20 to h + 55 while the title moves
  // down from 10 to 35. Tag "0" needs no room; "4" shows nothing but still takes the taller
  // layout. The last row depends on the row before it: page 4 keeps the title and badge that page
  // 3 left, so the order must stay.
  const Case cases[] = {{0, "左前门划痕", true, "重要损伤", h + 55, 35},
                        {1, "右后门凹陷", false, "", h + 20, 10},
                        {2, "后保险杠", false, "", h + 55, 35},  // an unknown tag keeps its room
                        {3, "前保险杠", true, "轻微损伤", h + 55, 35},
                        {4, "前保险杠", true, "轻微损伤", h + 55, 35}};  // no title: the band stays
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    // Scrolling is what changes the page: the browser has to derive the current page from the
    // offset, 750 meaning page 2.
    browser->collectionView()->setContentOffset({c.page * 375.0, 0});
    EXPECT_EQ(browser->currentPage(), c.page);
    EXPECT_EQ(browser->titleLabel()->text(), c.title);
    EXPECT_EQ(!browser->tagView()->isHidden(), c.tagShown);
    if (c.tagShown) {
      EXPECT_EQ(browser->tagTitleLabel()->text(), c.tag);
    }
    EXPECT_DOUBLE_EQ(browser->titleContainer()->frame().height(), c.band);
    // The band is anchored at the bottom, so a taller one starts higher up and its lower edge
    // stays at 667.
    EXPECT_DOUBLE_EQ(browser->titleContainer()->frame().y(), kScreenHeight - c.band);
    EXPECT_DOUBLE_EQ(browser->titleLabel()->frame().y(), c.labelY);
  }
  // The badge last shown is the 轻微损伤 one, so this is the colour of that tag.
  EXPECT_EQ(browser->tagView()->backgroundColor(), platform::Color::rgb(61, 186, 18));
}

TEST_F(PhotoBrowserTest, FitsThePhotoToThePageAndZoomsByDoubleTap) {
  // Kept as a float and widened where used: 1.618f differs from the double 1.618 by about 3e-8,
  // which the tolerance of 1e-9 below would reject.
  const float k = 1.618f;
  struct Case {
    platform::Size picture;
    platform::Size shown;
    double maxZoom;
  };
  // The picture is divided by the larger of its width and height ratios to the page, but never
  // enlarged. 640 x 480 on 320 x 568 has ratio 2, so it shows as 320 x 240 and zooms to 2 times k.
  // 300 x 1000 is limited by its height, 1000 / 568. 200 x 100 already fits, keeps its size and
  // zooms to k.
  const Case cases[] = {{{640, 480}, {320, 240}, 2 * static_cast<double>(k)},
                        {{200, 100}, {200, 100}, static_cast<double>(k)},
                        {{300, 1000}, {300 / (1000 / 568.0), 568}, 1000 / 568.0 * static_cast<double>(k)},
                        {{800, 300}, {320, 120}, 800 / 320.0 * static_cast<double>(k)},
                        {{1280, 2272}, {320, 568}, 4 * static_cast<double>(k)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.picture.width) + "x" + std::to_string(c.picture.height));
    auto page = std::make_shared<KDMZoomableImageScrollView>(platform::Rect{0, 0, 320, 568});
    window().addSubview(page);
    // Laid out before fitting, so the page has its bounds when the picture size is compared with
    // them.
    page->layoutIfNeeded();
    page->fitImageViewFrameByImageSize(c.picture, {160, 284});
    const platform::Rect frame = page->imageView()->frame();
    EXPECT_NEAR(frame.width(), c.shown.width, 1e-9);
    EXPECT_NEAR(frame.height(), c.shown.height, 1e-9);
    EXPECT_NEAR(frame.midX(), 160, 1e-9);
    EXPECT_NEAR(frame.midY(), 284, 1e-9);
    EXPECT_NEAR(page->maximumZoomScale(), c.maxZoom, 1e-9);
    EXPECT_EQ(page->minimumZoomScale(), 1);

    page->doubleTapAt({frame.width() / 2, frame.height() / 2});
    EXPECT_NEAR(page->zoomScale(), c.maxZoom, 1e-9) << "a double tap at zoom 1 enlarges to the maximum";
    // On the way back the place of the tap does not matter: a corner tap returns to zoom 1 just as
    // well.
    page->doubleTapAt({10, 10});
    EXPECT_EQ(page->zoomScale(), 1) << "a second one returns to 1";
    // The window also holds the page, so it is taken out before the next picture gets a fresh one.
    page->removeFromSuperview();
  }
}

TEST_F(PhotoBrowserTest, ASingleTapClosesEveryOpenBrowser) {
  auto first = std::make_shared<KDMImageBrowserViewController>(std::vector<std::string>{"http://p.test/1.jpg"},
                                                               std::vector<std::string>{});
  auto firstStack = open(first, rootPage());
  auto second = std::make_shared<KDMDamagePointImageBrowserViewController>(
      std::vector<std::shared_ptr<DamageImageModel>>{std::make_shared<DamageImageModel>()});
  // Presented from the first browser's stack and not from the root page, which makes a chain of
  // two, with browsers of different classes.
  open(second, firstStack);
  auto cell = std::dynamic_pointer_cast<KDMImageBrowserCell>(
      second->collectionView()->cellForItemAtIndexPath(platform::IndexPath::forItem(0, 0)));
  // The cast gives null when there is no cell or one of another class, and the tap below needs it.
  ASSERT_TRUE(cell);
  cell->zoomableImageScrollView()->singleTap();
  // Gives the closing time to complete before the result is read.
  advance(1);
  // Checking the root page is enough: the second stack hangs on the first, so if nothing is
  // presented here, the whole chain is gone.
  EXPECT_FALSE(rootPage()->presentedViewController());
}

// What stands in for a photo (the placeholder, the error picture) is seen: the photo view has the
// picture's own size, not nothing, centred on the page.
void expectFittedInSight(const KDMZoomableImageScrollView& page) {
  const auto shown = page.imageView()->image();
  // A failure here leaves this helper but not the calling test, so the caller goes on with its
  // next check.
  ASSERT_TRUE(shown);
  const platform::Rect frame = page.imageView()->frame();
  EXPECT_FALSE(frame.isEmpty()) << shown->name() << " fitted to nothing";
  // Exact equality fits pictures smaller than the page, which are shown unscaled; a larger photo
  // would be reduced and must not be checked with this helper.
  EXPECT_EQ(frame.size, shown->size()) << shown->name();
  // Half a point of play is allowed for the centre, in case the position is rounded.
  EXPECT_NEAR(frame.midX(), page.bounds().width() / 2, 0.5) << shown->name();
  EXPECT_NEAR(frame.midY(), page.bounds().height() / 2, 0.5) << shown->name();
}

// A photo that does not come leaves the placeholder in sight, and the bar goes.
TEST_F(PhotoBrowserTest, APhotoThatFailsToDownloadLeavesThePlaceholderInSight) {
  struct Case {
    const char* name;
    std::function<void()> script;
  };
  // The failures come at different stages: no connection, an error status, and a successful reply
  // whose body cannot be decoded.
  const Case cases[] = {
      {"transport failure", [this] { http().replyTo("p.test/gone.jpg", platform::ScriptedReply::failure(platform::HttpError::Kind::CannotConnect)); }},
      {"server error", [this] { reply("p.test/gone.jpg", "busy", 500); }},
      {"not a picture", [this] { reply("p.test/gone.jpg", "<html>busy</html>"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one address, so the rule of the previous case has to go before the next one
    // is set.
    http().clearRules();
    c.script();
    auto page = std::make_shared<KDMZoomableImageScrollView>(platform::Rect{0, 0, 320, 480});
    window().addSubview(page);
    page->layoutIfNeeded();
    page->configImageByURL("http://p.test/gone.jpg");
    // Checked before the queue runs, while no reply has been handled: the placeholder must be
    // fitted at once. The second call below makes sure the failure did not disturb it.
    expectFittedInSight(*page);
    runUntilIdle();
    advance(1);
    // An undecodable download keeps the placeholder, unlike an undecodable local file, which
    // brings up the error picture in the local file test.
    EXPECT_EQ(page->imageView()->image()->name(), "imageBrowserPlaceHolder.png");
    EXPECT_TRUE(page->progressView()->isHidden());
    expectFittedInSight(*page);
    page->removeFromSuperview();
  }
}

TEST_F(PhotoBrowserTest, ADownloadedPhotoReplacesThePlaceholderAndHidesTheBar) {
  reply("p.test/big.png", pngOf(640, 480, [](int, int) { return Rgba{200, 40, 40, 255}; }));
  auto page = std::make_shared<KDMZoomableImageScrollView>(platform::Rect{0, 0, 320, 568});
  window().addSubview(page);
  page->layoutIfNeeded();
  int placed = 0;
  // Counts how often the page reports that a picture is in place, the moment at which damage
  // circles can be positioned on it.
  page->setDamagePointHandler([&placed] { ++placed; });
  // The scheme is in capitals to check that it is recognised regardless of case.
  page->configImageByURL("HTTP://p.test/big.png");
  EXPECT_EQ(page->imageView()->image()->name(), "imageBrowserPlaceHolder.png");
  // The bar is visible from the request until the photo has arrived; it is read before the queue
  // runs, since afterwards it is hidden again.
  EXPECT_FALSE(page->progressView()->isHidden());
  runUntilIdle();
  advance(1);
  // Either decoded pixels or the encoded data is accepted, so the check does not depend on when
  // decoding takes place.
  EXPECT_TRUE(page->imageView()->image()->hasPixels() || page->imageView()->image()->data());
  // 640 x 480 on a page 320 wide is halved to 320 x 240, so the photo was fitted by its own size
  // and not by the placeholder's.
  EXPECT_EQ(page->imageView()->frame().size, (platform::Size{320, 240}));
  EXPECT_TRUE(page->progressView()->isHidden());
  // Exactly one report: the placeholder shown first does not count as a placed photo.
  EXPECT_EQ(placed, 1);

  page->configImageByURL("ftp://p.test/big.png");
  EXPECT_EQ(placed, 1) << "another scheme shows nothing";
}

// A "file" address is read only when it names a regular file inside the app's own data folder,
// within the downloads' size limit, and never on the main queue: anything else leaves the
// placeholder (a file read that makes no picture shows the error picture).
TEST_F(PhotoBrowserTest, ALocalFileIsReadOnlyFromTheAppsOwnFolderOffTheMainQueue) {
  namespace fs = std::filesystem;
  // The data folder is a setting of the whole process, so the old value is kept here and put back
  // at the end for the tests that follow.
  const fs::path previousHome = platform::environment().dataDirectory();
  // The process id in the names keeps test programs running side by side out of each other's
  // folders.
  const fs::path home = fs::temp_directory_path() / ("kdm-photo-home-" + std::to_string(::getpid()));
  const fs::path outside = fs::temp_directory_path() / ("kdm-photo-outside-" + std::to_string(::getpid()));
  // Leftovers of an earlier run with the same process id would make the symbolic link fail to be
  // created.
  fs::remove_all(home);
  fs::remove_all(outside);
  fs::create_directories(home / "Documents");
  fs::create_directories(outside);
  platform::environment().setDataDirectory(home);
  const std::string picture = pngOf(64, 48, [](int, int) { return Rgba{10, 200, 10, 255}; });
  // The stream is a temporary that closes at the end of the statement, so the bytes are on disk
  // before anything reads the file.
  std::ofstream(home / "Documents" / "car.png", std::ios::binary) << picture;
  std::ofstream(home / "Documents" / "notes.png", std::ios::binary) << "not a picture";
  std::ofstream(outside / "car.png", std::ios::binary) << picture;
  // The link lies inside the folder while its target lies outside, so checking the path as written
  // would not be enough.
  fs::create_symlink(outside / "car.png", home / "Documents" / "link.png");
  std::ofstream(home / "Documents" / "huge.png", std::ios::binary) << picture;
  // 16 << 20 is 16,777,216 bytes, and the file is made one byte longer. It still begins with a
  // valid picture, so only its size can be the reason for turning it down.
  fs::resize_file(home / "Documents" / "huge.png", (16u << 20) + 1);  // sparse: nothing is written

  struct Case {
    const char* name;
    std::string address;
    std::string shown;  // the picture's name, or "" for the decoded photo
  };
  // The files outside the folder hold the same valid picture as car.png inside, so it is their
  // place and not their content that keeps them from being shown. The path with two ".." steps
  // leads from Documents over the home folder to an existing file, which excludes "missing" as the
  // reason.
  const Case cases[] = {
      {"own picture", "file://" + (home / "Documents" / "car.png").string(), ""},
      {"own file that is no picture", "file://" + (home / "Documents" / "notes.png").string(), "error_x"},
      {"a device", "file:///dev/zero", "imageBrowserPlaceHolder.png"},
      {"missing", "file:///no/such/picture.png", "imageBrowserPlaceHolder.png"},
      {"outside the folder", "file://" + (outside / "car.png").string(), "imageBrowserPlaceHolder.png"},
      {"climbing out", "file://" + (home / "Documents" / ".." / ".." / outside.filename() / "car.png").string(),
       "imageBrowserPlaceHolder.png"},
      {"a link to outside", "file://" + (home / "Documents" / "link.png").string(), "imageBrowserPlaceHolder.png"},
      {"the folder itself", "file://" + (home / "Documents").string(), "imageBrowserPlaceHolder.png"},
      {"above the size limit", "file://" + (home / "Documents" / "huge.png").string(), "imageBrowserPlaceHolder.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = std::make_shared<KDMZoomableImageScrollView>(platform::Rect{0, 0, 320, 568});
    window().addSubview(page);
    page->layoutIfNeeded();
    int placed = 0;
    page->setDamagePointHandler([&placed] { ++placed; });
    page->configImageByURL(c.address);
    // Read straight after the call, before the queue has run: even the acceptable picture must not
    // be there yet.
    EXPECT_EQ(page->imageView()->image()->name(), "imageBrowserPlaceHolder.png") << "nothing read on the main queue";
    EXPECT_EQ(placed, 0);
    runUntilIdle();
    // The handler is expected once in every case here, also when the address is refused and the
    // placeholder stays, so circles can still be placed.
    EXPECT_EQ(placed, 1);
    auto shown = page->imageView()->image();
    ASSERT_TRUE(shown);
    // A decoded photo is recognised by its pixels and its width of 64, the named pictures by their
    // name.
    if (c.shown.empty()) {
      EXPECT_TRUE(shown->hasPixels());
      EXPECT_EQ(shown->pixelWidth(), 64);
    } else {
      EXPECT_EQ(shown->name(), c.shown);
    }
    expectFittedInSight(*page);
    page->removeFromSuperview();
  }
  // The setting goes back before the folders are deleted, so it does not point to a folder that is
  // gone.
  platform::environment().setDataDirectory(previousHome);
  fs::remove_all(home);
  fs::remove_all(outside);
}

// Fills the lists directly and not through the parser, so a test can give them unequal lengths; an
// index stands for the same damage point in all three.
std::shared_ptr<DamageImageModel> damagePhoto(std::vector<std::string> colours, std::vector<std::string> texts,
                                              std::vector<std::vector<std::string>> positions) {
  auto model = std::make_shared<DamageImageModel>();
  model->imageUrl = "http://p.test/d.jpg";
  model->imageDetail = "左前翼子板";
  model->pointColorArray = std::move(colours);
  model->pointDetailArray = std::move(texts);
  model->pointPositionArray = std::move(positions);
  return model;
}

TEST_F(PhotoBrowserTest, DamageBandListsTheTextsUnderTheirTags) {
  const std::vector<std::vector<std::string>> three = {{"0.1", "0.1"}, {"0.5", "0.5"}, {"0.9", "0.9"}};
  // Colour "1" puts a text under the important tag, "2" under the general one. The fifth photo is
  // not scrolled to below but counts in the "/5" of the page label.
  std::vector<std::shared_ptr<DamageImageModel>> models = {
      damagePhoto({"1", "2", "1"}, {"a", "b", "c"}, three),
      damagePhoto({"2"}, {"凹陷"}, {{"0.5", "0.5"}}),
      damagePhoto({}, {}, {}),
      damagePhoto({"1", "1"}, {"划痕"}, three),  // a colour without a text
      damagePhoto({"2"}, {"b"}, {}),
  };
  auto browser = std::make_shared<KDMDamagePointImageBrowserViewController>(models);
  open(browser, rootPage());
  // Measures a text as the band is expected to: size 15, wrapped at 375 - 109 = 266, and at least
  // 20 high. Changes to the band's font or margins must be followed here.
  auto heightOf = [&](const std::string& text) {
    auto label = platform::makeView<platform::Label>();
    label->setFont(platform::Font::system(15));
    label->setNumberOfLines(0);
    label->setText(text);
    return std::max(20.0, label->sizeThatFits({375 - 109, 0}).height);
  };
  struct Case {
    long page;
    const char* important;
    const char* general;
    double band;
  };
  const double hi = heightOf("a；c。"), hg = heightOf("b。");
  // With both tags the band adds 39 above, 12 between and 15 below the texts, so two texts of the
  // minimum height 20 give 106. One tag alone adds 39 + 15 = 54, and without texts 41 remains.
  // Texts under a tag are joined with ； and closed with 。, so a and c become a；c。. On page 3 the
  // second colour has no text and gets the filler.
  const Case cases[] = {{0, "a；c。", "b。", hi + 39 + 12 + hg + 15},
                        {1, "", "凹陷。", heightOf("凹陷。") + 54},
                        {2, "", "", 41},
                        {3, "划痕；后台异常空数据。", "", heightOf("划痕；后台异常空数据。") + 54}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    // The pages are visited in turn on one browser, so tags and heights left by the page before
    // have to be reset.
    browser->collectionView()->setContentOffset({c.page * 375.0, 0});
    EXPECT_EQ(browser->pageLabel()->text(), std::to_string(c.page + 1) + "/5");
    EXPECT_EQ(browser->titleLabel()->text(), "左前翼子板");
    EXPECT_EQ(!browser->importantTagView()->isHidden(), std::string(c.important) != "");
    EXPECT_EQ(!browser->normalTagView()->isHidden(), std::string(c.general) != "");
    // Tests the first character, which is the terminator when the text is empty; a hidden tag's
    // label is not compared.
    if (*c.important) {
      EXPECT_EQ(browser->importantDetailsLabel()->text(), c.important);
    }
    if (*c.general) {
      EXPECT_EQ(browser->normalDetailsLabel()->text(), c.general);
    }
    EXPECT_DOUBLE_EQ(browser->titleContainer()->frame().height(), c.band);
    EXPECT_DOUBLE_EQ(browser->titleContainer()->frame().y(), kScreenHeight - c.band);
  }
  EXPECT_DOUBLE_EQ(browser->normalTagView()->frame().y(), 39) << "the general tag alone sits first";
}

TEST_F(PhotoBrowserTest, DamageCirclesAreDrawnOnThePhotoForPointsWithAPlace) {
  platform::ImageView photo(platform::Rect{0, 0, 300, 200});
  // Positions are fractions of the photo's size: 0.1 and 0.5 on 300 x 200 give the centre 30, 100.
  // The edge values 1 and 0 are still valid and lead to the corner 300, 0.
  const std::vector<std::vector<std::string>> positions = {{"0.1", "0.5"}, {"0.5", "0.5"}, {"1", "0"}, {"x"}};
  // Two colours for four positions: "1" gives the red circle, "2" the yellow one, and the third
  // point, which has no colour, falls back to yellow.
  KDMDamagePointImageBrowserViewController::drawDamagePoints(*damagePhoto({"1", "2"}, {}, positions), photo);
  const auto circles = photo.subviews();
  // Must stop on a wrong count, as the loop below indexes three circles.
  ASSERT_EQ(circles.size(), 3u) << "the point without two numbers is not drawn";
  const std::pair<platform::Point, const char*> expected[] = {{{30, 100}, "bg_red_damage_circle"},
                                                              {{150, 100}, "bg_yellow_damage_circle"},
                                                              {{300, 0}, "bg_yellow_damage_circle"}};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    auto circle = std::dynamic_pointer_cast<platform::ImageView>(circles[i]);
    ASSERT_TRUE(circle);
    EXPECT_EQ(circle->center(), expected[i].first);
    EXPECT_EQ(circle->image()->name(), expected[i].second);
  }
}

TEST_F(PhotoBrowserTest, PictureGuideShowsOnceUntilDismissed) {
  ShowPicGuideViewController::showPicGuide(*rootPage());
  auto guide = ShowPicGuideViewController::current();
  ASSERT_TRUE(guide);
  // Asking again while a guide is up must neither stack a second one nor replace the first, hence
  // the comparison of the objects.
  ShowPicGuideViewController::showPicGuide(*rootPage());
  EXPECT_EQ(ShowPicGuideViewController::current(), guide) << "one guide at a time";
  // The guide's view sits in the window itself, so it also covers the bars around the page.
  EXPECT_EQ(guide->view()->window(), windowPtr());
  // The name fits the screen set above: 375 x 667 at scale 2 is 750 x 1334.
  EXPECT_EQ(guide->guideImageView()->image()->name(), "cover750x1334");
  // The button has to do three things: clear the current guide, take its view off the window, and
  // store the flag that callers consult before asking for the guide again.
  guide->iKnowButton()->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
  EXPECT_FALSE(ShowPicGuideViewController::current());
  EXPECT_FALSE(guide->view()->superview());
  EXPECT_TRUE(platform::UserDefaults::standard().boolForKey(kHaveShownPicGuideKey));
}

// The guide not yet acknowledged comes back: another page that covers the car page (pushed on its
// stack, or opened over the window from outside) hides it, and when that page is closed the guide
// shows again over the car page and answers a finger. Another car page opened over it shows a guide
// of its own meanwhile. 我知道了 ends it for good: it shows no more, over either page.
TEST_F(PhotoBrowserTest, PictureGuideComesBackUntilAcknowledged) {
  using Stack = platform::NavigationController;
  // Opens a page in a stack of its own over the given one, and optionally lets it ask for a guide
  // as a car page would.
  auto presentOver = [](Stack& stack, bool asksForGuide) {
    auto page = std::make_shared<platform::ViewController>();
    stack.presentViewController(Stack::make(page), false);
    // As a car page asks: only while the guide was not acknowledged.
    if (asksForGuide && !platform::UserDefaults::standard().boolForKey(kHaveShownPicGuideKey)) {
      // showPicGuide does not get the stored flag from here, so the caller checks it first;
      // without that check the second round would bring the guide back.
      ShowPicGuideViewController::showPicGuide(*page);
    }
  };
  struct Way {
    const char* name;
    bool ownGuide;  // the covering page is a car page that asks for the guide
    std::function<void(Stack&)> cover, close;
  };
  // The covers differ in where the page goes, onto the same stack or over it, and in whether it
  // brings a guide along. Each close undoes its own cover, so the ways can follow one another on
  // one stack.
  const Way ways[] = {
      {"a page pushed over it", false,
       [](Stack& stack) { stack.pushViewController(std::make_shared<platform::ViewController>(), false); },
       [](Stack& stack) { stack.popViewControllerAnimated(false); }},
      {"a page opened over the window", false, [&](Stack& stack) { presentOver(stack, false); },
       [](Stack& stack) { stack.dismissViewControllerAnimated(false); }},
      {"another car page opened over the window", true, [&](Stack& stack) { presentOver(stack, true); },
       [](Stack& stack) { stack.dismissViewControllerAnimated(false); }},
  };
  auto car = std::make_shared<platform::ViewController>();
  auto stack = Stack::make(car);
  present(stack);
  ShowPicGuideViewController::showPicGuide(*car);
  // Holding the guide itself lets the test tell the same guide coming back from a new one that
  // merely looks alike.
  const auto first = ShowPicGuideViewController::current();
  ASSERT_TRUE(first);
  // The order matters: acknowledging sets a stored flag, so the round before it has to come first.
  for (const bool acknowledged : {false, true}) {
    for (const auto& way : ways) {
      SCOPED_TRACE(std::string(way.name) + (acknowledged ? ", after 我知道了" : ""));
      way.cover(*stack);
      runUntilIdle();
      auto shown = ShowPicGuideViewController::current();
      // While covered, the current guide is either the covering page's own or none. In the second
      // round nobody gets one, because the flag is set.
      EXPECT_EQ(static_cast<bool>(shown), way.ownGuide && !acknowledged);
      EXPECT_NE(shown, first) << "the car page's guide shows over another page";
      way.close(*stack);
      runUntilIdle();
      shown = ShowPicGuideViewController::current();
      EXPECT_EQ(shown, acknowledged ? nullptr : first);
      if (shown) {
        // Being the current guide is not enough: the button must also be where a touch can reach
        // it, which would fail if the view came back underneath another.
        EXPECT_TRUE(driver().reachablePoint(*shown->iKnowButton())) << "the guide is out of reach";
      }
    }
    if (!acknowledged) {
      // A tap through the driver and not a sent action, so the returned guide is acknowledged the
      // way a finger would do it.
      ASSERT_TRUE(driver().tap(*first->iKnowButton()));
      EXPECT_FALSE(ShowPicGuideViewController::current());
      EXPECT_TRUE(platform::UserDefaults::standard().boolForKey(kHaveShownPicGuideKey));
    }
  }
}

}  // namespace
}  // namespace app::test
