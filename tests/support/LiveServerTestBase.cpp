/*
 * Starts the marketplace in the constructor and points the app at its authority there, before a
 * test body runs; SetUp then reports a failed listen.
 */
#include "tests/support/LiveServerTestBase.h"

#include "core/net/KDMNetworkEngines.h"
#include "core/net/ServerAuthority.h"

namespace app::test {

LiveServerTestBase::LiveServerTestBase()
    : scheduler_(platform::ThreadedScheduler::make(2)),
      environment_(AppTestOptions{.scheduler = scheduler_, .dataFolderPrefix = "kdm-live", .resetEnvironment = true}),
      server_(std::make_unique<demo::Server>()) {
  // The tests read what the client sent.
  server_->keepRequests();
  setServerAuthorityOverride(authority());
}

void LiveServerTestBase::SetUp() { ASSERT_TRUE(server_->isListening()) << server_->listenError(); }

std::string LiveServerTestBase::authority() const {
  const std::string base = server_->baseUrl();  // "http://127.0.0.1:PORT"
  const auto start = base.find("://");
  std::string rest = base.substr(start == std::string::npos ? 0 : start + 3);
  if (auto slash = rest.find('/'); slash != std::string::npos) rest.resize(slash);
  return rest;
}

bool LiveServerTestBase::runMainUntil(const std::function<bool()>& done, double timeout) {
  // The default 10 seconds become a bound of 60.
  return scheduler_->runUntil(done, timeout * kLoadFactor);
}

void LiveServerTestBase::runMainFor(double seconds) {
  scheduler_->runUntil([] { return false; }, seconds);
}

}  // namespace app::test
