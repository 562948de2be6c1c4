// The demo marketplace's coupon endpoints on the PHP host: the dealer's coupons of each kind, a
// page at a time, and coupons taken by the code of an activity; on the share host the share
// content of a lottery won; and on the main host the log-in coupon activity, whose dealers log in
// on a number of days and then take one coupon each while coupons remain.
//
// The PHP host knows the dealer by "dealer_id" and checks "sn" as the real one does: the sorted
// pairs "key=value" joined by "&", the back end's key appended, lower-case MD5. A wrong "sn" is
// refused with code "-1" and the message "签名错误".
#pragma once

#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "demo/CarCatalogue.h"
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
// The running log-in coupon activity: log in on three days, then take one coupon of 50 yuan.
inline constexpr char kLoginActivity[] = "LA2016";
inline constexpr int kLoginActivityDays = 3;
inline constexpr int kLoginActivityValue = 50;
// Seeded dealers at each stage of it (password "coupon2016" for all three): two days counted, so
// the next log-in lets the dealer take the coupon; no day counted yet; the coupon already taken.
inline constexpr char kCouponReadyDealer[] = "coupon_ready";
inline constexpr char kCouponWaitingDealer[] = "coupon_wait";
inline constexpr char kCouponTakenDealer[] = "coupon_taken";
inline constexpr char kCouponDealerPassword[] = "coupon2016";

// One dealer's place in the log-in coupon activity.
struct LoginActivityProgress {
  int loginTimes = 0;
  int own = 0;
  // The marketplace's day ("%Y-%m-%d") of the log-in counted last; "" none. Each day counts once.
  std::string reportedOn;
};

class CouponMarket {
 public:
  // Kinds as the list requests name them.
  enum class Kind { Unused = 1, Used = 2, Expired = 3 };

  // Every coupon's validity is a day of the marketplace's calendar, read from `now` (its wall
  // time): the seeded ones are dated from the day it is made, a coupon given runs 90 days from
  // its giving.
  explicit CouponMarket(std::function<std::time_t()> now = demoNow);

  // The dealer's coupons of a kind (by vendor id), newest first. With the orders known (readOrders),
  // an order's voucher is a coupon of its own (on its car, at the voucher's value): unused while the
  // order waits for payment, used once it is paid; the used coupons are those alone. An unused
  // coupon whose last valid day ("datePoint") has passed on the marketplace's clock is expired.
  std::vector<nlohmann::json> coupons(const std::string& dealerId, Kind kind) const;
  void setCoupons(const std::string& dealerId, Kind kind, std::vector<nlohmann::json> coupons);
  // A new unused coupon of `faceValue` yuan obtained by `getMethod`; its number.
  std::string addUnused(const std::string& dealerId, int faceValue, const std::string& getMethod);
  // The orders of the cars of `catalogue`, whose buyers `core` knows by vendor id.
  void readOrders(std::shared_ptr<const CarCatalogue> catalogue, std::shared_ptr<CoreMarket> core);
  // Whether the dealer took part in the code activity already; marks it.
  bool takePart(const std::string& dealerId, const std::string& aid);

  // The marketplace's day now, as a coupon's "datePoint" writes it, and one `days` from it.
  std::string dayText(int days) const;

  // The log-in coupon activity, by vendor id.
  LoginActivityProgress loginProgress(const std::string& dealerId) const;
  void setLoginProgress(const std::string& dealerId, LoginActivityProgress progress);
  int loginCouponsRemaining() const;
  void setLoginCouponsRemaining(int remaining);
  // The result text every take is refused with while the activity is ended ("-2" to "-6"), or ""
  // while it runs.
  std::string loginActivityEnd() const;
  void setLoginActivityEnd(std::string result);
  // Counts a log-in day unless one was counted today; whether it did.
  bool reportLogin(const std::string& dealerId);
  // Takes the dealer's coupon: "" and a new unused coupon, or the refusal's result text.
  std::string takeLoginCoupon(const std::string& dealerId, const std::string& aid, std::string& refusalText);

  // The coupons, the activities taken part in and the log-in activity, as the marketplace's store
  // keeps them.
  nlohmann::json snapshot() const;
  void restore(const nlohmann::json& state);

 private:
  // The coupons of the dealer's orders' vouchers of a kind (Unused or Used), newest first.
  std::vector<nlohmann::json> orderCoupons(const std::string& dealerId, Kind kind) const;


  std::function<std::time_t()> now_;
  std::shared_ptr<const CarCatalogue> catalogue_;
  std::shared_ptr<CoreMarket> core_;
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, int>, std::vector<nlohmann::json>> coupons_;
  std::set<std::pair<std::string, std::string>> takenActivities_;
  std::uint64_t couponCounter_ = 0;
  std::map<std::string, LoginActivityProgress> loginProgress_;
  int loginRemaining_ = 40;
  std::string loginEnd_;
};

// The PHP "sn" of the fields (every field but "sn").
std::string phpSn(const std::map<std::string, std::string>& fields);

// Seeds coupons for the seeded dealers (dozens unused and expired for "demo", none unused for
// "lowfund"; with a catalogue, every dealer's orders' vouchers are coupons of theirs) and registers:
//   POST "/php/api/api_activity/my_coupons"   "dealer_id", "reqType" 1-3, "currentPage", "pageSize"
//   POST "/php/api/api_activity/get_coupon"   "dealer_id", "dealer_userid", "type" "9", "aid"
//   POST "/share/LuckDraw/GetShareContent.ashx" "sessionId", "orderId": a lottery's share content
//   POST "/Activity/VoucherManager.ashx"      "sessionId", "req" {"codeIndex": 0-2, "aid"}: the
//                                             log-in report, the dealer's progress, the take
//   POST "/demo/voucher-activity"             "end" = "-2"..."-6" ends the activity with that
//                                             refusal, "" runs it again; "remain" sets the coupons left
//   POST "/Activity/GetActivityIndex.ashx"    "sessionId", "req" centre-city ids joined by "," or
//                                             "0": the banners running in those cities
//   GET  "/share/LuckDraw/MobileLottery.aspx" the lottery page
//   GET  "/m/Activity/CouponActivity.aspx"    a banner's page ("id"); "/m/HtmlPage/CommonProblemsVoucher.html"
// and seeds the three activity dealers above.
std::shared_ptr<CouponMarket> installCouponEndpoints(Server& server, std::shared_ptr<CoreMarket> core,
                                                    std::shared_ptr<CarCatalogue> catalogue = nullptr);

}  // namespace demo
