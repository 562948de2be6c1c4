/*
 * Logs analytics calls with their arguments in parameter order, and keeps the current client in a
 * process-wide slot. Nothing here checks call order, so the log shows just what the app did.
 */
#include "platform/services/UsageAnalytics.h"

#include "platform/services/ServiceSlot.h"

namespace platform {

using nlohmann::json;

void RecordingUsageAnalytics::start(const std::string& appKey, int reportPolicy,
                                    const std::string& channel) {
  // The policy is logged as a plain number between the two strings.
  record("start", json::array({appKey, reportPolicy, channel}));
}

void RecordingUsageAnalytics::setAppVersion(const std::string& version) {
  record("setAppVersion", json::array({version}));
}

void RecordingUsageAnalytics::setCrashReportEnabled(bool enabled) {
  record("setCrashReportEnabled", json::array({enabled}));
}

void RecordingUsageAnalytics::beginLogPageView(const std::string& pageName) {
  record("beginLogPageView", json::array({pageName}));
}

// Page views are not paired up: an end without its begin is recorded like any other.
void RecordingUsageAnalytics::endLogPageView(const std::string& pageName) {
  record("endLogPageView", json::array({pageName}));
}

namespace {
detail::ServiceSlot<UsageAnalytics, RecordingUsageAnalytics>& usageAnalyticsSlot() {
  static detail::ServiceSlot<UsageAnalytics, RecordingUsageAnalytics> s;
  return s;
}
}  // namespace

// Builds the recorder if the slot is empty, so it never returns a null reference.
UsageAnalytics& usageAnalytics() { return usageAnalyticsSlot().get(); }
std::shared_ptr<UsageAnalytics> setUsageAnalytics(std::shared_ptr<UsageAnalytics> analytics) {
  return usageAnalyticsSlot().set(std::move(analytics));
}

}  // namespace platform
