/*
 * Checks an application and submits it in steps: three photo uploads one after another, then one
 * request carrying the names the uploads returned. A submission works on its own copy of the
 * input, so later edits to the models cannot mix into it. Each callback holds a shared pointer to
 * the view model, which keeps it alive until finish clears the running flag and calls the success
 * or failure callback. A failure at any step ends the whole chain.
 */
#include "account/ApplyAuctionAuthorityViewModel.h"

#include <array>

#include "account/KDMApplyAuctionAuthorityAPI.h"
#include "account/KDMUploadImageAPI.h"
#include "core/net/KDMNetworkEngines.h"
#include "core/session/UserManager.h"
#include "core/util/Function.h"
#include "ui/TaviProgressHUD.h"

namespace app {

namespace {

constexpr char kIdentityText[] = "请输入18位有效身份证号。";
constexpr char kLicenseText[] = "请输入15位有效营业执照注册号。";
constexpr char kAgreementText[] = "请阅读《多凡特买家代理协议》后，点选同意。";

}  // namespace

// Returns the message for the first unmet condition, or an empty string when all hold. For a
// person with a valid number and no photos it names the front photo and says nothing yet of the
// others.
std::string ApplyAuctionAuthorityViewModel::firstProblem() const {
  if (authorityType == 0) {
    const auto& m = personModel;
    if (!Function::predicateIdentityNumber(m.identity)) return kIdentityText;
    if (!m.identityFrontImage) return "请上传身份证正面照片。";
    if (!m.identityBackImage) return "请上传身份证反面照片。";
    if (!m.identityGroupImage) return "请上传与身份证合照照片。";
  } else {
    const auto& m = merchantModel;
    if (!Function::predicateIdentityNumber(m.identity)) return kIdentityText;
    if (!Function::predicateLicenseNumber(m.license)) return kLicenseText;
    if (!m.licenseImage) return "请上传营业执照照片。";
    if (!m.organizationImage) return "请上传组织机构代码证照片。";
    if (!m.taxRegisterationImage) return "请上传税务登记证照片。";
  }
  // Asked last for both kinds, so the agreement message appears only when the rest is complete.
  if (!isAgreedDorvantelLicense) return kAgreementText;
  return {};
}

// Shows the problem to the user as well as returning false, so callers need no message of their
// own.
bool ApplyAuctionAuthorityViewModel::validateInput() const {
  const std::string problem = firstProblem();
  if (problem.empty()) return true;
  TaviProgressHUD::showInfoWithStatus(problem);
  return false;
}

// Checks a fresh view model holding only the person data, with the agreement taken as given. This
// relies on a new view model starting with authorityType 0.
bool ApplyAuctionAuthorityViewModel::validatePersonInput() const {
  ApplyAuctionAuthorityViewModel copy;
  copy.personModel = personModel;
  copy.isAgreedDorvantelLicense = true;
  return copy.validateInput();
}

bool ApplyAuctionAuthorityViewModel::validateMerchantInput() const {
  ApplyAuctionAuthorityViewModel copy;
  // Selects the merchant branch in the copy, whatever kind this view model is set to.
  copy.authorityType = 1;
  copy.merchantModel = merchantModel;
  copy.isAgreedDorvantelLicense = true;
  return copy.validateInput();
}

// Calls failure before returning when the image cannot be encoded, so callers must have their
// state ready beforehand.
void ApplyAuctionAuthorityViewModel::uploadImage(const platform::Image& image, Uploaded success, Done failure) {
  auto api = std::make_shared<KDMUploadImageAPI>(image, "mobile", kImageUploadKey);
  if (!api->canEncode()) {
    if (failure) failure();
    return;
  }
  api->setSuccessBlock([success, failure](const std::shared_ptr<KDMNetworkResponseBase>& r) {
    auto reply = std::dynamic_pointer_cast<KDMUploadImageResponse>(r);
    // A reply of another type, or one with a missing or empty name, counts as a failure, since the
    // application could not refer to the photo.
    if (reply && reply->imageURI() && !reply->imageURI()->empty()) {
      if (success) success(*reply->imageURI());
    } else if (failure) {
      failure();
    }
  });
  api->setFailBlock([failure](const auto&) {
    if (failure) failure();
  });
  // The engine holds the running request.
  api->startInEngine(KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Image));
}

