/*
 * Writes each agent call to the call log with its arguments as a JSON array, and keeps the
 * process's one agent in a slot that builds a recorder when it is first needed.
 */
#include "platform/services/PerformanceAgent.h"

#include "platform/services/ServiceSlot.h"

namespace platform {

void RecordingPerformanceAgent::setOptionValue(int value) {
  record("setOptionValue", nlohmann::json::array({value}));
}

void RecordingPerformanceAgent::start(const std::string& appId) {
  record("start", nlohmann::json::array({appId}));
}

namespace {
// A function-local static is built on first call, so start-up order does not matter.
detail::ServiceSlot<PerformanceAgent, RecordingPerformanceAgent>& performanceAgentSlot() {
  static detail::ServiceSlot<PerformanceAgent, RecordingPerformanceAgent> s;
  return s;
}
}  // namespace

PerformanceAgent& performanceAgent() { return performanceAgentSlot().get(); }
std::shared_ptr<PerformanceAgent> setPerformanceAgent(std::shared_ptr<PerformanceAgent> agent) {
  return performanceAgentSlot().set(std::move(agent));
}

}  // namespace platform
