/*
 * Builds two JSON reply envelopes, one with a fixed "result" of "0" and one whose "code" the
 * caller chooses.
 */
#include "demo/Replies.h"

#include <utility>

namespace demo {

Response accepted(nlohmann::json data, const std::string& message) {
  return Response::json({{"result", "0"}, {"message", message}, {"data", std::move(data)}});
}

Response phpReply(const std::string& code, const std::string& message, nlohmann::json data) {
  return Response::json({{"code", code}, {"message", message}, {"data", std::move(data)}});
}

}  // namespace demo
