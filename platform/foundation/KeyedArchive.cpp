/*
 * Turns keyed fields into JSON bytes and back. The encoders collect members in one JSON object,
 * and encodedData() wraps it in an envelope with a format name and a version. fromData() checks
 * that envelope before it hands the inner object to an unarchiver, whose decoders look up a key
 * and test its type before reading it.
 */
#include "platform/foundation/KeyedArchive.h"

#include "platform/foundation/Json.h"

#include <cmath>
#include <cstdint>

namespace platform {
namespace {

// The envelope marks bytes as one of our archives, so that any other JSON is refused.
constexpr const char* kFormatKey = "$archive";
// The reader compares the name and the version for equality, so changing either one makes archives
// already stored unreadable.
constexpr const char* kFormatName = "keyed";
constexpr const char* kVersionKey = "$version";
constexpr int kVersion = 1;
constexpr const char* kFieldsKey = "fields";

}  // namespace

void KeyedArchiver::encodeString(const std::optional<std::string>& value, const std::string& key) {
  if (value) {
    fields_[key] = *value;
  } else {
    // Erased rather than skipped, so a text encoded earlier under the same key does not survive.
    fields_.erase(key);
  }
}

void KeyedArchiver::encodeBool(bool value, const std::string& key) { fields_[key] = value; }

void KeyedArchiver::encodeInteger(std::int64_t value, const std::string& key) {
  fields_[key] = value;
}

void KeyedArchiver::encodeDouble(double value, const std::string& key) {
  // JSON has no NaN or infinity; they are stored as missing rather than as a broken archive.
  if (std::isfinite(value)) {
    fields_[key] = value;
  } else {
    fields_.erase(key);
  }
}

void KeyedArchiver::encodeObject(const nlohmann::json& value, const std::string& key) {
  // A JSON null is kept as a member: containsValueForKey() then answers true, and decodeObject()
  // gives a null value, not none.
  fields_[key] = value;
}

Data KeyedArchiver::encodedData() const {
  // The library reads a braced list of pairs that each start with a text as an object, not as an
  // array.
  nlohmann::json archive = {{kFormatKey, kFormatName}, {kVersionKey, kVersion}, {kFieldsKey, fields_}};
  // Replace keeps invalid UTF-8 in a text from throwing; such bytes become U+FFFD.
  std::string text = archive.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return Data(text.begin(), text.end());
}

std::optional<KeyedUnarchiver> KeyedUnarchiver::fromData(const Data& data) {
  // The nesting limit of 256 applies to the whole archive. The envelope and the fields take two
  // levels, so an encoded object can be at most 254 levels deep to be read back.
  auto read = parseJsonValue(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
  if (!read || !read->is_object()) return std::nullopt;
  Json& parsed = *read;
  auto format = parsed.find(kFormatKey);
  auto version = parsed.find(kVersionKey);
  auto fields = parsed.find(kFieldsKey);
  if (format == parsed.end() || *format != kFormatName) return std::nullopt;
  // The type is tested as well because the library finds 1.0 equal to 1.
  if (version == parsed.end() || !version->is_number_integer() || *version != kVersion) {
    return std::nullopt;
  }
  if (fields == parsed.end() || !fields->is_object()) return std::nullopt;
  return KeyedUnarchiver(std::move(*fields));
}

const nlohmann::json* KeyedUnarchiver::find(const std::string& key) const {
  auto it = fields_.find(key);
  return it == fields_.end() ? nullptr : &*it;
}

bool KeyedUnarchiver::containsValueForKey(const std::string& key) const {
  return find(key) != nullptr;
}

std::optional<std::string> KeyedUnarchiver::decodeString(const std::string& key) const {
  const auto* v = find(key);
  if (v == nullptr || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

bool KeyedUnarchiver::decodeBool(const std::string& key) const {
  const auto* v = find(key);
  return v != nullptr && v->is_boolean() && v->get<bool>();
}

std::int64_t KeyedUnarchiver::decodeInteger(const std::string& key) const {
  const auto* v = find(key);
  // A number with a fraction part is not converted: 3.0 gives 0 here, though decodeDouble()
  // accepts integers.
  if (v == nullptr || !v->is_number_integer()) return 0;
  // The parser stores integers without a minus sign as unsigned, so even a small positive value
  // encoded as int64_t comes back this way.
  if (v->is_number_unsigned()) {
    auto u = v->get<std::uint64_t>();
    return u > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(u);
  }
  return v->get<std::int64_t>();
}

double KeyedUnarchiver::decodeDouble(const std::string& key) const {
  const auto* v = find(key);
  return v != nullptr && v->is_number() ? v->get<double>() : 0.0;
}

std::optional<nlohmann::json> KeyedUnarchiver::decodeObject(const std::string& key) const {
  const auto* v = find(key);
  if (v == nullptr) return std::nullopt;
  return *v;
}

}  // namespace platform
