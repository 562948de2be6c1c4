// The auction-authority application: its checks, the upload chain and the signed application.
#include <gtest/gtest.h>

#include "account/ApplyAuctionAuthorityViewModel.h"
#include "account/KDMApplyAuctionAuthorityAPI.h"
#include "account/KDMUploadImageAPI.h"
#include "core/net/Signatures.h"
#include "platform/foundation/Crypto.h"
#include "tests/account/AccountFixture.h"

namespace app::test {
namespace {

// Tests the application's view model and its signed request without a page: which message the
// input check gives, what is sent in which order, and how a submission ends. SetUp completes both
// the personal and the merchant model, so a test only spoils or switches what it is about. A
// submission uploads three photos one at a time, then sends one application carrying the names the
// server returned. submit() answers the uploads by hand, while the application's reply comes from
// a rule that has to be set beforehand.
platform::Image photo(int width = 8, int height = 6) {
  return *platform::Image::withPixels(width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height * 4), 200));
}

class ApplicationTest : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    installApplicationEngines();
    model_ = std::make_shared<ApplyAuctionAuthorityViewModel>();
    auto& person = model_->personModel;
    person.identity = "11010119900307123x";
    person.identityFrontImage = photo();
    person.identityBackImage = photo();
    person.identityGroupImage = photo();
    auto& merchant = model_->merchantModel;
    merchant.identity = "110101199003071234";
    merchant.license = "AB12345678901CD";
    merchant.licenseImage = photo();
    merchant.organizationImage = photo();
    merchant.taxRegisterationImage = photo();
    model_->isAgreedDorvantelLicense = true;
  }
  // Submits and answers the uploads in turn with `uploads` ("FAIL": a transport failure); the
  // outcome the blocks saw.
  std::string submit(const std::vector<std::string>& uploads) {
    // Each block appends to the text, so a block that ran twice or both blocks running would show:
    // one success reads "none+ok", two failures would read "none+failed+failed".
    std::string outcome = "none";
    // The blocks refer to a local variable, so the bodies passed in must bring the submission to
    // its end before this method returns.
    model_->submitApplyInfosWithSuccess([&outcome] { outcome += "+ok"; }, [&outcome] { outcome += "+failed"; });
    run();
    for (const auto& body : uploads) {
      auto pending = client_->pending();
      // Once the chain has ended nothing is pending, and bodies left over are not used.
      if (pending.empty()) break;
      client_->answer(pending.front(), body == "FAIL" ? platform::ScriptedReply::failure(platform::HttpError::Kind::CannotConnect)
                                                      : platform::ScriptedReply::withBody(body));
      // Lets the chain take in the reply and send its next upload, which the following turn then
      // finds pending.
      run();
    }
    EXPECT_TRUE(client_->pending().empty()) << "an upload left unanswered";
    return outcome;
  }
  std::shared_ptr<ApplyAuctionAuthorityViewModel> model_;
};

