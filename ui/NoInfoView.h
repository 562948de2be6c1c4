// Empty states of lists: a picture and a line of text laid over a table view when it has nothing
// to show, chosen by a small type code. A tap on the picture runs the page's callback (pages pass
// one with the failed-load type, to request again).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/ui/TableView.h"

namespace app {

inline constexpr int kNoInfoIconTag = 9100;
inline constexpr int kNoInfoTextTag = 9102;
inline constexpr int kNoInfoButtonTag = 9103;

struct NoInfoContent {
  std::string iconName;  // empty: no picture
  std::string message;
};

// The picture and text of a type; an unknown type has neither.
NoInfoContent noInfoContentOfType(int type);

// Replaces any earlier empty state of the table with the one of `type`, sized for it.
void showNoInfoViewOfType(platform::TableView& table, int type, std::function<void()> canClick);
// The same with a free text under the named picture (180 x 180 at the top).
void showNoInfoViewWithMessage(platform::TableView& table, const std::string& message,
                               const std::string& iconImageSting, std::function<void()> canClick);
// Removes the picture, its button and the text; nothing when the table shows no empty state.
void removeNoInfoView(platform::TableView& table);

}  // namespace app
