// The auction-authority application page: tabs, photo places, scaling and submission.
#include <gtest/gtest.h>

#include <functional>

#include "account/AccountRootPages.h"
#include "account/ApplyAuctionAuthorityViewController.h"
#include "account/KDMUploadImageAPI.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImagePicker.h"
#include "tests/account/AccountFixture.h"

namespace app::test {
namespace {

using Page = ApplyAuctionAuthorityViewController;

// Drives the application page through its handlers, its photo sheet and the picker, then checks
// what it shows, what its view model holds and which requests reach the scripted client. SetUp
// shows a fresh page; pick() adds one photo, and fillPerson() uses it three times to complete the
// personal form that the submission tests start from. Replies come either from rules set with
// reply() or by hand through the client's pending list, when a test has to act while an upload is
// still running. After an action, run() or advance() has to let the work go on before its result
// is checked.
platform::Image photo(int width, int height, std::uint8_t tone = 180) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width * height * 4), tone);
  // Alpha sits at bytes 3, 7, 11 and so on, and is set to 255 whatever the tone: tone 40 gives
  // opaque pixels of 40, 40, 40, 255.
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return *platform::Image::withPixels(width, height, std::move(rgba));
}

class ApplicationPageTest : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    installApplicationEngines();
    // The second shower only counts its calls, so a test can tell how often the completion page
    // was asked for without building one.
    installAccountRootPageShowers({nullptr, [this] { ++completions_; }});
    // Availability is a static setting, not part of the page, so TearDown() resets it; otherwise
    // later tests in the same run would find no camera either.
    platform::ImagePickerController::setSourceTypeAvailable(platform::ImagePickerSourceType::Camera, false);
    page_ = std::make_shared<Page>();
    show(page_);
  }
  void TearDown() override {
    platform::ImagePickerController::resetSourceTypes();
    AccountTest::TearDown();
  }
  // Adds a photo as a dealer does: the place, "相册" on the sheet, a pick.
  void pick(Page::Photo place, const platform::Image& image) {
    page_->clickAddPhoto(place);
    run();
    // An ASSERT leaves only this helper, not the test that called it, so after a failed pick the
    // test carries on without the photo.
    ASSERT_TRUE(tapSheetButton("相册"));
    advance(1);
    auto picker = std::dynamic_pointer_cast<platform::ImagePickerController>(page_->navigationController()->presentedViewController());
    ASSERT_TRUE(picker);
    ASSERT_TRUE(picker->pickImage(image));
    advance(1);
  }
  // Leaves a personal form that passes every check. The sizes take in both directions of scaling,
  // 960x720 to 640x480 and 720x960 to 480x640, and one photo that already fits.
  void fillPerson() {
    setText(page_->personIdentityTextField(), "11010119900307123X");
    pick(Page::PersonFront, photo(960, 720));
    pick(Page::PersonBack, photo(720, 960));
    pick(Page::PersonGroup, photo(480, 640));
    page_->clickAgreeButton();
  }
  std::shared_ptr<Page> page_;
  int completions_ = 0;
};

TEST_F(ApplicationPageTest, PicturesAreScaledToAtMost640PointsOnTheLongerSide) {
  struct Case {
    int w, h;
    double expectW, expectH;
  };
  // One factor serves both sides: 2000x100 shrinks by 640/2000 = 0.32, so the height of 100
  // becomes 32. 480x640 is already at the limit and keeps its size.
  for (const Case& c : {Case{960, 720, 640, 480}, Case{720, 960, 480, 640}, Case{480, 640, 480, 640}, Case{2000, 100, 640, 32}}) {
    const auto scaled = Page::scaleImage(photo(c.w, c.h));
    EXPECT_EQ(scaled.size().width, c.expectW) << c.w << "x" << c.h;
    EXPECT_EQ(scaled.size().height, c.expectH) << c.w << "x" << c.h;
    // The pixels are checked as well as the size in points, so relabelling the full picture with
    // another scale would not pass.
    EXPECT_EQ(scaled.pixelWidth(), static_cast<int>(c.expectW));
  }
}

TEST_F(ApplicationPageTest, APickedPhotoShowsInItsPlaceAndDeletingItBringsBackItsMessage) {
  fillPerson();
  const auto& front = page_->photoPlace(Page::PersonFront);
  EXPECT_FALSE(front.imageView.lock()->isHidden());
  EXPECT_FALSE(front.deleteButton.lock()->isHidden());
  // The photo picked was 960 wide, so 640 here shows that the view model holds the scaled picture
  // and not the original.
  EXPECT_EQ(page_->viewModel()->personModel.identityFrontImage->size().width, 640);
  EXPECT_TRUE(picture("application-person"));
  page_->clickDeletePhoto(Page::PersonBack);
  EXPECT_TRUE(page_->photoPlace(Page::PersonBack).imageView.lock()->isHidden());
  // The message proves that deleting cleared the view model and did not merely hide the view: the
  // ID number and the front photo pass, and the check stops at the back photo before anything is
  // sent.
  page_->clickSubmitButton();
  EXPECT_EQ(hudText(), "请上传身份证反面照片。");
  EXPECT_EQ(client_->requests().size(), 0u);
}

