// The on-screen keyboard's keys: where each lies and what it does. One model serves the picture of
// the keyboard and the window's touches on it, so a key is pressed exactly where it is drawn.
//
// Four rows in the keyboard's area: ten keys, nine (or ten), the shift key with seven letters and
// delete (five marks and delete on the numbers plane), then the plane switch ("123" / "ABC"), the
// space bar and return. Keys are kept apart by a gap; a touch in a gap presses nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"

namespace platform {

class KeyboardLayout {
 public:
  enum class Plane { Letters, Numbers };
  enum class KeyKind { Character, Shift, PlaneSwitch, Delete, Space, Return };
  struct Key {
    KeyKind kind;
    Rect frame;         // in the coordinates the area is given in
    std::string label;  // what the key shows
    std::string text;   // what it types (characters and space)
  };

  KeyboardLayout(Rect area, Plane plane, bool shifted);

  Rect area() const { return area_; }
  Plane plane() const { return plane_; }
  bool isShifted() const { return shifted_; }
  const std::vector<Key>& keys() const { return keys_; }
  // The index of the key under `p`, none in a gap or outside the area.
  std::optional<std::size_t> keyIndexAt(Point p) const;

 private:
  Rect area_;
  Plane plane_;
  bool shifted_;
  std::vector<Key> keys_;
};

}  // namespace platform
