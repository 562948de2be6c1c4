// The usage-analytics client: started once at launch, then told when each page view begins and
// ends. Names are page names ("LoginViewController", "MapViewController").
#pragma once

#include <memory>
#include <string>

#include "platform/services/CallLog.h"

namespace platform {

class UsageAnalytics {
 public:
  virtual ~UsageAnalytics() = default;
  virtual void start(const std::string& appKey, int reportPolicy, const std::string& channel) = 0;
  virtual void setAppVersion(const std::string& version) = 0;
  virtual void setCrashReportEnabled(bool enabled) = 0;
  virtual void beginLogPageView(const std::string& pageName) = 0;
  virtual void endLogPageView(const std::string& pageName) = 0;
};

// Records every call ("analytics").
class RecordingUsageAnalytics : public UsageAnalytics, public CallRecorder {
 public:
  RecordingUsageAnalytics() : CallRecorder("analytics") {}
  void start(const std::string& appKey, int reportPolicy, const std::string& channel) override;
  void setAppVersion(const std::string& version) override;
  void setCrashReportEnabled(bool enabled) override;
  void beginLogPageView(const std::string& pageName) override;
  void endLogPageView(const std::string& pageName) override;
};

UsageAnalytics& usageAnalytics();
// Installs `analytics` (empty: a fresh recording stand-in on next use); returns the previous one.
std::shared_ptr<UsageAnalytics> setUsageAnalytics(std::shared_ptr<UsageAnalytics> analytics);

}  // namespace platform
