// The performance-monitoring agent started at launch: one option value, then the start with the
// application id. What the value means is the agent's own business.
#pragma once

#include <memory>
#include <string>

#include "platform/services/CallLog.h"

namespace platform {

class PerformanceAgent {
 public:
  virtual ~PerformanceAgent() = default;
  virtual void setOptionValue(int value) = 0;
  virtual void start(const std::string& appId) = 0;
};

// Records both calls ("performance").
class RecordingPerformanceAgent : public PerformanceAgent, public CallRecorder {
 public:
  RecordingPerformanceAgent() : CallRecorder("performance") {}
  void setOptionValue(int value) override;
  void start(const std::string& appId) override;
};

PerformanceAgent& performanceAgent();
// Installs `agent` (empty: a fresh recording stand-in on next use); returns the previous one.
std::shared_ptr<PerformanceAgent> setPerformanceAgent(std::shared_ptr<PerformanceAgent> agent);

}  // namespace platform
