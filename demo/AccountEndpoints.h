// The demo marketplace's account endpoints: sign-up with an SMS code, the verification codes and
// the password reset and change, feedback, and on the CRM host the earlier registration and the
// auction-authority application with its picture uploads.
//
// The server checks what the real ones check: the CRM "sn" of every CRM request, the DES-encrypted
// new password under the "rand" digits sent beside it, the current password's salted hash, the
// code it "texted" (printed by the demo binary, read by tests through lastCode), and that the
// photos of an application name pictures it stored.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "demo/CoreEndpoints.h"
#include "demo/Server.h"

namespace demo {

// The key the upload service accepts with "app" "mobile".
inline constexpr char kUploadKey[] = "m8qe5tz0hw1rk7ua";
// Seeded logins for the find-password code's refusals: an account without a mobile number
// (result "2") and one whose text messages cannot be sent (result "99").
inline constexpr char kDealerWithoutPhone[] = "nophone";
inline constexpr char kDealerSmsDown[] = "smsdown";

// Every dealer has a user id and a vendor id of its own: the first id two dealers share, named with
// both logins ("user id 10091 of coupon_ready and smsdown"), or "" when none is shared.
std::string sharedDealerId(const CoreMarket& core);

class AccountMarket {
 public:
  explicit AccountMarket(std::shared_ptr<CoreMarket> core);

  // The last code texted to a mobile number (sign-up, CRM) or for a login (find password).
  std::optional<std::string> lastCode(const std::string& to) const;
  std::string issueCode(const std::string& to);
  // Where a texted code goes besides the market: the demo binary prints it. Default: stdout.
  void setCodePrinter(std::function<void(const std::string& to, const std::string& code)> printer);

  std::vector<std::string> feedback() const;
  void addFeedback(const std::string& login, const std::string& content);

  // A stored picture's name.
  std::string storePicture(std::string jpeg);
  bool hasPicture(const std::string& name) const;
  std::vector<nlohmann::json> applications() const;
  void addApplication(nlohmann::json application);

  CoreMarket& core() { return *core_; }

  // The codes texted and their counter, the feedback, the stored pictures and the applications,
  // as the marketplace's store keeps them.
  nlohmann::json snapshot() const;
  void restore(const nlohmann::json& state);

 private:
  std::shared_ptr<CoreMarket> core_;
  mutable std::mutex mutex_;
  std::map<std::string, std::string> codes_;
  std::function<void(const std::string&, const std::string&)> printer_;
  std::uint64_t codeCounter_ = 0;
  std::vector<std::string> feedback_;
  std::map<std::string, std::string> pictures_;
  std::vector<nlohmann::json> applications_;
};

// Registers:
//   POST "/LogIn/RegistService.ashx"            op city (a dozen cities), vcode, regist
//   POST "/LogIn/GetVerCode.ashx"               the find-password code ("loginName")
//   GET  "/LogIn/RetrievePwd.ashx"              the reset by code
//   GET  "/LogIn/ChangePwd.ashx"                the change of a signed-in dealer
//   POST "/Orther/Feedback.ashx"                feedback
//   POST "/crm/api_mobile/verification_code"    the CRM code
//   POST "/crm/api_mobile/registration"         the earlier registration
//   POST "/crm/api_mobile/apply"                the auction-authority application
//   POST "/upload/"                             a picture upload ("app", "key", JPEG "pic")
std::shared_ptr<AccountMarket> installAccountEndpoints(Server& server, std::shared_ptr<CoreMarket> core);

}  // namespace demo
