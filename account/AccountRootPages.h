// The two account pages that take over the window (registration success, application complete)
// are slid in by the shell's root navigator, which this subsystem cannot reach; the shell hands
// over how at start.
#pragma once

#include <functional>

namespace app {

struct AccountRootPageShowers {
  std::function<void()> showRegisterSuccess;
  std::function<void()> showApplyAuctionCompletion;
};

void installAccountRootPageShowers(AccountRootPageShowers showers);
const AccountRootPageShowers& accountRootPageShowers();

}  // namespace app
