// One photo of a version 3 inspection report with its damage points. The four point lists come
// from four separate texts and may differ in length; readers take a missing entry as absent
// (see pointAt and the entry helpers).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/net/JsonMembers.h"
#include "platform/foundation/Json.h"

namespace app {

class DamageImageModel {
 public:
  DamageImageModel() = default;
  // A photo object ("FileName", "PicDes", "color", "tag", "Point"); anything else gives an
  // empty photo.
  explicit DamageImageModel(const std::optional<platform::Json>& dictionary);
  explicit DamageImageModel(const platform::Json& photo);
  // The members of a photo object, found in one walk: a reader that needs more of the photo than
  // the model keeps reads them from here instead of searching the photo again.
  enum PhotoMember { kFileName, kPicDes, kColor, kTag, kPoint, kFileType, kPhotoMemberCount };
  using PhotoMembers = JsonMembers<kPhotoMemberCount>::Found;
  static PhotoMembers photoMembers(const platform::Json& photo);
  explicit DamageImageModel(const PhotoMembers& photo);

  // "PicDes" up to its first "-" (all of it without one); "" when empty or absent.
  static std::string processImageDetailWithString(const std::optional<std::string>& text);
  // The damage texts after the one "-" of "PicDes", split at ","; none unless the text splits at
  // "-" into exactly two parts with a non-empty second one.
  static std::vector<std::string> processDetailWithString(const std::optional<std::string>& text);
  // Split at ","; empty for an empty or absent text.
  static std::vector<std::string> processColorWithString(const std::optional<std::string>& text);
  // Split at "|", each piece at ","; empty for an empty or absent text.
  static std::vector<std::vector<std::string>> processPositionWithString(const std::optional<std::string>& text);

  // Point i's position as two fractions, when entry i exists and holds two numbers.
  struct Position {
    double x = 0;
    double y = 0;
  };
  std::optional<Position> pointAt(std::size_t i) const;
  // A colour code is important damage when its integer value is 1 (" 1", "01" and "+1" too);
  // every other value is general damage. The photo strip and the browser both ask here.
  static bool isImportantColour(const std::string& colour);
  // Important damage by its colour code; a missing colour counts as general damage.
  bool isImportantPointAt(std::size_t i) const;
  // The damage text of point i; "后台异常空数据" when the list has none for it.
  std::string pointDetailAt(std::size_t i) const;
  // The label side of point i; "L" when the list has none for it.
  std::string pointDirectionAt(std::size_t i) const;

  std::string imageUrl;
  std::string imageDetail;
  std::vector<std::vector<std::string>> pointPositionArray;
  std::vector<std::string> pointColorArray;
  std::vector<std::string> pointDirectionArray;
  std::vector<std::string> pointDetailArray;
};

}  // namespace app
