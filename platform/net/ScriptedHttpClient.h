// The HTTP client for unit tests: it records every request and answers from a script, on the
// scheduler's clock (with the simulated scheduler nothing arrives until the test runs it).
//
// A rule answers every request whose absolute URL contains its text; the newest matching rule
// wins. A request that no rule matches waits in pending() until the test answers it.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/HttpClient.h"

namespace platform {

struct ScriptedReply {
  int status = 200;
  HttpHeaders headers;
  std::string body;
  std::optional<HttpError> transportError;  // set: the request fails with it instead
  Seconds delay = 0;                        // on the scheduler's clock
  std::vector<double> uploadProgress;       // fractions reported before the end
  std::vector<double> downloadProgress;
  // For callers that read the body in pieces: the pieces, in order (empty: the body as one
  // piece). They follow the head, which arrives first, on the same delay.
  std::vector<std::string> pieces;

  static ScriptedReply withBody(std::string body, int status = 200);
  static ScriptedReply failure(HttpError::Kind kind, int code = 0, std::string text = "scripted failure");
  ScriptedReply after(Seconds seconds) &&;
};

class ScriptedHttpClient : public HttpClient {
 public:
  struct Record {
    HttpRequest request;  // as sent, with the User-Agent the client added
    std::string absoluteUrl;
    Seconds time = 0;
    std::weak_ptr<HttpOperation> operation;
  };

  void replyTo(std::string urlPart, ScriptedReply reply);
  void clearRules();

  std::vector<Record> requests() const;
  std::size_t requestCount() const;
  // The newest request whose absolute URL contains `urlPart`.
  std::optional<Record> lastRequest(const std::string& urlPart = "") const;

  // Operations that no rule answered and that are still running, oldest first.
  std::vector<std::shared_ptr<HttpOperation>> pending() const;
  // Answers a pending operation; false when it is not pending (answered, cancelled, unknown).
  bool answer(const std::shared_ptr<HttpOperation>& operation, ScriptedReply reply);

 protected:
  void enqueue(const std::shared_ptr<HttpOperation>& operation) override;

 private:
  static void play(const std::shared_ptr<HttpOperation>& operation, const ScriptedReply& reply);

  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, ScriptedReply>> rules_;
  std::vector<Record> records_;
  std::vector<std::shared_ptr<HttpOperation>> pending_;
};

}  // namespace platform
