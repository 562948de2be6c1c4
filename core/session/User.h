// The signed-in dealer as the login reply gives it, plus the login name and password typed at
// the last successful login (the re-login needs them). Archived with keys into the user
// defaults, which are kept owner-only; the password is never logged.
#pragma once

#include <optional>
#include <string>

#include "core/net/ModelBase.h"
#include "platform/foundation/KeyedArchive.h"

namespace app {

class KDMUser : public KDMNetworkModelBase {
 public:
  KDMUser() = default;
  // Reads the login reply's members with stringForKey (a number becomes its text).
  explicit KDMUser(const platform::Json& dictionary);

  // The reply keys (not the typed login name and password).
  const ModelFields& fields() const override;

  void encodeWithCoder(platform::KeyedArchiver& archiver) const;
  // Every field from its archive key; an archive without any of them still gives a user.
  static std::optional<KDMUser> initWithCoder(const platform::KeyedUnarchiver& unarchiver);

  std::optional<std::string> userId;
  std::optional<std::string> userName;
  std::optional<std::string> vendorId;
  std::optional<std::string> userKey;
  std::optional<std::string> sessionId;
  std::optional<std::string> fund;
  std::optional<std::string> levelName;
  std::optional<std::string> uCoins;        // "currUCoins"
  std::optional<std::string> companyType;
  std::optional<std::string> cityId;
  std::optional<std::string> vendorName;
  std::optional<std::string> cityName;
  std::optional<std::string> phoneNumber;   // "userPhone"
  std::optional<std::string> loginUserName; // typed at the last successful login
  std::optional<std::string> password;      // typed at the last successful login, plain text
};

}  // namespace app
