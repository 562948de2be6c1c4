// What the app asked of the outside services, in order. Every stand-in writes each call it gets
// to its own log and to one process-wide log, so a test can read one service's calls or the order
// across services (the launch sequence starts five of them one after the other).
// A log keeps only the most recent calls, so a client left running, opening push after push for
// weeks, does not grow with them.
// Thread-safe: sound and vibration are asked for from background queues.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

struct ServiceCall {
  std::string service;    // "analytics", "push", ...
  std::string operation;  // the interface's method name
  nlohmann::json arguments = nlohmann::json::array();

  // `service.operation(arg, arg)`, each argument as compact JSON ("text" quoted, null for none).
  std::string text() const;
};

bool operator==(const ServiceCall& a, const ServiceCall& b);

class CallLog {
 public:
  // How many of the most recent calls a log keeps; older ones are let go.
  static constexpr std::size_t kKeptCalls = 1000;

  void record(ServiceCall call);
  std::vector<ServiceCall> calls() const;
  std::vector<std::string> texts() const;  // text() of each call, in order
  void clear();

 private:
  mutable std::mutex mutex_;
  std::deque<ServiceCall> calls_;
};

// Every stand-in's calls in the order they were made.
CallLog& serviceCallLog();

// Base of the stand-ins: records into its own log and the process-wide one.
class CallRecorder {
 public:
  explicit CallRecorder(std::string service) : service_(std::move(service)) {}
  virtual ~CallRecorder() = default;

  std::vector<ServiceCall> calls() const { return log_.calls(); }
  std::vector<std::string> callTexts() const { return log_.texts(); }

 protected:
  void record(std::string operation, nlohmann::json arguments = nlohmann::json::array());

 private:
  std::string service_;
  CallLog log_;
};

}  // namespace platform
