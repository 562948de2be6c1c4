// Request classes and the app base under the names the request-layer tests use, with an engine.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkAPIEngine.h"
#include "core/net/NetworkResponseBase.h"
#include "platform/dispatch/SimulatedScheduler.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/ScriptedHttpClient.h"
#include "tests/support/AppTestBase.h"

namespace app::test {

// A main-API request with a reply class that reads one member.
class KDMProbeAPI : public KDMNetworkAPIBase {
 public:
  std::string className() const override { return "KDMProbeAPI"; }
  std::string classApiPath() const override { return "AuctionBid/Probe.ashx?"; }
  KDMParams params() const override { return {{"sessionId", "s-1"}, {"req", "{\n  \"id\" : \"7\"\n}"}}; }
};

class KDMProbeResponse : public KDMNetworkResponseBase {
 public:
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override {
    KDMNetworkResponseBase::initWithDictionary(dictionary);
    carName = platform::stringForKey(dictionary.value_or(platform::Json()), "carName");
  }
  std::optional<std::string> carName;
};
KDM_REGISTER_RESPONSE_CLASS(KDMProbeResponse);

// A request whose reply carries a list its page shows ("cars"); `countOnly` is a form of it that
// asks for something else and gets no list.
class KDMProbeListAPI : public KDMNetworkAPIBase {
 public:
  std::string className() const override { return "KDMProbeListAPI"; }
  std::string classApiPath() const override { return "AuctionBid/ProbeList.ashx?"; }
  bool needsReplyList() const override { return !countOnly; }
  bool countOnly = false;
};

class KDMProbeListResponse : public KDMNetworkResponseBase {
 public:
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override {
    KDMNetworkResponseBase::initWithDictionary(dictionary);
    if (const auto* list = requiredList(dictionary, "cars")) cars = list->size();
  }
  std::size_t cars = 0;
};
KDM_REGISTER_RESPONSE_CLASS(KDMProbeListResponse);

// A request whose reply class nobody registered.
class KDMOrphanAPI : public KDMNetworkAPIBase {
 public:
  std::string className() const override { return "KDMOrphanAPI"; }
  std::string classApiPath() const override { return "AuctionBid/Orphan.ashx?"; }
};

// What the callbacks of one request saw, in order.
struct Outcome {
  std::vector<std::string> events;
  std::shared_ptr<KDMNetworkResponseBase> response;
  std::optional<platform::HttpError> error;
  int successes = 0;
  int failures = 0;

  void attach(KDMNetworkAPIBase& api) {
    api.setSuccessBlock([this](const std::shared_ptr<KDMNetworkResponseBase>& r) {
      ++successes;
      response = r;
      events.push_back("success");
    });
    api.setFailBlock([this](const std::optional<platform::HttpError>& e) {
      ++failures;
      error = e;
      events.push_back("fail");
    });
  }
  int calls() const { return successes + failures; }
};

class RequestTest : public AppTestBase {
 protected:
  template <class A = KDMProbeAPI>
  std::shared_ptr<A> start(Outcome& outcome) {
    auto api = std::make_shared<A>();
    outcome.attach(*api);
    api->startInEngine(engine_);
    return api;
  }
  void run() { runUntilIdle(); }

  const std::shared_ptr<platform::SimulatedScheduler> scheduler_ = schedulerPtr();
  platform::ScriptedHttpClient* const client_ = &http();
  std::shared_ptr<KDMNetworkAPIEngine> engine_ = std::make_shared<KDMNetworkAPIEngine>("127.0.0.1:8100");
};

// Counts the session-expiry notifications while it lives, and notes them in an event list.
class SessionExpiryWatch {
 public:
  explicit SessionExpiryWatch(std::vector<std::string>* events = nullptr)
      : subscription_(platform::NotificationCenter::defaultCenter().addObserver(
            KDMNetworkSessionInvalidNotification, nullptr, [this, events](const platform::Notification&) {
              ++count;
              if (events) events->push_back("session-invalid");
            })) {}
  int count = 0;

 private:
  platform::Subscription subscription_;
};

}  // namespace app::test