TEST_F(ApplicationPageTest, TheOtherKindKeepsItsEntriesAndWithoutACameraTheDealerIsTold) {
  page_->clickMerchantButton();
  run();
  setText(page_->merchantLiceseTextField(), "AB12345678901CD");
  page_->clickPersonButton();
  page_->clickMerchantButton();
  run();
  EXPECT_EQ(page_->merchantLiceseTextField()->text(), "AB12345678901CD");
  EXPECT_EQ(page_->viewModel()->authorityType, 1);
  EXPECT_EQ(page_->heightForRowAtIndexPath(*driver_->find<platform::TableView>(), {0, 0}), 467);

  page_->clickAddPhoto(Page::MerchantLicense);
  run();
  ASSERT_TRUE(tapSheetButton("拍照"));
  run();
  EXPECT_EQ(hudText(), Page::kNoCameraText);
  EXPECT_EQ(page_->navigationController()->presentedViewController(), nullptr);
}

TEST_F(ApplicationPageTest, OnlyTheRightPartOfTheAgreementLabelOpensTheAgreement) {
  // 110 and 111 are the two sides of the boundary: the first must do nothing, the second must open
  // the agreement.
  page_->agreementLabelTapped(110);
  run();
  EXPECT_EQ(page_->navigationController()->presentedViewController(), nullptr);
  page_->agreementLabelTapped(111);
  run();
  EXPECT_NE(page_->navigationController()->presentedViewController(), nullptr);
}

TEST_F(ApplicationPageTest, AnAcceptedApplicationShowsTheCompletionPageAndAFailureSaysUploadAgain) {
  fillPerson();
  reply("/upload/", {{"pic", "p.jpg"}});
  // The uploads succeed and only the application is refused, yet the dealer sees the page's own
  // text and not the server's message.
  reply("api_mobile/apply", {{"code", "0"}, {"message", "资料不全"}});
  page_->clickSubmitButton();
  run();
  EXPECT_EQ(hudText(), "上传失败，请重试！");
  EXPECT_EQ(completions_, 0);
  EXPECT_EQ(requestsTo("/upload/"), 3u);

  client_->clearRules();
  reply("/upload/", {{"pic", "p.jpg"}});
  reply("api_mobile/apply", {{"code", "1"}});
  // No run() stands between the two taps, so the second meets a submission still under way and
  // must be dropped. The 2 expected below is the refused application from before plus this one.
  page_->clickSubmitButton();
  page_->clickSubmitButton();
  run();
  EXPECT_EQ(completions_, 1);
  EXPECT_EQ(requestsTo("api_mobile/apply"), 2u) << "the second tap came while the first ran";
}