TEST_F(ApplicationTest, ChecksRunInTheKindsOrderAndTheAgreementComesLast) {
  struct Case {
    int64_t type;
    std::function<void(ApplyAuctionAuthorityViewModel&)> change;
    const char* text;
  };
  // Kind 0 is personal, 1 is merchant. Each case spoils a complete form, and the text names the
  // first check to fail. The missing front photo also comes with the agreement withdrawn, and the
  // photo's message has to win. Of the bad licence numbers, AB1234567890CD has only 14 characters,
  // while AB-234567890CDE has 15 but contains a hyphen. The ID may end in x or X, but may not
  // start with 0 or have 17 characters.
  const std::vector<Case> cases = {
      {0, [](auto&) {}, ""},
      {0, [](auto& m) { m.personModel.identity = "11010119900307123X"; }, ""},
      {0, [](auto& m) { m.personModel.identity = "01010119900307123x"; }, "请输入18位有效身份证号。"},
      {0, [](auto& m) { m.personModel.identity = "11010119900307123"; }, "请输入18位有效身份证号。"},
      {0, [](auto& m) { m.personModel.identity.reset(); }, "请输入18位有效身份证号。"},
      {0, [](auto& m) { m.personModel.identityFrontImage.reset(); m.isAgreedDorvantelLicense = false; }, "请上传身份证正面照片。"},
      {0, [](auto& m) { m.personModel.identityBackImage.reset(); }, "请上传身份证反面照片。"},
      {0, [](auto& m) { m.personModel.identityGroupImage.reset(); }, "请上传与身份证合照照片。"},
      {0, [](auto& m) { m.isAgreedDorvantelLicense = false; }, "请阅读《多凡特买家代理协议》后，点选同意。"},
      {1, [](auto&) {}, ""},
      {1, [](auto& m) { m.merchantModel.license = "AB1234567890CD"; }, "请输入15位有效营业执照注册号。"},
      {1, [](auto& m) { m.merchantModel.license = "AB-234567890CDE"; }, "请输入15位有效营业执照注册号。"},
      {1, [](auto& m) { m.merchantModel.identity = ""; }, "请输入18位有效身份证号。"},
      {1, [](auto& m) { m.merchantModel.licenseImage.reset(); }, "请上传营业执照照片。"},
      {1, [](auto& m) { m.merchantModel.organizationImage.reset(); }, "请上传组织机构代码证照片。"},
      {1, [](auto& m) { m.merchantModel.taxRegisterationImage.reset(); }, "请上传税务登记证照片。"},
      {1, [](auto& m) { m.isAgreedDorvantelLicense = false; }, "请阅读《多凡特买家代理协议》后，点选同意。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The cases change a new model filled from the complete one, so a photo reset in one case is
    // there again in the next.
    ApplyAuctionAuthorityViewModel model;
    model.personModel = model_->personModel;
    model.merchantModel = model_->merchantModel;
    model.isAgreedDorvantelLicense = true;
    model.authorityType = c.type;
    c.change(model);
    TaviProgressHUD::sharedView()->hide();  // the last case's message goes before its time
    advance(1);
    // An empty text stands for valid input, so the check must return true exactly when no message
    // is shown.
    EXPECT_EQ(model.validateInput(), std::string(c.text).empty());
    EXPECT_EQ(hudText(), c.text);
  }
}

TEST_F(ApplicationTest, TheApplicationSignsAllTenFieldsTheEmptyOnesIncluded) {
  auto person = KDMApplyAuctionAuthorityAPI::person("11010119900307123x", std::nullopt, "a.jpg", "b.jpg", "c.jpg");
  const auto params = person->params();
  // Ten fields plus the signature "sn", which is not part of the text it signs.
  ASSERT_EQ(params.size(), 11u);
  // The signed text joins name=value pairs with "&" in alphabetical order of the names. A field
  // without a value stays in as "mobilephone=", since dropping it would change the digest.
  const std::string signedText =
      "license_no=&mobilephone=&number=11010119900307123x&pic_1_1=a.jpg&pic_1_2=b.jpg&pic_2_1=&pic_2_2=&pic_2_3=&"
      "pic_3_1=c.jpg&type=1";
  EXPECT_EQ(*params.at("sn").text(), platform::md5Lower(signedText));
  auto merchant = KDMApplyAuctionAuthorityAPI::merchant("110101199003071234", "13800138000", "AB12345678901CD", "l",
                                                        "o", "t");
  const auto m = merchant->params();
  EXPECT_EQ(*m.at("type").text(), "2");
  // A merchant's photos go into pic_2_1 to pic_2_3. The personal places pic_1_1, pic_1_2 and
  // pic_3_1 are still sent and signed, but empty.
  EXPECT_EQ(*m.at("pic_1_1").text(), "");
  EXPECT_EQ(*m.at("sn").text(),
            platform::md5Lower("license_no=AB12345678901CD&mobilephone=13800138000&number=110101199003071234&pic_1_1=&"
                               "pic_1_2=&pic_2_1=l&pic_2_2=o&pic_2_3=t&pic_3_1=&type=2"));
}

TEST_F(ApplicationTest, ThePhotosGoOneAfterAnotherAsJpegThenTheApplicationWithTheirNames) {
  reply("api_mobile/apply", {{"code", "2"}, {"message", "已受理"}});
  EXPECT_EQ(submit({R"({"pic":"p/1.jpg"})", R"({"pic":"p/2.jpg"})", R"({"pic":3})"}), "none+ok") << "code 2 is accepted like 1";
  const auto requests = client_->requests();
  ASSERT_EQ(requests.size(), 4u);
  for (int i = 0; i < 3; ++i) {
    const auto& upload = requests[static_cast<std::size_t>(i)].request;
    EXPECT_EQ(upload.url, "http://127.0.0.1:8100/upload/");
    ASSERT_EQ(upload.files.size(), 1u);
    EXPECT_EQ(upload.files[0].fieldName, "pic");
    // FF D8 FF is how a JPEG file begins. The photos in the model are plain pixels, so they are
    // encoded on their way out.
    EXPECT_EQ(upload.files[0].bytes.substr(0, 3), "\xFF\xD8\xFF");
    EXPECT_EQ(field(requests[static_cast<std::size_t>(i)], "key"), kImageUploadKey);
    EXPECT_EQ(field(requests[static_cast<std::size_t>(i)], "app"), "mobile");
  }
  EXPECT_EQ(field(requests[3], "pic_1_1"), "p/1.jpg");
  EXPECT_EQ(field(requests[3], "pic_3_1"), "3") << "a number is taken as its text";
  EXPECT_EQ(field(requests[3], "mobilephone"), "13800138000");
}

TEST_F(ApplicationTest, TheFirstFailureEndsTheChain) {
  struct Case {
    const char* name;
    std::vector<std::string> uploads;
    nlohmann::json apply;
    std::size_t requests;
  };
  // The last number counts all requests of a case. With 1 or 2 the chain broke during the uploads
  // and the application was never sent, although its rule would have accepted it; 4 means three
  // uploads and an application that was refused. A reply without a code counts as a refusal.
  const std::vector<Case> cases = {
      {"second upload fails", {R"({"pic":"p/1.jpg"})", "FAIL"}, {{"code", "1"}}, 2},
      {"second upload names nothing", {R"({"pic":"p/1.jpg"})", R"({"error":"x"})"}, {{"code", "1"}}, 2},
      {"first upload is not JSON", {"<html>"}, {{"code", "1"}}, 1},
      {"refused", {R"({"pic":"a"})", R"({"pic":"b"})", R"({"pic":"c"})"}, {{"code", "0"}}, 4},
      {"refused -1", {R"({"pic":"a"})", R"({"pic":"b"})", R"({"pic":"c"})"}, {{"code", "-1"}}, 4},
      {"no code", {R"({"pic":"a"})", R"({"pic":"b"})", R"({"pic":"c"})"}, {{"message", "x"}}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    client_->clearRules();
    const auto before = client_->requests().size();
    reply("api_mobile/apply", c.apply);
    // Clears the name left by the case before, so the "a" checked after the loop has to come from
    // the last case's own upload.
    model_->personModel.identityFrontImageURI.reset();
    EXPECT_EQ(submit(c.uploads), "none+failed") << "the failure block runs once";
    EXPECT_EQ(client_->requests().size() - before, c.requests);
  }
  EXPECT_EQ(model_->personModel.identityFrontImageURI, "a") << "names stay after a failed submission";
}

TEST_F(ApplicationTest, OneSubmissionAtATimeAndAPictureThatCannotBeEncodedSendsNothing) {
  // The delayed replies keep the first submission running while the second is attempted; the
  // advance of 5 below leaves room for three uploads at 1 each.
  client_->replyTo("/upload/", platform::ScriptedReply::withBody(R"({"pic":"p.jpg"})").after(1));
  reply("api_mobile/apply", {{"code", "1"}});
  int done = 0;
  EXPECT_TRUE(model_->submitApplyInfosWithSuccess([&] { ++done; }, [&] { ++done; }));
  // The refused call returns false and runs neither of its blocks, which is why the counter they
  // share ends at 1.
  EXPECT_FALSE(model_->submitApplyInfosWithSuccess([&] { ++done; }, [&] { ++done; }));
  advance(5);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(requestsTo("api_mobile/apply"), 1u);

  // A photo is encoded only when its turn comes, so the front one has already been uploaded when
  // the back one fails.
  model_->personModel.identityBackImage = platform::Image::named("no_pixels");
  // Without this the upload rule from above would answer by itself, and submit() would find
  // nothing pending to give its body to.
  client_->clearRules();
  const auto before = client_->requests().size();
  EXPECT_EQ(submit({R"({"pic":"p.jpg"})"}), "none+failed");
  EXPECT_EQ(client_->requests().size() - before, 1u) << "the front went; the back could not be encoded";
}

TEST_F(ApplicationTest, ASubmissionKeepsTheKindItStartedWith) {
  // The kind switched after the first and after the second upload: the application still goes
  // out as the kind of the start, with the three names it uploaded.
  for (const int64_t start : {0, 1}) {
    SCOPED_TRACE(start);
    client_->clearRules();
    const auto before = client_->requests().size();
    reply("api_mobile/apply", {{"code", "1"}});
    // The previous round ended with the other kind set, so the starting kind has to be set anew
    // before submitting.
    model_->authorityType = start;
    std::string outcome;
    model_->submitApplyInfosWithSuccess([&] { outcome = "ok"; }, [&] { outcome = "failed"; });
    run();
    for (const char* name : {"n1", "n2", "n3"}) {
      auto pending = client_->pending();
      ASSERT_EQ(pending.size(), 1u);
      client_->answer(pending.front(), platform::ScriptedReply::withBody(nlohmann::json{{"pic", name}}.dump()));
      // Switched before run() lets the chain go on, so the next step already meets the other kind.
      // A submission that looked at the model again would mix the two kinds' photos or fields.
      model_->authorityType = start == 0 ? 1 : 0;
      run();
    }
    EXPECT_EQ(outcome, "ok");
    EXPECT_EQ(client_->requests().size() - before, 4u);
    const auto apply = lastRequestTo("api_mobile/apply");
    ASSERT_TRUE(apply);
    // The kind of the start plus one: 0 goes out as "1" and 1 as "2".
    EXPECT_EQ(field(*apply, "type"), start == 0 ? "1" : "2");
    EXPECT_EQ(field(*apply, start == 0 ? "pic_1_1" : "pic_2_1"), "n1");
    EXPECT_EQ(field(*apply, start == 0 ? "pic_1_2" : "pic_2_2"), "n2");
    EXPECT_EQ(field(*apply, start == 0 ? "pic_3_1" : "pic_2_3"), "n3");
    EXPECT_EQ(field(*apply, "license_no"), start == 0 ? "" : "AB12345678901CD");
  }
}

}  // namespace
}  // namespace app::test
