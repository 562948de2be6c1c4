/*
 * Formats service calls as text and keeps bounded histories of them, each guarded by its own
 * mutex. A recorder hands every call first to its own log and then to the process-wide one, taking
 * the two locks one after the other.
 */
#include "platform/services/CallLog.h"

namespace platform {

std::string ServiceCall::text() const {
  std::string out = service + "." + operation + "(";
  bool first = true;
  if (arguments.is_array()) {
    for (const auto& argument : arguments) {
      if (!first) out += ", ";
      first = false;
      // Replace rather than throw: a caller may hand over text that is not valid UTF-8.
      out += argument.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
  }
  return out + ")";
}

bool operator==(const ServiceCall& a, const ServiceCall& b) {
  return a.service == b.service && a.operation == b.operation && a.arguments == b.arguments;
}

void CallLog::record(ServiceCall call) {
  std::lock_guard lock(mutex_);
  // Room is made before adding, so the deque never exceeds kKeptCalls: with 1000 held, the next
  // call pushes out the oldest.
  if (calls_.size() == kKeptCalls) calls_.pop_front();
  calls_.push_back(std::move(call));
}

std::vector<ServiceCall> CallLog::calls() const {
  std::lock_guard lock(mutex_);
  return {calls_.begin(), calls_.end()};
}

std::vector<std::string> CallLog::texts() const {
  std::vector<std::string> out;
  // Formats from the copy calls() returns, so no lock is held meanwhile; mutex_ must not be taken
  // here, as calls() locks it and it is not recursive.
  for (const auto& call : calls()) out.push_back(call.text());
  return out;
}

void CallLog::clear() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

CallLog& serviceCallLog() {
  static CallLog log;
  return log;
}

void CallRecorder::record(std::string operation, nlohmann::json arguments) {
  ServiceCall call{service_, std::move(operation), std::move(arguments)};
  log_.record(call);
  serviceCallLog().record(std::move(call));
}

}  // namespace platform
