// The request and reply classes of sign-up, the two password pages, feedback and the earlier
// registration page.
#include <map>

#include "account/KDMChangePwdAPI.h"
#include "account/KDMCreateNewUserAPI.h"
#include "account/KDMForgetPwdAPI.h"
#include "account/KDMGetBoughtCarCityListAPI.h"
#include "account/KDMGetCaptchaCodeAPI.h"
#include "account/KDMPostUserFeedBackAPI.h"
#include "account/KDMRegisterAPI.h"
#include "account/KDMRegisterVerifyCodeAPI.h"
#include "account/KDMVerificationCodeAPI.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/Environment.h"

namespace app {

namespace {

// A missing reply, or one that is not a JSON object, gives no text, so the reply classes can read
// their members without checking the dictionary first.
std::optional<std::string> textOf(const std::optional<platform::Json>& dictionary, const char* key) {
  if (!dictionary || !dictionary->is_object()) return std::nullopt;
  return platform::stringForKey(*dictionary, key);
}

// A caller may pass its own source, for instance to get repeatable digits; an empty one is
// replaced here, so the password requests hold a callable source from construction on.
RandomSource orEnvironment(RandomSource random) {
  if (random) return random;
  return [] { return platform::environment().random32(); };
}

// "rand", eight digits drawn for this one send, and "newPwd" DES-encrypted under them.
platform::Json protectedPassword(const std::optional<std::string>& newPwd, const RandomSource& random) {
  // Drawn once and used twice, as the key and as the "rand" member. Separate draws would leave the
  // receiver with digits that do not fit the encrypted text.
  const std::string rand = getRandomCodeWithLength(8, random);
  return {{"rand", rand}, {"newPwd", platform::encryptWithKey(newPwd.value_or(""), rand)}};
}

}  // namespace

// The comparison is on exact text: "2" gives 2, while "02" or "4" gives kPasswordResultUnlisted. A
// missing result reads as 0, the same as "0".
int64_t passwordReplyResult(const std::optional<std::string>& result) {
  if (!result || *result == "0") return 0;
  if (*result == "1") return 1;
  if (*result == "2") return 2;
  if (*result == "3") return 3;
  if (*result == "99") return 99;
  return kPasswordResultUnlisted;
}

// The default replaces only a missing op; an empty string passed in is kept as it is.
KDMGetCaptchaCodeAPI::KDMGetCaptchaCodeAPI(std::optional<std::string> op, std::optional<std::string> mobile)
    : op_(op.value_or("vcode")), mobile_(mobile.value_or("")) {}

void KDMGetCaptchaCodeResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  requiredData(dictionary);
  // Keys are case-sensitive: this reply is read from "Msg", the password replies below from "msg".
  msg_ = textOf(dictionary, "Msg");
}

KDMGetBoughtCarCityListAPI::KDMGetBoughtCarCityListAPI(std::optional<std::string> op) : op_(op.value_or("city")) {}

void KDMGetBoughtCarCityListResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  // Without a usable list cityList_ is left untouched.
  if (const auto* list = requiredList(dictionary, "CityList")) {
    cityList_ = KDMNetworkModelBase::reflectObjectsWithArrayOfDictionaries<SelectBoughtCityModel>(*list);
  }
}

KDMCreateNewUserAPI::KDMCreateNewUserAPI(Text op, Text mobile, Text cityid, Text pwd, Text rcode, Text realName,
                                         Text vcode, Text source)
    : op_(op.value_or("")) {
  // The JSON text is fixed at construction, so sending the request again sends the same text. All
  // seven keys are present even when values are missing, which go out as ""; op is kept outside
  // the object.
  platform::Json object = {{"cityid", cityid.value_or("")}, {"mobile", mobile.value_or("")},
                           {"pwd", pwd.value_or("")},       {"rcode", rcode.value_or("")},
                           {"realname", realName.value_or("")}, {"source", source.value_or("")},
                           {"vcode", vcode.value_or("")}};
  json_ = platform::convertJsonToString(object);
}

void KDMCreateNewUserResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  requiredData(dictionary);
  msg_ = textOf(dictionary, "Msg");
}

void KDMVerificationCodeResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  requiredData(dictionary);
  getResult_ = passwordReplyResult(textOf(dictionary, "result"));
  // The key is matched letter for letter, so respelling it would change which member is read.
  getMesaage_ = textOf(dictionary, "mesaage");
  mobile_ = textOf(dictionary, "mobile");
  verCode_ = textOf(dictionary, "verCode");
}

KDMForgetPwdAPI::KDMForgetPwdAPI(Text phoneNum, Text newPwd, Text verCode, RandomSource random)
    : phoneNumStr_(std::move(phoneNum)),
      freshPwdStr_(std::move(newPwd)),
      verCodeStr_(std::move(verCode)),
      random_(orEnvironment(std::move(random))) {}

