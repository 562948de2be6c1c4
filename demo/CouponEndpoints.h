// The demo marketplace's coupon endpoints on the PHP host: the dealer's coupons of each kind, a
// page at a time, and coupons taken by the code of an activity; and on the share host the share
// content of a lottery won.
//
// The PHP host knows the dealer by "dealer_id" and checks "sn" as the real one does: the sorted
// pairs "key=value" joined by "&", the back end's key appended, lower-case MD5. A wrong "sn" is
// refused with code "-1" and the message "签名错误".
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "demo/CoreEndpoints.h"
#include "demo/Server.h"

namespace demo {

// The PHP back end's key appended to the signed pairs.
inline constexpr char kPhpSnKey[] = "Tz7WpXc2HsLf9AvJ";
// Activities whose code gives coupons, and one that has ended.
inline constexpr char kCodeActivity[] = "A1001";
inline constexpr char kEndedCodeActivity[] = "A1009";
// The won car whose lottery result can be shared; "OD1003" to "OD1008" answer result 3 to 8.
inline constexpr char kShareableOrder[] = "OD1001";

class CouponMarket {
 public:
  // Kinds as the list requests name them.
  enum class Kind { Unused = 1, Used = 2, Expired = 3 };

  CouponMarket();

  // The dealer's coupons of a kind (by vendor id), newest first.
  std::vector<nlohmann::json> coupons(const std::string& dealerId, Kind kind) const;
  void setCoupons(const std::string& dealerId, Kind kind, std::vector<nlohmann::json> coupons);
  // A new unused coupon of `faceValue` yuan obtained by `getMethod`; its number.
  std::string addUnused(const std::string& dealerId, int faceValue, const std::string& getMethod);
  // Whether the dealer took part in the code activity already; marks it.
  bool takePart(const std::string& dealerId, const std::string& aid);

 private:
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, int>, std::vector<nlohmann::json>> coupons_;
  std::set<std::pair<std::string, std::string>> takenActivities_;
  std::uint64_t couponCounter_ = 0;
};

// The PHP "sn" of the fields (every field but "sn").
std::string phpSn(const std::map<std::string, std::string>& fields);

// Seeds coupons for the seeded dealers (dozens of each kind for "demo", none unused for
// "lowfund") and registers:
//   POST "/php/api/api_activity/my_coupons"   "dealer_id", "reqType" 1-3, "currentPage", "pageSize"
//   POST "/php/api/api_activity/get_coupon"   "dealer_id", "dealer_userid", "type" "9", "aid"
//   POST "/share/LuckDraw/GetShareContent.ashx" "sessionId", "orderId": a lottery's share content
std::shared_ptr<CouponMarket> installCouponEndpoints(Server& server, std::shared_ptr<CoreMarket> core);

}  // namespace demo
