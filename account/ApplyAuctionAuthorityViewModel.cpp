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

struct PhotoSlot {
  std::optional<platform::Image>* image;
  std::optional<std::string>* uri;
};

}  // namespace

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
  if (!isAgreedDorvantelLicense) return kAgreementText;
  return {};
}

bool ApplyAuctionAuthorityViewModel::validateInput() const {
  const std::string problem = firstProblem();
  if (problem.empty()) return true;
  TaviProgressHUD::showInfoWithStatus(problem);
  return false;
}

bool ApplyAuctionAuthorityViewModel::validatePersonInput() const {
  ApplyAuctionAuthorityViewModel copy;
  copy.personModel = personModel;
  copy.isAgreedDorvantelLicense = true;
  return copy.validateInput();
}

bool ApplyAuctionAuthorityViewModel::validateMerchantInput() const {
  ApplyAuctionAuthorityViewModel copy;
  copy.authorityType = 1;
  copy.merchantModel = merchantModel;
  copy.isAgreedDorvantelLicense = true;
  return copy.validateInput();
}

void ApplyAuctionAuthorityViewModel::uploadImage(const platform::Image& image, Uploaded success, Done failure) {
  auto api = std::make_shared<KDMUploadImageAPI>(image, "mobile", kImageUploadKey);
  if (!api->canEncode()) {
    if (failure) failure();
    return;
  }
  api->setSuccessBlock([success, failure](const std::shared_ptr<KDMNetworkResponseBase>& r) {
    auto reply = std::dynamic_pointer_cast<KDMUploadImageResponse>(r);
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

bool ApplyAuctionAuthorityViewModel::submitApplyInfosWithSuccess(Done success, Done failure) {
  if (submitting_) return false;
  submitting_ = true;
  success_ = std::move(success);
  failure_ = std::move(failure);
  uploadStep(0, shared_from_this());
  return true;
}

void ApplyAuctionAuthorityViewModel::uploadStep(int step, std::shared_ptr<ApplyAuctionAuthorityViewModel> keep) {
  const std::array<PhotoSlot, 3> slots =
      authorityType == 0
          ? std::array<PhotoSlot, 3>{PhotoSlot{&personModel.identityFrontImage, &personModel.identityFrontImageURI},
                                     PhotoSlot{&personModel.identityBackImage, &personModel.identityBackImageURI},
                                     PhotoSlot{&personModel.identityGroupImage, &personModel.identityGroupImageURI}}
          : std::array<PhotoSlot, 3>{
                PhotoSlot{&merchantModel.licenseImage, &merchantModel.licenseImageURI},
                PhotoSlot{&merchantModel.organizationImage, &merchantModel.organizationImageURI},
                PhotoSlot{&merchantModel.taxRegisterationImage, &merchantModel.taxRegisterationImageURI}};
  if (step >= 3) {
    apply(std::move(keep));
    return;
  }
  const PhotoSlot slot = slots[static_cast<std::size_t>(step)];
  if (!*slot.image) {
    finish(false);
    return;
  }
  uploadImage(
      **slot.image,
      [keep, slot, step](const std::string& uri) {
        *slot.uri = uri;
        keep->uploadStep(step + 1, keep);
      },
      [keep] { keep->finish(false); });
}

void ApplyAuctionAuthorityViewModel::apply(std::shared_ptr<ApplyAuctionAuthorityViewModel> keep) {
  auto user = UserManager::sharedInstance().currentUser();
  const std::optional<std::string> phone = user ? user->phoneNumber : std::nullopt;
  auto api = authorityType == 0
                 ? KDMApplyAuctionAuthorityAPI::person(personModel.identity, phone, personModel.identityFrontImageURI,
                                                       personModel.identityBackImageURI,
                                                       personModel.identityGroupImageURI)
                 : KDMApplyAuctionAuthorityAPI::merchant(merchantModel.identity, phone, merchantModel.license,
                                                         merchantModel.licenseImageURI,
                                                         merchantModel.organizationImageURI,
                                                         merchantModel.taxRegisterationImageURI);
  api->setSuccessBlock([keep](const std::shared_ptr<KDMNetworkResponseBase>& r) { keep->finish(r && r->phpResult() == 0); });
  api->setFailBlock([keep](const auto&) { keep->finish(false); });
  api->startInEngine(KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Crm));
}

void ApplyAuctionAuthorityViewModel::finish(bool accepted) {
  submitting_ = false;
  auto done = accepted ? std::move(success_) : std::move(failure_);
  success_ = nullptr;
  failure_ = nullptr;
  if (done) done();
}

}  // namespace app
