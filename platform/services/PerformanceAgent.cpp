#include "platform/services/PerformanceAgent.h"

#include "platform/services/ServiceSlot.h"

namespace platform {

void RecordingPerformanceAgent::setOptionValue(int value) {
  record("setOptionValue", nlohmann::json::array({value}));
}

void RecordingPerformanceAgent::start(const std::string& appId) {
  record("start", nlohmann::json::array({appId}));
}

PerformanceAgent& performanceAgent() { return detail::serviceSlot<PerformanceAgent, RecordingPerformanceAgent>().get(); }
std::shared_ptr<PerformanceAgent> setPerformanceAgent(std::shared_ptr<PerformanceAgent> agent) {
  return detail::serviceSlot<PerformanceAgent, RecordingPerformanceAgent>().set(std::move(agent));
}

}  // namespace platform
