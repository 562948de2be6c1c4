/*
 * Plays a camera code reader from preset values, with no real camera behind it. Calls from the app
 * are logged through record, and the camera flag, the running flag and the handler share one
 * mutex. A report gets through only after setCameraAvailable(true), then startSession and an
 * attached handler; injectCodes then posts the texts to the main queue together with a copy of
 * that handler.
 */
#include "platform/services/CodeScanner.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/services/ServiceSlot.h"

namespace platform {

using nlohmann::json;

namespace {

const char* typeName(MachineCodeType type) {
  switch (type) {
    case MachineCodeType::QR: return "QR";
    case MachineCodeType::Code39: return "Code39";
    case MachineCodeType::Code128: return "Code128";
    case MachineCodeType::Code39Mod43: return "Code39Mod43";
    case MachineCodeType::EAN13: return "EAN13";
    case MachineCodeType::EAN8: return "EAN8";
    case MachineCodeType::Code93: return "Code93";
  }
  // Reached only by a value outside the enumerators, such as a cast integer.
  return "unknown";
}

}  // namespace

bool ScriptedCodeScanner::startSession() {
  record("startSession");
  std::lock_guard lock(mutex_);
  // Assigned rather than set to true, so a start without a camera also ends a session that was
  // running.
  running_ = cameraAvailable_;
  return running_;
}

void ScriptedCodeScanner::stopSession() {
  record("stopSession");
  std::lock_guard lock(mutex_);
  running_ = false;
}

bool ScriptedCodeScanner::isRunning() const {
  std::lock_guard lock(mutex_);
  return running_;
}

void ScriptedCodeScanner::setCodeTypes(const std::vector<MachineCodeType>& types) {
  json names = json::array();
  for (auto type : types) names.push_back(typeName(type));
  // The names go in as one list argument: QR and EAN13 are logged as [["QR","EAN13"]].
  record("setCodeTypes", json::array({names}));
}

void ScriptedCodeScanner::setRegionOfInterest(RegionOfInterest region) {
  record("setRegionOfInterest", json::array({region.x, region.y, region.width, region.height}));
}

void ScriptedCodeScanner::setReportHandler(CodeReportHandler handler) {
  record("setReportHandler", json::array({static_cast<bool>(handler)}));
  std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
}

void ScriptedCodeScanner::setCameraAvailable(bool available) {
  std::lock_guard lock(mutex_);
  // Takes effect at the next startSession; a session already running goes on.
  cameraAvailable_ = available;
}

bool ScriptedCodeScanner::injectCodes(std::vector<std::string> codes) {
  CodeReportHandler handler;
  {
    std::lock_guard lock(mutex_);
    if (!running_ || !handler_) return false;
    // Copied, so the handler stays attached for later reports and is called without the mutex
    // held.
    handler = handler_;
  }
  mainQueue().async([handler = std::move(handler), codes = std::move(codes)] { handler(codes); });
  return true;
}

namespace {
detail::ServiceSlot<CodeScanner, ScriptedCodeScanner>& codeScannerSlot() {
  static detail::ServiceSlot<CodeScanner, ScriptedCodeScanner> s;
  return s;
}
}  // namespace

CodeScanner& codeScanner() { return codeScannerSlot().get(); }
std::shared_ptr<CodeScanner> setCodeScanner(std::shared_ptr<CodeScanner> scanner) {
  return codeScannerSlot().set(std::move(scanner));
}

}  // namespace platform
