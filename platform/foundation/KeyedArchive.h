// Keyed archiving: an object writes its fields by key into an archiver, the archive becomes
// bytes (JSON text), and the same keys read them back. Unreadable or wrong-shaped bytes give no
// object, never a throw.
//
//   struct Point { double x, y;
//     void encodeWithCoder(KeyedArchiver& a) const { a.encodeDouble(x, "x"); a.encodeDouble(y, "y"); }
//     static std::optional<Point> initWithCoder(const KeyedUnarchiver& u) { ... } };
//   Data bytes = archivedDataWithRootObject(point);
//   std::optional<Point> back = unarchiveObjectWithData<Point>(bytes);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

using Data = std::vector<std::uint8_t>;

class KeyedArchiver {
 public:
  // A missing text (nullopt) leaves the key out, so it decodes as missing again.
  void encodeString(const std::optional<std::string>& value, const std::string& key);
  void encodeBool(bool value, const std::string& key);
  void encodeInteger(std::int64_t value, const std::string& key);
  void encodeDouble(double value, const std::string& key);
  void encodeObject(const nlohmann::json& value, const std::string& key);

  Data encodedData() const;

 private:
  nlohmann::json fields_ = nlohmann::json::object();
};

class KeyedUnarchiver {
 public:
  // None when `data` is not an archive made by KeyedArchiver.
  static std::optional<KeyedUnarchiver> fromData(const Data& data);

  bool containsValueForKey(const std::string& key) const;
  // Each decode gives the default (none, false, 0) when the key is missing or holds another type.
  std::optional<std::string> decodeString(const std::string& key) const;
  bool decodeBool(const std::string& key) const;
  std::int64_t decodeInteger(const std::string& key) const;
  double decodeDouble(const std::string& key) const;
  std::optional<nlohmann::json> decodeObject(const std::string& key) const;

 private:
  explicit KeyedUnarchiver(nlohmann::json fields) : fields_(std::move(fields)) {}
  const nlohmann::json* find(const std::string& key) const;

  nlohmann::json fields_;
};

template <class T>
Data archivedDataWithRootObject(const T& root) {
  KeyedArchiver archiver;
  root.encodeWithCoder(archiver);
  return archiver.encodedData();
}

// T provides `static std::optional<T> initWithCoder(const KeyedUnarchiver&)`.
template <class T>
std::optional<T> unarchiveObjectWithData(const Data& data) {
  auto unarchiver = KeyedUnarchiver::fromData(data);
  if (!unarchiver) return std::nullopt;
  return T::initWithCoder(*unarchiver);
}

}  // namespace platform
