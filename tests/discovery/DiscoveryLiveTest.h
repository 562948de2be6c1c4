// The demo marketplace with the discovery endpoints, for live discovery tests, and a helper that
// runs one request to its end.
#pragma once

#include <memory>

#include "core/net/KDMNetworkEngines.h"
#include "demo/CarCatalogue.h"
#include "demo/CoreEndpoints.h"
#include "demo/DiscoveryEndpoints.h"
#include "tests/support/LiveAppTest.h"

namespace app::test {

class DiscoveryLiveTest : public LiveAppTest {
 protected:
  void SetUp() override {
    LiveAppTest::SetUp();
    market_ = demo::installCoreEndpoints(server());
    cars_ = std::make_shared<demo::CarCatalogue>(server().baseUrl());
    demo::installDiscoveryEndpoints(server(), market_, cars_);
  }
  // The reply as Reply (none when it is another class or the request failed; `failed` tells).
  template <class Reply>
  std::shared_ptr<Reply> run(std::shared_ptr<KDMNetworkAPIBase> api, bool* failed = nullptr) {
    std::shared_ptr<KDMNetworkResponseBase> answer;
    bool done = false;
    api->setSuccessBlock([&](const std::shared_ptr<KDMNetworkResponseBase>& r) { answer = r, done = true; });
    api->setFailBlock([&](const std::optional<platform::HttpError>&) {
      if (failed) *failed = true;
      done = true;
    });
    api->startInEngine(KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net));
    EXPECT_TRUE(runMainUntil([&] { return done; }, 30));
    return std::dynamic_pointer_cast<Reply>(answer);
  }

  std::shared_ptr<demo::CoreMarket> market_;
  std::shared_ptr<demo::CarCatalogue> cars_;
};

}  // namespace app::test
