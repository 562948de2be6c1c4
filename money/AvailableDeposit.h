// The dealer's available deposit as the app learns it from the deposit service. The car page
// judges bids by the signed-in dealer's stored figure (KDMUser::fund), so every accepted deposit
// reply moves that figure, and a confirmed top-up asks for the new one at once, whichever page
// shows by the time the answer comes.
#pragma once

#include <optional>
#include <string>

#include "money/KDMGetDepositAPI.h"

namespace app {

class AvailableDeposit {
 public:
  // An accepted reply's available amount becomes the stored figure, when the request was made
  // with the signed-in dealer's session (`sessionId`). A refusal or a reply without an amount
  // changes nothing.
  static void learnFrom(const KDMGetDepositResponse& reply, const std::optional<std::string>& sessionId);
  // Asks for the deposit with the signed-in dealer's session and learns from the reply; nothing
  // without a session. A failure changes nothing: the deposit page asks again when it shows.
  static void refresh();
};

}  // namespace app
