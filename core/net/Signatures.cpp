/*
 * Builds the digests and tokens that go with requests, and cuts up text received from a socket.
 * Field signatures share one path: fields become pairs, the pairs are sorted by key and joined as
 * text, and the text is hashed, with a key appended for the PHP variant. Since the digest covers
 * the exact text, a change in order, separators or value formatting changes the signature.
 */
#include "core/net/Signatures.h"

#include <algorithm>
#include <utility>

#include "platform/foundation/Crypto.h"
#include "platform/foundation/Text.h"

namespace app {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Only keys are compared. Both sources, a map and a JSON object, hold each key once, so the order
// is fully determined.
Pairs sortedPairs(Pairs pairs) {
  std::sort(pairs.begin(), pairs.end(),
            [](const auto& a, const auto& b) { return platform::compareOrdinal(a.first, b.first) < 0; });
  return pairs;
}

Pairs pairsOf(const std::map<std::string, std::string>& fields) { return Pairs(fields.begin(), fields.end()); }

Pairs pairsOf(const platform::Json& fields) {
  Pairs pairs;
  // A value that is no object gives no pairs, so the signature is then taken over empty joined
  // text.
  if (!fields.is_object()) return pairs;
  for (auto it = fields.begin(); it != fields.end(); ++it) pairs.emplace_back(it.key(), platform::jsonValueText(*it));
  return pairs;
}

// key=value pairs in signing order, joined by "&".
std::string joinedPairs(const Pairs& fields) {
  // Fields b=2 and a=1 give "a=1&b=2". Each pair adds at least "=", so empty text reliably marks
  // the first pair.
  std::string text;
  for (const auto& [key, value] : sortedPairs(fields)) {
    if (!text.empty()) text += '&';
    text += key + "=" + value;
  }
  return text;
}

}  // namespace

// Values are joined in the given order with nothing between them; a caller that wants separators
// passes them as values, as orderPageToken does.
std::string saltedToken(const std::vector<std::string>& values) {
  std::string text(kTokenSaltText);
  for (const auto& value : values) text += value;
  return platform::md5Lower(text);
}

std::string crmTokenWithParams(const std::map<std::string, std::string>& fields) {
  return platform::md5Lower(joinedPairs(pairsOf(fields)));
}

std::string crmTokenWithParams(const platform::Json& fields) { return platform::md5Lower(joinedPairs(pairsOf(fields))); }

std::string generatePhpSnDic(const std::map<std::string, std::string>& fields) {
  return platform::md5Lower(joinedPairs(pairsOf(fields)) + std::string(kPhpSnKey));
}

std::string generatePhpSnDic(const platform::Json& fields) {
  return platform::md5Lower(joinedPairs(pairsOf(fields)) + std::string(kPhpSnKey));
}

std::map<std::string, std::string> phpSignedFields(std::map<std::string, std::string> fields,
                                                   const std::optional<std::string>& sessionId) {
  // The digest is computed before the "sn" entry is created, so it does not cover itself. The
  // session is added afterwards and must stay there, or the digest would change.
  fields["sn"] = generatePhpSnDic(fields);
  fields["sessionId"] = sessionId.value_or("");
  return fields;
}

// For session "s" and serial "7" the text after the salt is "page|s|7".
std::string orderPageToken(const std::optional<std::string>& sessionId, const std::string& orderSerial) {
  return saltedToken({"page|", sessionId.value_or(""), "|", orderSerial});
}

std::string desSign(std::string_view value, const std::optional<std::string>& desKey) {
  return platform::encryptWithKey(value, desKey.value_or(std::string()));
}

std::string getRandomCodeWithLength(std::size_t count, const RandomSource& random) {
  std::string code;
  code.reserve(count);
  // Each draw gives one decimal digit by its remainder: 47 becomes '7'.
  for (std::size_t i = 0; i < count; ++i) code += static_cast<char>('0' + (random ? random() % 10 : 0));
  return code;
}

std::string getRandomCode(const RandomSource& random) { return getRandomCodeWithLength(6, random); }

std::optional<std::string> encryptionPasswordWithRandomCode(const std::optional<std::string>& password,
                                                            std::string_view randomCode) {
  // Without this, a missing password would yield a digest of the random code alone, which looks
  // like a real one.
  if (!password || password->empty()) return std::nullopt;
  return platform::md5Lower(*password + std::string(randomCode));
}

std::string dealWithServerString(const std::optional<platform::Json>& value) {
  if (!value) return {};
  return platform::jsonValueText(*value);
}

// Drops everything through the first bar: "a|b|c" gives "b|c". Text without a bar gives an empty
// string, as does text that ends at its first bar.
std::string cutSocketReturnString(std::string_view text) {
  const auto bar = text.find('|');
  return bar == std::string_view::npos ? std::string() : std::string(text.substr(bar + 1));
}

// Cuts twice, so "a|b|c" gives "c" and text with a single bar gives an empty string. The inner
// result lives until the outer call returns, so the view of it stays valid.
std::string secondCutSocketReturnString(std::string_view text) { return cutSocketReturnString(cutSocketReturnString(text)); }

}  // namespace app
