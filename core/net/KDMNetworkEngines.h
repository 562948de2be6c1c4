// The request engines by server role: where every page and service gets
// the engine its requests go through. They live in the app context, so each test case starts with
// its own; the app delegate makes a fresh set at launch (createEngines).
//
// An engine not made yet is made on first use from the host configured for its role, so a page
// works the same whether or not the launch ran before it. Main queue only.
#pragma once

#include <memory>
#include <string>

#include "core/net/NetworkAPIEngine.h"

namespace app {

class KDMNetworkEngines {
 public:
  // The six engines of the app delegate, by the server they talk to.
  enum class Role {
    Net,       // the main API host
    UnionPay,  // card payments
    Crm,       // the dealer-relations host
    Image,     // picture uploads
    Php,       // the PHP services host
    WXBack,    // the messaging-app share back end
  };

  static std::shared_ptr<KDMNetworkAPIEngine> engineForRole(Role role);
  // How the role's back end wraps its answers: "code" for the PHP and dealer-relations hosts, no
  // envelope for the upload host, "result" for the others. Every engine of a role is marked so.
  static ReplyEnvelope envelopeOfRole(Role role);
  // Puts `engine` in the role's place (null leaves the role without an engine: its requests fail
  // as unreachable). For a test that talks to a host of its own.
  static void setEngineForRole(Role role, std::shared_ptr<KDMNetworkAPIEngine> engine);
  // A new engine for every role, from the configured hosts (launch step 1).
  static void createEngines();

  // The configured host of a role, after the authority override (ServerAuthority.h; engines made
  // before an override keep their host, so set it before the launch).
  static std::string hostForRole(Role role);
  // The version-check host (its engine belongs to the version service).
  static std::string updateHost();
};

}  // namespace app
