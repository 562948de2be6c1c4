#pragma once
// The texts that requests sign themselves with ("token", PHP and CRM "sn", DES "sign"), the
// login password hash and a few small text helpers of the request classes.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Json.h"

namespace app {

// A uniform 32-bit random number; the app passes its shared random source, tests a script.
using RandomSource = std::function<uint32_t()>;

// The start of every text hashed into a "token". The salt is kept as "dorvantel_#!QWZKP%%S"
// and used as a format text, so the hashed text holds a single "%".
inline constexpr std::string_view kTokenSaltText = "dorvantel_#!QWZKP%S";
// Appended to the pairs hashed into a PHP "sn".
inline constexpr std::string_view kPhpSnKey = "Tz7WpXc2HsLf9AvJ";

// "token": lower-case hexadecimal MD5 of the salt followed by the values, without separators
// (no values: the salt alone).
std::string saltedToken(const std::vector<std::string>& values);

// CRM "sn": pairs key=value sorted by key (ordinal, so capitals and "_" come before lower-case
// letters), each followed by "&", the last "&" removed, lower-case hexadecimal MD5. Values of a
// JSON object are written as platform::jsonValueText (numbers as their text, null as "").
std::string crmTokenWithParams(const std::map<std::string, std::string>& fields);
std::string crmTokenWithParams(const platform::Json& fields);

// PHP "sn": the sorted pairs joined by "&", then kPhpSnKey appended directly, lower-case
// hexadecimal MD5. No fields: the digest of the key alone.
std::string generatePhpSnDic(const std::map<std::string, std::string>& fields);
std::string generatePhpSnDic(const platform::Json& fields);

// The form of a PHP-host request that names the dealer: `fields` with their "sn", and beside them,
// outside the signature, the dealer's "sessionId", by which the host knows the dealer named is
// the one asking ("" when signed out).
std::map<std::string, std::string> phpSignedFields(std::map<std::string, std::string> fields,
                                                   const std::optional<std::string>& sessionId);

// The "t" of the address of an order's web page (its delivery progress): bound to the dealer's
// session and the order, so the page is his alone and the address does not show the session.
std::string orderPageToken(const std::optional<std::string>& sessionId, const std::string& orderSerial);

// The value sent as "sign" by a request that uses DES: upper-case hexadecimal DES of the value
// under the stored key text (no stored key: eight zero bytes).
std::string desSign(std::string_view value, const std::optional<std::string>& desKey);

// `count` decimal digits, each the remainder of a fresh random number divided by 10.
std::string getRandomCodeWithLength(std::size_t count, const RandomSource& random);
std::string getRandomCode(const RandomSource& random);  // six digits

// The login password hash: lower-case hexadecimal MD5 of the password followed directly by the
// random digits; none when the password is missing or empty.
std::optional<std::string> encryptionPasswordWithRandomCode(const std::optional<std::string>& password,
                                                            std::string_view randomCode);

// A server value as text: its text form (platform::jsonValueText), or "" when it is missing or
// JSON null.
std::string dealWithServerString(const std::optional<platform::Json>& value);

// The part of the text after its first "|" ("" when it has none), and after its second.
std::string cutSocketReturnString(std::string_view text);
std::string secondCutSocketReturnString(std::string_view text);

}  // namespace app
