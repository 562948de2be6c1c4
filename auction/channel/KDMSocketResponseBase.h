// One JSON message of the auction channel, as every record reads it: the login status and the
// kind of push. The login reply is read as this record alone; pushes are read as one of its two
// subclasses. Records are made once and then only read, so they can cross threads freely.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace app {

class KDMSocketResponseBase {
 public:
  // What `responseStatus` says of a push.
  enum Status : unsigned {
    kStatusSessionInvalid = 0,  // "result" "1": the login session ended elsewhere
    kStatusAdd = 1,             // bidding has started
    kStatusUpdate = 2,          // a new price
    kStatusDeal = 3,            // the auction has ended
    kStatusOther = 4,           // anything else: not delivered after a subscription
  };

  // `dictionary` may be anything (none, an array, a text): it then counts as an object without
  // keys.
  explicit KDMSocketResponseBase(const std::optional<nlohmann::json>& dictionary);
  virtual ~KDMSocketResponseBase() = default;

  // 0 when "result" is the text "0" (a number 0 reads as that text); 1 otherwise.
  unsigned responseLoginStatus() const { return responseLoginStatus_; }
  unsigned responseStatus() const { return responseStatus_; }

 private:
  unsigned responseLoginStatus_ = 1;
  unsigned responseStatus_ = kStatusOther;
};

}  // namespace app
