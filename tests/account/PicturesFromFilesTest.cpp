// A dealer's own photos, picked from files as the console's and the window's `pick FILE` hands them
// over (the file's bytes, decoded only where pixels are needed): the application uploads each one
// as a JPEG no larger than 640 on its longer side, the personal centre keeps it as the header
// picture and shows it; a file that is no picture gets the page's failure text, and nothing is
// sent or written.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "account/AccountRootPages.h"
#include "account/ApplyAuctionAuthorityViewController.h"
#include "account/MyCenterViewController.h"
#include "core/SettingManager.h"
#include "platform/net/ImageDecoder.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImagePicker.h"
#include "tests/account/AccountFixture.h"
#include "tests/support/TestPictures.h"

namespace app::test {
namespace {

using AuthorityPage = ApplyAuctionAuthorityViewController;

// Green in the middle half of each side, red around it: a picture scaled whole keeps green at its
// centre and red at its corners, one cropped or shifted does not.
Rgba framed(int x, int y, int width, int height) {
  const bool inside = x >= width / 4 && x < width * 3 / 4 && y >= height / 4 && y < height * 3 / 4;
  return inside ? Rgba{40, 200, 60, 255} : Rgba{220, 40, 30, 255};
}

struct FileCase {
  const char* name;
  std::string file;     // its name in the test's folder
  std::string bytes;    // what the file holds
  int uploadW, uploadH;  // the uploaded JPEG's size; 0: no picture
  int storedW, storedH;  // the stored header picture's size
};

std::vector<FileCase> fileCases() {
  const auto framedPng = [](int w, int h) { return pngOf(w, h, [w, h](int x, int y) { return framed(x, y, w, h); }); };
  const auto framedJpeg = [](int w, int h) { return jpegOf(w, h, [w, h](int x, int y) { return framed(x, y, w, h); }); };
  const std::string jpeg = framedJpeg(960, 720);
  const std::string png = framedPng(300, 200);
  return {
      {"a 300 x 200 PNG", "small.png", png, 300, 200, 300, 200},
      {"a 960 x 720 JPEG", "photo.jpg", jpeg, 640, 480, 960, 720},
      // Over the pixel cap whole: the application's photo is decoded at 1/8, the header picture
      // at 1/2.
      {"a camera's 6000 x 4000 JPEG", "camera.jpg", framedJpeg(6000, 4000), 640, 427, 3000, 2000},
      // Their headers read, so the picker takes them; their pictures do not decode.
      {"a JPEG cut short", "cut.jpg", jpeg.substr(0, jpeg.size() / 3), 0, 0, 0, 0},
      {"a PNG header over text", "text.png", png.substr(0, 33) + std::string(400, 'x'), 0, 0, 0, 0},
  };
}

std::vector<std::uint8_t> rgbAt(const platform::Image& image, int x, int y) {
  const auto* px = image.pixels();
  const auto at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.pixelWidth()) + static_cast<std::size_t>(x)) * 4;
  return {(*px)[at], (*px)[at + 1], (*px)[at + 2]};
}

// Green in the middle, red in the corners.
::testing::AssertionResult framedInside(const platform::Image& image, double left, double top, double width,
                                        double height) {
  const auto at = [&](double fx, double fy) {
    return rgbAt(image, static_cast<int>(left + width * fx), static_cast<int>(top + height * fy));
  };
  const auto centre = at(0.5, 0.5);
  if (!(centre[1] > 150 && centre[0] < 100)) {
    return ::testing::AssertionFailure() << "the centre is " << int(centre[0]) << "," << int(centre[1]) << ","
                                         << int(centre[2]) << ", not green";
  }
  for (auto [fx, fy] : {std::pair{0.05, 0.05}, std::pair{0.95, 0.95}}) {
    const auto corner = at(fx, fy);
    if (!(corner[0] > 150 && corner[1] < 100)) {
      return ::testing::AssertionFailure() << "the corner at " << fx << "," << fy << " is " << int(corner[0]) << ","
                                           << int(corner[1]) << "," << int(corner[2]) << ", not red";
    }
  }
  return ::testing::AssertionSuccess();
}

class PicturesFromFilesTest : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    installApplicationEngines();
    installAccountRootPageShowers({nullptr, [this] { ++completions_; }});
    reply("GetVendorInfo.ashx", {{"result", "0"}, {"data", {{"fund", "5000"}}}});
  }
  void TearDown() override {
    platform::ImagePickerController::resetSourceTypes();
    AccountTest::TearDown();
  }

  // The file written to the test's folder and read back as the console's `pick FILE` reads it.
  std::optional<platform::Image> pictureFile(const FileCase& c) {
    const auto path = dataFolder() / c.file;
    std::ofstream(path, std::ios::binary) << c.bytes;
    std::ifstream file(path, std::ios::binary);
    return platform::Image::fromData(std::string(std::istreambuf_iterator<char>(file), {}));
  }

  // "相册" on the sheet `offer` shows, then the picture in the picker.
  void pickFromAlbum(platform::ViewController& page, const std::function<void()>& offer, const platform::Image& image) {
    offer();
    run();
    ASSERT_TRUE(tapSheetButton("相册"));
    advance(1);
    auto picker = std::dynamic_pointer_cast<platform::ImagePickerController>(
        page.navigationController()->presentedViewController());
    ASSERT_TRUE(picker);
    ASSERT_TRUE(picker->pickImage(image));
    advance(1);
  }

  int completions_ = 0;
};

