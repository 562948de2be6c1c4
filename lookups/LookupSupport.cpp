/*
 * Small stateless helpers for the lookup pages. The ids and the engine are fetched anew on each
 * call and nothing is cached here, while the text and button helpers work only on what they are
 * given.
 */
#include "lookups/LookupSupport.h"

#include <cmath>
#include <cstdio>

#include "core/net/KDMNetworkEngines.h"
#include "core/session/UserManager.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/Text.h"

namespace app {

// Read from the current user at call time, so it follows a change of user; none when nobody is
// signed in.
std::optional<std::string> LookupSupport::sessionId() {
  auto user = UserManager::sharedInstance().currentUser();
  return user ? user->sessionId : std::nullopt;
}

std::optional<std::string> LookupSupport::vendorId() {
  auto user = UserManager::sharedInstance().currentUser();
  return user ? user->vendorId : std::nullopt;
}

std::optional<std::string> LookupSupport::userId() {
  auto user = UserManager::sharedInstance().currentUser();
  return user ? user->userId : std::nullopt;
}

std::shared_ptr<KDMNetworkAPIEngine> LookupSupport::mainEngine() {
  return KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net);
}

std::string LookupSupport::createDateNow() {
  char text[64];
  // Half a second past 1700000000 becomes "1700000000.500000", 17 characters, and snprintf cuts
  // off whatever would overrun the buffer.
  std::snprintf(text, sizeof text, "%f", platform::environment().now());
  return text;
}

std::optional<platform::TextRange> LookupSupport::rangeOf(const std::string& text, const std::string& piece,
                                                          std::size_t from) {
  if (piece.empty()) return std::nullopt;
  const auto at = text.find(piece, from);
  if (at == std::string::npos) return std::nullopt;
  // find counts UTF-8 bytes while attributed text counts UTF-16 units, so both numbers are
  // converted. For "3" in "扣分：3" the byte offset 9 becomes location 3, with length 1.
  return platform::TextRange{platform::utf16Length(std::string_view(text).substr(0, at)), platform::utf16Length(piece)};
}

void LookupSupport::colour(platform::AttributedString& text, const std::string& piece, platform::Color color) {
  if (auto range = rangeOf(text.string(), piece)) text.addAttributes({.color = color}, *range);
}

}  // namespace app

namespace app {

void LookupSupport::stretch(platform::Button& button, const char* normal, const char* pressed, double cap) {
  const platform::EdgeInsets caps{cap, cap, cap, cap};
  button.setBackgroundImage(platform::Image::named(normal).resizableImage(caps), platform::ControlState::Normal);
  button.setBackgroundImage(platform::Image::named(pressed).resizableImage(caps), platform::ControlState::Highlighted);
}

void LookupSupport::setFittingTitle(platform::Button& button, const std::string& title, double size) {
  // A point clear of each edge.
  const double room = button.bounds().width() - 2;
  // Measured at the full size first: at size 16, with 100 points of room and 130 needed, 12.3 is
  // floored to 12. A button not laid out yet has no positive room and keeps the full size, so its
  // bounds must be set before this call.
  const double needed = platform::text::width(title, platform::Font::system(size));
  // Whole half points, so the type stays as crisp as the page's own sizes.
  const double fitted = needed > room && room > 0 ? std::floor(size * room / needed * 2) / 2 : size;
  button.setTitle(title, platform::ControlState::Normal);
  button.titleLabel()->setFont(platform::Font::system(fitted));
  button.setNeedsLayout();
}

std::shared_ptr<platform::Label> LookupSupport::tipsStrip(const std::string& text) {
  auto strip = platform::makeView<platform::Label>(platform::Rect::make(0, 0, 0, 0));
  strip->setFont(platform::Font::system(13));
  strip->setTextColor(platform::Color::rgb(132, 132, 132));
  strip->setBackgroundColor(platform::Color::rgb(255, 246, 232));
  strip->setTextAlignment(platform::TextAlignment::Center);
  strip->setNumberOfLines(2);
  // Keeps the text from spilling out when the page gives the strip less height than the text
  // needs, zero included.
  strip->setClipsToBounds(true);
  strip->setText(text);
  return strip;
}

}  // namespace app
