// The camera's code reader: a capture session with a metadata output that reports the QR and bar
// codes it sees. Reports come on the main queue as the list of decoded texts (possibly empty).
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/services/CallLog.h"

namespace platform {

enum class MachineCodeType { QR, Code39, Code128, Code39Mod43, EAN13, EAN8, Code93 };

// In the output's rotated unit coordinates.
struct RegionOfInterest {
  double x = 0;
  double y = 0;
  double width = 1;
  double height = 1;
};

using CodeReportHandler = std::function<void(const std::vector<std::string>& codes)>;

class CodeScanner {
 public:
  virtual ~CodeScanner() = default;
  // Opens the camera and starts reading. False when there is no camera or access is refused:
  // then nothing is ever reported.
  virtual bool startSession() = 0;
  // Stops reading; reports already on their way to the main queue still arrive.
  virtual void stopSession() = 0;
  virtual bool isRunning() const = 0;
  virtual void setCodeTypes(const std::vector<MachineCodeType>& types) = 0;
  virtual void setRegionOfInterest(RegionOfInterest region) = 0;
  // Who gets the reports; an empty handler detaches.
  virtual void setReportHandler(CodeReportHandler handler) = 0;
};

// Records every call ("scanner") and reports what a test injects. No camera until scripted.
class ScriptedCodeScanner : public CodeScanner, public CallRecorder {
 public:
  ScriptedCodeScanner() : CallRecorder("scanner") {}
  bool startSession() override;
  void stopSession() override;
  bool isRunning() const override;
  void setCodeTypes(const std::vector<MachineCodeType>& types) override;
  void setRegionOfInterest(RegionOfInterest region) override;
  void setReportHandler(CodeReportHandler handler) override;

  void setCameraAvailable(bool available);
  // The camera sees `codes` (empty: a report with nothing decoded). Queued on the main queue for
  // the handler attached now; false (nothing queued) when the session is not running or nobody
  // is attached.
  bool injectCodes(std::vector<std::string> codes);
  bool injectCode(std::string code) { return injectCodes({std::move(code)}); }
  bool injectEmptyReport() { return injectCodes({}); }

 private:
  mutable std::mutex mutex_;
  bool cameraAvailable_ = false;
  bool running_ = false;
  CodeReportHandler handler_;
};

CodeScanner& codeScanner();
// Installs `scanner` (empty: a fresh stand-in on next use); returns the previous one.
std::shared_ptr<CodeScanner> setCodeScanner(std::shared_ptr<CodeScanner> scanner);

}  // namespace platform
