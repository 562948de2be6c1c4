/*
 * Lays out the keyboard once, in the constructor: the key size is derived from the area, then
 * three centred character rows and a bottom row are pushed into the key list with their frames.
 * Hit testing searches that same list, so drawing and touches share one geometry. A new area,
 * plane or shift state takes a new layout object.
 */
#include "platform/ui/KeyboardLayout.h"

#include <array>
#include <cctype>

namespace platform {

namespace {

constexpr double kGap = 6;
constexpr int kKeysInWidestRow = 10;
constexpr int kRows = 4;
// The plane switch and return keys, in key widths.
constexpr double kWideKey = 2.5;

struct Rows {
  std::array<const char*, 3> characters;
  bool shiftKey;
};

// Each row's characters are one byte each, so a row's length is its number of keys.
const Rows kLetters{{"qwertyuiop", "asdfghjkl", "zxcvbnm"}, true};
const Rows kNumbers{{"1234567890", "-/:;()$&@\"", ".,?!'"}, false};

}  // namespace

KeyboardLayout::KeyboardLayout(Rect area, Plane plane, bool shifted)
    : area_(area), plane_(plane), shifted_(plane == Plane::Letters && shifted) {
  // Ten keys need eleven gaps, counting both edges. An area 320 wide and 216 high gives keys of
  // (320 - 66) / 10 = 25.4 by (216 - 30) / 4 = 46.5.
  const double keyWidth = (area.width() - kGap * (kKeysInWidestRow + 1)) / kKeysInWidestRow;
  const double rowHeight = (area.height() - kGap * (kRows + 1)) / kRows;
  // The negated tests also catch NaN. The key list then stays empty and keyIndexAt finds nothing.
  if (!(keyWidth > 0) || !(rowHeight > 0)) return;
  const Rows& rows = plane == Plane::Letters ? kLetters : kNumbers;
  for (std::size_t r = 0; r < rows.characters.size(); ++r) {
    const std::string row = rows.characters[r];
    const double y = area.y() + kGap + static_cast<double>(r) * (rowHeight + kGap);
    const double n = static_cast<double>(row.size());
    // Centres the row: nine keys in a width of 320 start at (320 - 228.6 - 48) / 2 = 21.7.
    const double x0 = area.x() + (area.width() - n * keyWidth - (n - 1) * kGap) / 2;
    for (std::size_t k = 0; k < row.size(); ++k) {
      std::string text(1, row[k]);
      if (shifted_) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
      keys_.push_back({KeyKind::Character, Rect::make(x0 + static_cast<double>(k) * (keyWidth + kGap), y, keyWidth, rowHeight),
                       text, text});
    }
    if (r + 1 < rows.characters.size()) continue;
    // Shift and delete fill the room the last row leaves at its sides.
    const double side = x0 - area.x() - 2 * kGap;
    if (side <= 0) continue;
    // For seven letters in a width of 320, x0 is 53.1 and side 41.1, which leaves one gap between
    // shift and the first letter.
    if (rows.shiftKey) keys_.push_back({KeyKind::Shift, Rect::make(area.x() + kGap, y, side, rowHeight), "\u21e7", ""});
    keys_.push_back({KeyKind::Delete, Rect::make(area.maxX() - kGap - side, y, side, rowHeight), "\u232b", ""});
  }
  const double y = area.y() + kGap + (kRows - 1) * (rowHeight + kGap);
  const double wide = keyWidth * kWideKey;
  keys_.push_back({KeyKind::PlaneSwitch, Rect::make(area.x() + kGap, y, wide, rowHeight),
                   plane == Plane::Letters ? "123" : "ABC", ""});
  // Space takes what the two wide keys and four gaps leave: 320 - 24 - 127 = 169.
  keys_.push_back({KeyKind::Space, Rect::make(area.x() + 2 * kGap + wide, y, area.width() - 4 * kGap - 2 * wide, rowHeight),
                   "space", " "});
  keys_.push_back({KeyKind::Return, Rect::make(area.maxX() - kGap - wide, y, wide, rowHeight), "return", ""});
}

std::optional<std::size_t> KeyboardLayout::keyIndexAt(Point p) const {
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    if (keys_[i].frame.contains(p)) return i;
  }
  return std::nullopt;
}

}  // namespace platform
