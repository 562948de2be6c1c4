/*
 * Requests the deposit for the current session and passes an accepted amount to UserManager.
 * refresh only starts the request; learnFrom does the storing when the reply arrives.
 */
#include "money/AvailableDeposit.h"

#include <memory>

#include "core/net/KDMNetworkEngines.h"
#include "core/session/UserManager.h"

namespace app {

void AvailableDeposit::learnFrom(const KDMGetDepositResponse& reply, const std::optional<std::string>& sessionId) {
  if (reply.result() != 0 || !reply.currActiveBalance()) return;
  UserManager::sharedInstance().setFund(*reply.currActiveBalance(), sessionId);
}

void AvailableDeposit::refresh() {
  const auto& user = UserManager::sharedInstance().currentUser();
  const std::optional<std::string> sessionId = user ? user->sessionId : std::nullopt;
  if (!sessionId || sessionId->empty()) return;
  auto engine = KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net);
  if (!engine) return;
  auto api = std::make_shared<KDMGetDepositAPI>(sessionId);
  // Captures the session by value, so the amount is handed over with the session that asked, even
  // if another dealer has signed in since.
  api->setSuccessBlock([sessionId](const std::shared_ptr<KDMNetworkResponseBase>& response) {
    if (auto reply = std::dynamic_pointer_cast<KDMGetDepositResponse>(response)) learnFrom(*reply, sessionId);
  });
  api->startInEngine(engine);
}

}  // namespace app