TEST_F(ApplicationPageTest, WhatTheDealerDoesWhileASubmissionRunsChangesNeitherItsKindNorItsPhotos) {
  struct Case {
    const char* name;
    std::function<void()> meanwhile;
  };
  const Case cases[] = {
      {"nothing", [] {}},
      {"the merchant tab", [this] { EXPECT_TRUE(driver_->tapText("商户")); }},
      {"the merchant tab, then back",
       [this] {
         page_->clickMerchantButton();
         page_->clickPersonButton();
       }},
      {"the back photo deleted", [this] { page_->clickDeletePhoto(Page::PersonBack); }},
      {"the group photo replaced", [this] { pick(Page::PersonGroup, photo(300, 200, 40)); }},
      {"another ID number typed",
       [this] { setText(page_->personIdentityTextField(), "310101198001011234"); }},
  };
  // The photos the first case, where the dealer waits, uploads.
  std::vector<std::string> uploaded;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own page, so a photo deleted or a number typed in one case cannot reach
    // the next. The client's request log does carry on, which is why uploads are counted as a
    // difference.
    page_ = std::make_shared<Page>();
    show(page_);
    client_->clearRules();
    const std::size_t uploadsBefore = requestsTo("/upload/");
    completions_ = 0;
    fillPerson();
    // Only the application has a rule. The uploads have none and stay pending until they are
    // answered by hand, which holds the submission open for the case's action.
    reply("api_mobile/apply", {{"code", "1"}});
    page_->clickSubmitButton();
    run();
    ASSERT_EQ(client_->pending().size(), 1u) << "the first upload runs";
    // Only the front photo has been sent at this point. A submission that read the form again for
    // each step would pick up the deleted or replaced photo, or the new number.
    c.meanwhile();
    run();
    EXPECT_EQ(page_->viewModel()->authorityType, 0);
    EXPECT_TRUE(page_->personButton()->isSelected());
    EXPECT_FALSE(page_->merchantButton()->isSelected());
    for (const char* name : {"f.jpg", "b.jpg", "g.jpg"}) {
      auto pending = client_->pending();
      ASSERT_EQ(pending.size(), 1u) << "uploads run one at a time, all three of them";
      client_->answer(pending.front(), platform::ScriptedReply::withBody(nlohmann::json{{"pic", name}}.dump()));
      run();
    }
    EXPECT_TRUE(client_->pending().empty());
    EXPECT_EQ(requestsTo("/upload/") - uploadsBefore, 3u);
    std::vector<std::string> photos;
    for (const auto& r : client_->requests()) {
      if (r.absoluteUrl.find("/upload/") != std::string::npos && !r.request.files.empty()) {
        photos.push_back(r.request.files.front().bytes);
      }
    }
    // The log still holds the uploads of earlier cases: in the second case it has six photos, and
    // dropping the first three leaves this case's own.
    photos.erase(photos.begin(), photos.end() - 3);
    // The first case sets the reference for all the others, so the one in which the dealer does
    // nothing must stay at the head of the list.
    if (uploaded.empty()) uploaded = photos;
    EXPECT_TRUE(photos == uploaded) << "the photos of the tap went up";
    auto apply = lastRequestTo("api_mobile/apply");
    ASSERT_TRUE(apply);
    // The kind counts from 0 on the page and from 1 in the application, so personal is 0 there and
    // "1" here.
    EXPECT_EQ(field(*apply, "type"), "1");
    EXPECT_EQ(field(*apply, "number"), "11010119900307123X");
    EXPECT_EQ(field(*apply, "pic_1_1"), "f.jpg");
    EXPECT_EQ(field(*apply, "pic_1_2"), "b.jpg");
    EXPECT_EQ(field(*apply, "pic_3_1"), "g.jpg");
    EXPECT_EQ(field(*apply, "pic_2_1"), "");
    EXPECT_EQ(completions_, 1);
  }
  // Once it has ended the tabs switch again.
  page_->clickMerchantButton();
  EXPECT_EQ(page_->viewModel()->authorityType, 1);
}

// The page has a way back wherever it opens: pushed on a stack (home's hides its bar), or the
// first page of a stack presented for it. Its back button shows in the bar and takes it away,
// leaving the page it came from.
TEST_F(ApplicationPageTest, ItsBackButtonShowsAndTakesItAwayWhereverItOpens) {
  // A first page that hides its stack's bar whenever it shows, as home does.
  class BarlessPage : public platform::ViewController {
   public:
    void viewWillAppear(bool animated) override {
      platform::ViewController::viewWillAppear(animated);
      // Hiding the bar on each appearance means it is already hidden when the tested page is
      // pushed, so that page has to bring it back itself.
      navigationController()->setNavigationBarHidden(true, animated);
    }
  };
  enum class Opened { OverABarlessPage, OverAPageWithABar, PresentedAlone };
  for (const Opened opened : {Opened::OverABarlessPage, Opened::OverAPageWithABar, Opened::PresentedAlone}) {
    SCOPED_TRACE(static_cast<int>(opened));
    auto first = opened == Opened::OverABarlessPage ? std::make_shared<BarlessPage>()
                                                    : std::make_shared<platform::ViewController>();
    auto stack = show(first);
    auto page = std::make_shared<Page>();
    // Here the page is the first of its own stack with nothing beneath it, so going back has to
    // dismiss the whole stack; in the other two cases it has to pop.
    if (opened == Opened::PresentedAlone) {
      first->presentViewController(platform::NavigationController::make(page), true);
    } else {
      stack->pushViewController(page, true);
    }
    advance(1);
    ASSERT_EQ(driver_->visiblePage(), page);
    auto item = page->navigationItem().leftBarButtonItem();
    auto back = item ? item->customView() : nullptr;
    ASSERT_TRUE(back);
    ASSERT_FALSE(page->navigationController()->isNavigationBarHidden()) << "the page shows no bar";
    ASSERT_TRUE(driver_->tap(*back)) << "the back button cannot be tapped";
    advance(1);
    EXPECT_EQ(driver_->visiblePage(), first) << "the back button did not take the page away";
    EXPECT_EQ(page->view()->window(), nullptr);
  }
}

}  // namespace
}  // namespace app::test
