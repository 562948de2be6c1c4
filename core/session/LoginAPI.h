// The login request and its reply. The password is never sent: the request carries the MD5 of
// the password followed by six fresh random digits, and the digits themselves.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"
#include "core/session/User.h"

namespace app {

class KDMLoginAPI : public KDMNetworkAPIBase {
 public:
  KDMLoginAPI(std::optional<std::string> userName, std::optional<std::string> password);

  std::string className() const override { return "KDMLoginAPI"; }
  std::string classApiPath() const override { return "AuctionBid/Login.ashx?"; }
  // The single field "req": the pretty JSON of the login fields, drawn anew at each start.
  KDMParams params() const override;

  // Six random decimal digits, each a fresh 32-bit random number modulo 10.
  static std::string randomCode();
  // Lower-case MD5 of the password followed by the digits; none for no or an empty password.
  std::optional<std::string> encryptionPasswordWithRandomCode(const std::string& randomCode) const;

  const std::optional<std::string>& userName() const { return userName_; }
  const std::optional<std::string>& password() const { return password_; }

 private:
  std::optional<std::string> userName_;
  std::optional<std::string> password_;
};

class KDMLoginResponse : public KDMNetworkResponseBase {
 public:
  // The user from the members of the dictionary; for a refusal (a "result" other than "0" and
  // "1") the message held under "data" of the JSON text in "data".
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override;

  const std::shared_ptr<KDMUser>& user() const { return user_; }
  const std::optional<std::string>& loginErrorMessage() const { return loginErrorMessage_; }

 private:
  std::shared_ptr<KDMUser> user_;
  std::optional<std::string> loginErrorMessage_;
};

KDM_REGISTER_RESPONSE_CLASS(KDMLoginResponse);

}  // namespace app