// Returns false only when a submission is already running, and then calls neither callback. A
// missing photo returns true after calling failure, with nothing started.
bool ApplyAuctionAuthorityViewModel::submitApplyInfosWithSuccess(Done success, Done failure) {
  if (submitting_) return false;
  Submission submission;
  submission.person = authorityType == 0;
  const std::array<const std::optional<platform::Image>*, 3> photos =
      submission.person
          ? std::array<const std::optional<platform::Image>*, 3>{&personModel.identityFrontImage,
                                                                 &personModel.identityBackImage,
                                                                 &personModel.identityGroupImage}
          : std::array<const std::optional<platform::Image>*, 3>{&merchantModel.licenseImage,
                                                                 &merchantModel.organizationImage,
                                                                 &merchantModel.taxRegisterationImage};
  for (std::size_t i = 0; i < photos.size(); ++i) {
    // Checked input has every photo; without one there is nothing to apply with.
    if (!*photos[i]) {
      if (failure) failure();
      return true;
    }
    // The first star follows the pointer and the second opens the optional, which the check above
    // has shown to be filled.
    submission.photos[i] = **photos[i];
  }
  submission.identity = submission.person ? personModel.identity : merchantModel.identity;
  if (!submission.person) submission.license = merchantModel.license;
  // The flag, the data and the callbacks are set before the first step, because an upload can fail
  // at once and call finish. Setting the flag afterwards would leave it on for good.
  submitting_ = true;
  submission_ = std::move(submission);
  success_ = std::move(success);
  failure_ = std::move(failure);
  // shared_from_this() requires the view model to be owned by a shared_ptr, as the page's is.
  uploadStep(0, shared_from_this());
  return true;
}

// Picks the model field for an uploaded name by the kind the submission started with, not the
// current authorityType. Step 1 of a merchant submission gives organizationImageURI.
std::optional<std::string>& ApplyAuctionAuthorityViewModel::nameSlot(std::size_t step) {
  if (submission_.person) {
    return step == 0 ? personModel.identityFrontImageURI
                     : step == 1 ? personModel.identityBackImageURI : personModel.identityGroupImageURI;
  }
  return step == 0 ? merchantModel.licenseImageURI
                   : step == 1 ? merchantModel.organizationImageURI : merchantModel.taxRegisterationImageURI;
}

void ApplyAuctionAuthorityViewModel::uploadStep(std::size_t step, std::shared_ptr<ApplyAuctionAuthorityViewModel> keep) {
  // Steps 0, 1 and 2 upload the photos; step 3 finds none left and sends the application.
  if (step >= submission_.photos.size()) {
    apply(std::move(keep));
    return;
  }
  uploadImage(
      submission_.photos[step],
      [keep, step](const std::string& uri) {
        // The name goes to two places: apply reads the submission's copy, while the model's field
        // records it for the form data.
        keep->submission_.names[step] = uri;
        keep->nameSlot(step) = uri;
        keep->uploadStep(step + 1, keep);
      },
      [keep] { keep->finish(false); });
}

// Runs once all three names are filled in. The phone number comes from the current user and is
// left empty when there is none.
void ApplyAuctionAuthorityViewModel::apply(std::shared_ptr<ApplyAuctionAuthorityViewModel> keep) {
  auto user = UserManager::sharedInstance().currentUser();
  const std::optional<std::string> phone = user ? user->phoneNumber : std::nullopt;
  const Submission& s = submission_;
  auto api = s.person ? KDMApplyAuctionAuthorityAPI::person(s.identity, phone, s.names[0], s.names[1], s.names[2])
                      : KDMApplyAuctionAuthorityAPI::merchant(s.identity, phone, s.license, s.names[0], s.names[1],
                                                              s.names[2]);
  // A reply alone is not acceptance: it must exist and carry result 0, otherwise the submission
  // ends as failed.
  api->setSuccessBlock([keep](const std::shared_ptr<KDMNetworkResponseBase>& r) { keep->finish(r && r->phpResult() == 0); });
  api->setFailBlock([keep](const auto&) { keep->finish(false); });
  api->startInEngine(KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Crm));
}

// Every started submission ends here. The state is cleared before the callback runs, so the
// callback may start a new submission without having its flag or callbacks wiped.
void ApplyAuctionAuthorityViewModel::finish(bool accepted) {
  submitting_ = false;
  auto done = accepted ? std::move(success_) : std::move(failure_);
  // Both are emptied, the one not called too, so that whatever they captured, such as the page, is
  // released.
  success_ = nullptr;
  failure_ = nullptr;
  if (done) done();
}

}  // namespace app