// Every call draws new digits, so two calls on one request give a different "rand" and a different
// "newPwd". Code that logs or compares what was sent has to use the result of a single call.
KDMParams KDMForgetPwdAPI::params() const {
  platform::Json req = protectedPassword(freshPwdStr_, random_);
  req["userName"] = phoneNumStr_.value_or("");
  req["verCode"] = verCodeStr_.value_or("");
  return {{"req", platform::convertJsonToString(req)}};
}

void KDMForgetPwdResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  requiredData(dictionary);
  responseType_ = passwordReplyResult(textOf(dictionary, "result"));
  getMesaage_ = textOf(dictionary, "mesaage");
  msg_ = textOf(dictionary, "msg");
}

KDMChangePwdAPI::KDMChangePwdAPI(Text oldPwd, Text newPwd, Text sessionId, RandomSource random)
    : oldPwdStr_(std::move(oldPwd)),
      freshPwdStr_(std::move(newPwd)),
      sessionId_(std::move(sessionId)),
      random_(orEnvironment(std::move(random))) {}

KDMParams KDMChangePwdAPI::params() const {
  platform::Json req = protectedPassword(freshPwdStr_, random_);
  // The hash covers the old password followed by the digits already in req, so protectedPassword
  // must run first. With "abc" and "12345678" the hashed text is "abc12345678". A second draw here
  // would not match the "rand" that is sent.
  req["oldPwd"] = platform::md5Lower(oldPwdStr_.value_or("") + req["rand"].get<std::string>());
  return {{"req", platform::convertJsonToString(req)}, {"sessionId", sessionId_.value_or("")}};
}

void KDMChangePwdResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  requiredData(dictionary);
  // Only "0" gives 0. A missing result compares unequal and gives 1, unlike passwordReplyResult,
  // which turns it into 0.
  responseType_ = textOf(dictionary, "result") == "0" ? 0 : 1;
  getMesaage_ = textOf(dictionary, "mesaage");
  msg_ = textOf(dictionary, "msg");
}

KDMParams KDMPostUserFeedBackAPI::params() const {
  platform::Json req = {{"content", content_.value_or("")}, {"source", "1"}};
  // The key here is "sessionid", while the password change sends "sessionId"; the two are
  // different parameter names.
  return {{"sessionid", sessionid_.value_or("")}, {"req", platform::convertJsonToString(req)}};
}

KDMRegisterAPI::KDMRegisterAPI(Text name, Text identity, Text password, Text phoneNumber, Text verifyCode,
                               Text encryptedVerifyCode)
    : name_(std::move(name)),
      identity_(std::move(identity)),
      password_(std::move(password)),
      phoneNumber_(std::move(phoneNumber)),
      verifyCode_(std::move(verifyCode)),
      encryptedVerifyCode_(std::move(encryptedVerifyCode)) {}

KDMParams KDMRegisterAPI::params() const {
  // This map feeds both the parameters and the token, so the two cannot drift apart. A new field
  // belongs here; added to params alone, it would be sent without being covered by "sn". The map
  // sorts by key, so the order written here has no effect.
  std::map<std::string, std::string> fields = {{"name", name_.value_or("")},
                                               {"number", identity_.value_or("")},
                                               {"kdm_password", password_.value_or("")},
                                               {"mobilephone", phoneNumber_.value_or("")},
                                               {"verification_code", verifyCode_.value_or("")},
                                               {"verification_code_m", encryptedVerifyCode_.value_or("")},
                                               {"source", "ios"}};
  KDMParams params;
  for (auto& [key, value] : fields) params.emplace(key, value);
  // Added after the token is computed, so "sn" is not part of its own input.
  params.emplace("sn", crmTokenWithParams(fields));
  return params;
}

void KDMRegisterResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  declareMembers(dictionary, {{"msgtype", MemberKind::Flag}});
  const auto type = textOf(dictionary, "msgtype");
  // These are the app's own numbers, not the server's: "0" becomes 2, "1" stays 1, and a missing
  // or different text becomes 0.
  responseType_ = type == "0" ? 2 : type == "1" ? 1 : 0;
  msg_ = textOf(dictionary, "msg");
}

KDMParams KDMRegisterVerifyCodeAPI::params() const {
  // One value serves both the parameter and the token, so a missing number is sent, and signed, as
  // "".
  const std::string phone = phoneNumber_.value_or("");
  return {{"mobilephone", phone}, {"sn", crmTokenWithParams(std::map<std::string, std::string>{{"mobilephone", phone}})}};
}

void KDMRegisterVerifyCodeResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  const auto* object = requiredObject(dictionary, "data");
  // Without a "data" object both codes keep their earlier state.
  if (!object) return;
  const std::optional<platform::Json> data = *object;
  // KDMRegisterAPI sends its two codes under these same names, "verification_code" and
  // "verification_code_m", so the keys in both places belong together.
  verifyCode_ = textOf(data, "verification_code");
  encryptedVerifyCode_ = textOf(data, "verification_code_m");
}

}  // namespace app
