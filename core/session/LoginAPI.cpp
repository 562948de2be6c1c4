/*
 * Builds the login request from a user name and password, and turns the reply into a user and, for
 * a refusal, a message. UserManager starts the request and judges the reply by its result and the
 * user's ids.
 */
#include "core/session/LoginAPI.h"

#include "core/net/Signatures.h"
#include "platform/foundation/Environment.h"

namespace app {

KDMLoginAPI::KDMLoginAPI(std::optional<std::string> userName, std::optional<std::string> password)
    : userName_(std::move(userName)), password_(std::move(password)) {}

std::string KDMLoginAPI::randomCode() {
  return getRandomCode([] { return platform::environment().random32(); });
}

std::optional<std::string> KDMLoginAPI::encryptionPasswordWithRandomCode(const std::string& randomCode) const {
  return app::encryptionPasswordWithRandomCode(password_, randomCode);
}

KDMParams KDMLoginAPI::params() const {
  // Drawn once and used twice: with a second draw, "randomNum" would not be the digits the hash
  // was made with.
  const std::string code = randomCode();
  const platform::Json fields = {
      {"userName", userName_.value_or("")},
      {"password", encryptionPasswordWithRandomCode(code).value_or("")},
      {"randomNum", code},
      {"networkingMode", "1"},
      {"mobileType", "2"},
      {"version", platform::environment().systemVersion()},
  };
  return {{"req", platform::convertJsonToString(fields)}};
}

void KDMLoginResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  const platform::Json source = dictionary.value_or(platform::Json::object());
  // Made for a refusal too, so having a user does not mean that the login succeeded.
  user_ = std::make_shared<KDMUser>(source);
  const auto result = platform::stringForKey(source, "result");
  if (result != "0" && result != "1") {
    // Unless "data" is a text holding a JSON object, no message is set and UserManager passes on
    // kLoginRefusedText.
    const auto nested = platform::convertStringToJson(platform::stringForKey(source, "data"));
    if (nested && nested->is_object()) loginErrorMessage_ = platform::stringForKey(*nested, "data");
  }
}

}  // namespace app
