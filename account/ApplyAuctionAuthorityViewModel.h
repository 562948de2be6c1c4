// The state, checks and submission of the auction-authority application: the photos of the chosen
// kind go to the upload service strictly one after another, each name kept before the next starts,
// then the application goes to the CRM host with the three names.
//
// A submission ends at its first failure: a failed upload, an upload reply without a usable "pic"
// (an application without its document photo would be refused later or, worse, accepted), the
// application failing or refused. One submission runs at a time; a second one asked for while the
// first runs is ignored. A running submission keeps the view model alive until it ends.
//
// A submission takes the kind, its numbers and its three photos once, when it starts: a kind
// switched or a photo replaced while it runs changes neither what it uploads nor what it applies
// for (the names it gets back still land in the models).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "account/ApplyMerchantAuctionAuthorityModel.h"
#include "account/ApplyPersonAuctionAuthorityModel.h"
#include "core/net/NetworkAPIBase.h"

namespace app {

class ApplyAuctionAuthorityViewModel : public std::enable_shared_from_this<ApplyAuctionAuthorityViewModel> {
 public:
  using Done = std::function<void()>;
  using Uploaded = std::function<void(const std::string& imageURI)>;

  int64_t authorityType = 0;  // 0 person, anything else merchant
  ApplyPersonAuctionAuthorityModel personModel;
  ApplyMerchantAuctionAuthorityModel merchantModel;
  bool isAgreedDorvantelLicense = false;

  // The current kind's checks, then the agreement; the first failure's text in the info overlay.
  bool validateInput() const;
  bool validatePersonInput() const;
  bool validateMerchantInput() const;
  // The first failing check's text, or "" when everything passes.
  std::string firstProblem() const;

  // One upload: `success` with the stored name, `failure` on a transport failure, a reply that is
  // not a JSON dictionary, a reply without a name, or a picture that cannot be encoded.
  void uploadImage(const platform::Image& image, Uploaded success, Done failure);
  // Uploads the kind's three photos, then applies. Ignored (false) while a submission runs.
  bool submitApplyInfosWithSuccess(Done success, Done failure);
  bool isSubmitting() const { return submitting_; }

 private:
  // What the running submission sends, fixed when it started.
  struct Submission {
    bool person = true;
    std::optional<std::string> identity, license;
    std::array<platform::Image, 3> photos;
    std::array<std::optional<std::string>, 3> names;
  };

  void uploadStep(std::size_t step, std::shared_ptr<ApplyAuctionAuthorityViewModel> keep);
  void apply(std::shared_ptr<ApplyAuctionAuthorityViewModel> keep);
  void finish(bool accepted);
  // The name member of the model of the submission's kind for photo `step`.
  std::optional<std::string>& nameSlot(std::size_t step);

  bool submitting_ = false;
  Submission submission_;
  Done success_, failure_;
};

}  // namespace app
