// What the lookup pages share: the signed-in dealer's ids, the main engine, the creation time of
// a stored query, and colouring a piece of a text.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/net/NetworkAPIEngine.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

class LookupSupport {
 public:
  static std::optional<std::string> sessionId();
  static std::optional<std::string> vendorId();
  static std::optional<std::string> userId();
  static std::shared_ptr<KDMNetworkAPIEngine> mainEngine();
  // Now in seconds since 1970 written with "%f" (six decimals).
  static std::string createDateNow();
  // The UTF-16 range of the first `piece` in `text` from byte `from`; none when absent or empty.
  static std::optional<platform::TextRange> rangeOf(const std::string& text, const std::string& piece,
                                                    std::size_t from = 0);
  // Colours the first `piece` of the text, when it is there.
  static void colour(platform::AttributedString& text, const std::string& piece, platform::Color color);
  // The button's backgrounds: two named pictures stretched with equal caps, normal and pressed.
  static void stretch(platform::Button& button, const char* normal, const char* pressed, double cap = 4);
  // Sets the button's normal title in the system font of `size`, or smaller when the title would
  // run past the button's edges (a count on a half-width button of a narrow screen).
  static void setFittingTitle(platform::Button& button, const std::string& title, double size);
  // The grey-on-cream strip of hints above a list, its height set by the page.
  static std::shared_ptr<platform::Label> tipsStrip(const std::string& text);
  // The page serves the table's rows and hears its taps.
  template <class Page>
  static void serve(platform::TableView& table, Page& page) {
    auto self = page.shared_from_this();
    table.setDataSource(std::shared_ptr<platform::TableViewDataSource>(self, &page));
    table.setDelegate(std::shared_ptr<platform::TableViewDelegate>(self, &page));
  }
};

}  // namespace app
