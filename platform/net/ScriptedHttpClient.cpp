/*
 * Plays the server's part by turning each request into a record and a series of posts on its
 * operation. enqueue() picks a rule; a request without one waits in pending_ until answer() takes
 * it out, and both ways end in play(). One mutex guards the rules, records and waiting operations,
 * and it is released before play() runs.
 */
#include "platform/net/ScriptedHttpClient.h"

#include <algorithm>

namespace platform {

ScriptedReply ScriptedReply::withBody(std::string body, int status) {
  ScriptedReply reply;
  reply.status = status;
  reply.body = std::move(body);
  return reply;
}

ScriptedReply ScriptedReply::failure(HttpError::Kind kind, int code, std::string text) {
  ScriptedReply reply;
  HttpError error;
  error.kind = kind;
  error.code = code;
  error.text = std::move(text);
  reply.transportError = std::move(error);
  return reply;
}

// Callable only on a temporary, so it chains onto a factory call and moves the reply along instead
// of copying it.
ScriptedReply ScriptedReply::after(Seconds seconds) && {
  delay = seconds;
  return std::move(*this);
}

void ScriptedHttpClient::replyTo(std::string urlPart, ScriptedReply reply) {
  std::lock_guard lock(mutex_);
  rules_.emplace_back(std::move(urlPart), std::move(reply));
}

void ScriptedHttpClient::clearRules() {
  std::lock_guard lock(mutex_);
  rules_.clear();
}

std::vector<ScriptedHttpClient::Record> ScriptedHttpClient::requests() const {
  std::lock_guard lock(mutex_);
  return records_;
}

std::size_t ScriptedHttpClient::requestCount() const {
  std::lock_guard lock(mutex_);
  return records_.size();
}

std::optional<ScriptedHttpClient::Record> ScriptedHttpClient::lastRequest(
    const std::string& urlPart) const {
  std::lock_guard lock(mutex_);
  for (auto it = records_.rbegin(); it != records_.rend(); ++it) {
    // An empty text is found in any URL, so the default argument gives the newest request of all.
    if (it->absoluteUrl.find(urlPart) != std::string::npos) return *it;
  }
  return std::nullopt;
}

std::vector<std::shared_ptr<HttpOperation>> ScriptedHttpClient::pending() const {
  std::vector<std::shared_ptr<HttpOperation>> out;
  std::lock_guard lock(mutex_);
  // An operation that stopped running while it waited stays in the list until the next enqueue()
  // sweeps it, so it is filtered out here.
  std::copy_if(pending_.begin(), pending_.end(), std::back_inserter(out),
               [](const auto& op) { return op->isRunning(); });
  return out;
}

bool ScriptedHttpClient::answer(const std::shared_ptr<HttpOperation>& operation, ScriptedReply reply) {
  {
    std::lock_guard lock(mutex_);
    auto it = std::find(pending_.begin(), pending_.end(), operation);
    if (it == pending_.end()) return false;
    // Removed under the lock, so of two answers to one operation only the first is played.
    pending_.erase(it);
  }
  if (!operation->isRunning()) return false;
  play(operation, reply);
  return true;
}

void ScriptedHttpClient::enqueue(const std::shared_ptr<HttpOperation>& operation) {
  std::optional<ScriptedReply> reply;
  {
    std::lock_guard lock(mutex_);
    records_.push_back({operation->request(), operation->absoluteUrl(), now(), operation});
    for (auto it = rules_.rbegin(); it != rules_.rend(); ++it) {
      if (operation->absoluteUrl().find(it->first) != std::string::npos) {
        // Copied, because the rules may be changed once the lock is released.
        reply = it->second;
        break;
      }
    }
    std::erase_if(pending_, [](const auto& op) { return !op->isRunning(); });
    if (!reply) pending_.push_back(operation);
  }
  if (reply) play(operation, *reply);
}

void ScriptedHttpClient::play(const std::shared_ptr<HttpOperation>& operation,
                              const ScriptedReply& reply) {
  // All posts carry the same delay, so the order of these calls sets the order of arrival:
  // progress, head, pieces, then the end.
  for (double fraction : reply.uploadProgress) operation->postUploadProgress(fraction, reply.delay);
  for (double fraction : reply.downloadProgress) {
    operation->postDownloadProgress(fraction, reply.delay);
  }
  if (reply.transportError) {
    operation->postError(*reply.transportError, reply.delay);
    return;
  }
  // A body of exactly the limit passes; a larger one fails before any head or piece is posted.
  if (reply.body.size() > operation->request().maxReplyBytes) {
    HttpError error;
    error.kind = HttpError::Kind::TooLarge;
    error.text = "reply larger than " + std::to_string(operation->request().maxReplyBytes) + " bytes refused";
    operation->postError(std::move(error), reply.delay);
    return;
  }
  HttpResponse response;
  response.status = reply.status;
  response.headers = reply.headers;
  response.body = reply.body;
  operation->postResponseHead(response, reply.delay);
  // Pieces are not joined into the final response, which carries the body, so a script for a
  // caller that reads both must set both.
  if (reply.pieces.empty()) {
    operation->postBodyPiece(reply.body, reply.delay);
  } else {
    for (const auto& piece : reply.pieces) operation->postBodyPiece(piece, reply.delay);
  }
  operation->postResponse(std::move(response), reply.delay);
}

}  // namespace platform