TEST_F(PicturesFromFilesTest, TheApplicationUploadsEachPickedFileAsAJpegOfAtMost640) {
  for (const auto& c : fileCases()) {
    SCOPED_TRACE(c.name);
    const auto image = pictureFile(c);
    ASSERT_TRUE(image) << "the picker takes the file";
    auto page = std::make_shared<AuthorityPage>();
    show(page);
    client_->clearRules();
    reply("/upload/", {{"pic", "p.jpg"}});
    reply("api_mobile/apply", {{"code", "1"}});
    const std::size_t uploadsBefore = requestsTo("/upload/"), appliedBefore = requestsTo("api_mobile/apply");
    completions_ = 0;
    setText(page->personIdentityTextField(), "11010119900307123X");
    for (auto place : {AuthorityPage::PersonFront, AuthorityPage::PersonBack, AuthorityPage::PersonGroup}) {
      pickFromAlbum(*page, [&] { page->clickAddPhoto(place); }, *image);
    }
    page->clickAgreeButton();
    page->clickSubmitButton();
    run();
    if (c.uploadW == 0) {
      EXPECT_EQ(hudText(), "上传失败，请重试！");
      EXPECT_EQ(requestsTo("/upload/"), uploadsBefore) << "nothing is sent";
      EXPECT_EQ(requestsTo("api_mobile/apply"), appliedBefore);
      EXPECT_EQ(completions_, 0);
      continue;
    }
    EXPECT_EQ(completions_, 1) << hudText();
    ASSERT_EQ(requestsTo("/upload/") - uploadsBefore, 3u);
    std::vector<std::string> photos;
    for (const auto& r : client_->requests()) {
      if (r.absoluteUrl.find("/upload/") == std::string::npos) continue;
      ASSERT_EQ(r.request.files.size(), 1u);
      photos.push_back(r.request.files.front().bytes);
    }
    for (std::size_t i = photos.size() - 3; i < photos.size(); ++i) {
      const std::string& sent = photos[i];
      ASSERT_TRUE(sent.starts_with("\xFF\xD8\xFF")) << "the upload carries a JPEG";
      std::string error;
      const auto uploaded = platform::ImageDecoder::decode(sent, &error);
      ASSERT_TRUE(uploaded) << error;
      EXPECT_EQ(uploaded->pixelWidth(), c.uploadW);
      EXPECT_EQ(uploaded->pixelHeight(), c.uploadH);
      EXPECT_TRUE(framedInside(*uploaded, 0, 0, c.uploadW, c.uploadH));
    }
    EXPECT_EQ(field(*lastRequestTo("api_mobile/apply"), "pic_1_1"), "p.jpg");
  }
}

TEST_F(PicturesFromFilesTest, TheHeaderPictureFromAFileIsSavedAndShown) {
  const std::string userId = "10086";
  for (const auto& c : fileCases()) {
    SCOPED_TRACE(c.name);
    const auto image = pictureFile(c);
    ASSERT_TRUE(image) << "the picker takes the file";
    auto page = std::make_shared<MyCenterViewController>();
    show(page);
    advance(1);
    const auto storedBefore = SettingManager::getUserImageWithUserId(userId);
    const auto shownBefore = page->userHeadImageView()->image();
    pickFromAlbum(*page, [&] { page->selectUserHeadImageGester(); }, *image);
    const auto stored = SettingManager::getUserImageWithUserId(userId);
    if (c.storedW == 0) {
      auto alert = platform::ButtonSheet::topVisible<platform::AlertView>();
      ASSERT_TRUE(alert) << "the dealer is told";
      EXPECT_EQ(alert->message(), MyCenterViewController::kUnusablePictureText);
      EXPECT_TRUE(alert->tapButtonAtIndex(alert->cancelButtonIndex()));
      run();
      EXPECT_EQ(stored, storedBefore) << "no file is written";
      EXPECT_EQ(page->userHeadImageView()->image(), shownBefore);
      continue;
    }
    ASSERT_TRUE(stored);
    std::string error;
    const auto saved = platform::ImageDecoder::decode(std::string(stored->begin(), stored->end()), &error);
    ASSERT_TRUE(saved) << "the saved file is a sound picture: " << error;
    EXPECT_EQ(saved->pixelWidth(), c.storedW);
    EXPECT_EQ(saved->pixelHeight(), c.storedH);
    EXPECT_TRUE(framedInside(*saved, 0, 0, c.storedW, c.storedH));
    ASSERT_TRUE(page->headImage());
    EXPECT_EQ(page->userHeadImageView()->image(), page->headImage());
    // Shown: the drawn window has the picture's green middle at the middle of the round header.
    const std::string shot = std::string("avatar-") + c.file;
    ASSERT_TRUE(picture(shot));
    std::ifstream file("account-pictures/" + shot + ".png", std::ios::binary);
    const auto drawn = platform::ImageDecoder::decode(std::string(std::istreambuf_iterator<char>(file), {}));
    ASSERT_TRUE(drawn);
    const auto& head = *page->userHeadImageView();
    const platform::Point middle = head.convertPointToView({head.bounds().midX(), head.bounds().midY()}, nullptr);
    const auto centre = rgbAt(*drawn, static_cast<int>(middle.x * 2), static_cast<int>(middle.y * 2));
    EXPECT_TRUE(centre[1] > 150 && centre[0] < 100)
        << "the header's middle is drawn " << int(centre[0]) << "," << int(centre[1]) << "," << int(centre[2]);
  }
}

}  // namespace
}  // namespace app::test
