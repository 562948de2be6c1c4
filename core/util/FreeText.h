#pragma once
// The one check of a free text the dealer types and the app sends (a feedback, a reason, a name):
// whether it says anything at all, and whether it holds characters no page can show as typed.
// Every such field's check passes here, so a blank of another kind (a full-width space, a
// no-break space) or a hidden control character is judged the same everywhere.

#include <string_view>

namespace app {

class FreeText {
 public:
  // Empty, or only blanks: the ASCII white space, the no-break and full-width spaces, the other
  // Unicode spaces and the zero-width characters that show nothing. Text that is no valid UTF-8
  // is not blank (it is refused as holding what cannot be shown).
  static bool isBlank(std::string_view text);
  // Whether the text holds a control character (C0, DEL, C1; a line break or tab only where
  // `lineBreaksAllowed`), a direction override or isolate (U+202A-202E, U+2066-2069), or bytes
  // that are no valid UTF-8.
  static bool hasHiddenCharacters(std::string_view text, bool lineBreaksAllowed);
};

}  // namespace app
