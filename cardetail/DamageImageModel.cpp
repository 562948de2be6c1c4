/*
 * Takes one photo object apart into its address, its caption and the damage points marked on it.
 * The constructors all end in the one that takes the looked-up members, which splits each text
 * into a list. Point i is spread over parallel lists of position, colour, direction and detail
 * that may differ in length, so the getters by index check their own list and fall back to a
 * default.
 */
#include "cardetail/DamageImageModel.h"

#include <cmath>
#include <cstdlib>

#include "platform/foundation/Text.h"

namespace app {

namespace {

// A whole decimal number, nothing before or after it.
std::optional<double> number(const std::string& text) {
  // Needed because strtod stops at the start of an empty text, which is also its end, so the test
  // below would accept it as 0.
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // Refuses "12px", where parsing stops early, and "nan" or "1e999", which do not give a finite
  // value.
  if (end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

DamageImageModel::DamageImageModel(const std::optional<platform::Json>& dictionary)
    : DamageImageModel(dictionary ? *dictionary : platform::Json()) {}

// The getters below treat anything but an object as one without the keys.
DamageImageModel::DamageImageModel(const platform::Json& photo) : DamageImageModel(photoMembers(photo)) {}

DamageImageModel::PhotoMembers DamageImageModel::photoMembers(const platform::Json& photo) {
  // The order of the names must match the PhotoMember constants, which serve as indexes into the
  // result.
  static const JsonMembers<kPhotoMemberCount> names({"FileName", "PicDes", "color", "tag", "Point", "FileType"});
  return names.find(photo);
}

DamageImageModel::DamageImageModel(const PhotoMembers& photo) {
  // Used twice: the part before "-" becomes the caption, the part after it the point details.
  const auto description = memberText(photo[kPicDes]);
  imageUrl = memberText(photo[kFileName]).value_or("");
  imageDetail = processImageDetailWithString(description);
  pointColorArray = processColorWithString(memberText(photo[kColor]));
  pointDirectionArray = processColorWithString(memberText(photo[kTag]));
  pointDetailArray = processDetailWithString(description);
  pointPositionArray = processPositionWithString(memberText(photo[kPoint]));
}

std::string DamageImageModel::processImageDetailWithString(const std::optional<std::string>& text) {
  if (!text || text->empty()) return "";
  // Without a "-" find gives npos and substr returns the whole text. "Door-scratch,dent" gives
  // "Door".
  return text->substr(0, text->find('-'));
}

std::vector<std::string> DamageImageModel::processDetailWithString(const std::optional<std::string>& text) {
  if (!text || text->empty()) return {};
  // Exactly one "-", with something after it; most captions have none and cost no copy.
  const auto dash = text->find('-');
  // "Door-scratch,dent" goes on to give "scratch" and "dent", while "Door-" and "A-B-C" give no
  // details.
  if (dash == std::string::npos || text->find('-', dash + 1) != std::string::npos || dash + 1 == text->size())
    return {};
  return platform::split(std::string_view(*text).substr(dash + 1), ",");
}

std::vector<std::string> DamageImageModel::processColorWithString(const std::optional<std::string>& text) {
  if (!text || text->empty()) return {};
  return platform::split(*text, ",");
}

std::vector<std::vector<std::string>> DamageImageModel::processPositionWithString(
    const std::optional<std::string>& text) {
  std::vector<std::vector<std::string>> positions;
  if (!text || text->empty()) return positions;
  // "10,20|30,40" gives {"10","20"} and {"30","40"}. A malformed piece is not dropped here, so
  // later points keep their index; pointAt refuses it instead.
  for (const auto& piece : platform::split(*text, "|")) positions.push_back(platform::split(piece, ","));
  return positions;
}

std::optional<DamageImageModel::Position> DamageImageModel::pointAt(std::size_t i) const {
  if (i >= pointPositionArray.size() || pointPositionArray[i].size() != 2) return std::nullopt;
  const auto x = number(pointPositionArray[i][0]), y = number(pointPositionArray[i][1]);
  if (!x || !y) return std::nullopt;
  return Position{*x, *y};
}

bool DamageImageModel::isImportantColour(const std::string& colour) { return platform::integerValue(colour) == 1; }

bool DamageImageModel::isImportantPointAt(std::size_t i) const {
  // A point without a colour entry counts as not important.
  return i < pointColorArray.size() && isImportantColour(pointColorArray[i]);
}

std::string DamageImageModel::pointDetailAt(std::size_t i) const {
  return i < pointDetailArray.size() ? pointDetailArray[i] : "后台异常空数据";
}

std::string DamageImageModel::pointDirectionAt(std::size_t i) const {
  return i < pointDirectionArray.size() ? pointDirectionArray[i] : "L";
}

}  // namespace app
