/*
 * Keeps the dealers' coupons and the log-in activity that hands them out, and answers the app's
 * requests about both. CouponMarket stores coupons by dealer and kind, while the vouchers of
 * orders are worked out from the car catalogue at each read. Handlers of a dealer's own data
 * settle who is asking, by signature, session or both, and then call the market, which does its
 * own locking. The dates all come from one clock given to the market, so a coupon passes from
 * unused to expired as the days go by, without a write.
 */
#include "demo/CouponEndpoints.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <optional>
#include <stdexcept>

#include "demo/Parsing.h"
#include "demo/Replies.h"
#include "demo/Snapshot.h"
#include "platform/foundation/Crypto.h"

namespace demo {

namespace {

using nlohmann::json;

// A larger page size is not refused but cut to this, and the page's start is reckoned with the cut
// size: page 2 of size 200 starts at index 50.
constexpr std::size_t kPageLimit = 50;

// A count or page of the coupon routes: a whole number a page's product of size and number holds.
constexpr long long kMostCount = 1'000'000;

// Zero is outside the range, so a caller that accepts "0" has to test for it itself.
std::optional<int64_t> positive(const std::string& text) { return wholeIn(text, 1, kMostCount); }

// The request's fields without "sn", and whether "sn" signs them.
bool signedFields(const Request& request, const std::vector<std::string>& names, std::map<std::string, std::string>& out) {
  // `out` is hashed whole, so it must come in empty: an entry left from before would change the
  // signature. The map sorts its keys, so the order of `names` does not matter.
  for (const auto& name : names) out[name] = request.field(name);
  return !request.field("sn").empty() && request.field("sn") == phpSn(out);
}

// The face value goes out as text. Number 7 gives "DJQ100007". "useCarName" is left out, not sent
// empty, when no car is named.
json coupon(std::uint64_t number, int faceValue, const std::string& date, const std::string& method,
            const std::string& carName = "") {
  json c = {{"couponId", "DJQ" + std::to_string(100000 + number)},
            {"datePoint", date},
            {"faceValue", std::to_string(faceValue)},
            {"getMethod", method}};
  if (!carName.empty()) c["useCarName"] = carName;
  return c;
}

// The seeded coupons pick from both lists by index, modulo each length. With 4 methods and 5
// values a pair comes round again after 20 coupons.
const std::vector<std::string> kMethods = {"登录有礼", "扫码领取", "幸运大抽奖", "新车商专享"};
const std::vector<int> kValues = {50, 100, 200, 300, 500};

// The method an order's voucher coupon was obtained by: the promotion of the car it bought.
constexpr char kOrderVoucherMethod[] = "竞拍促销";

// A dealer's coupons and activities are his alone: the dealer named is the session's own.
std::optional<Response> notTheDealers(const CoreMarket& core, const Request& request) {
  // Needed besides the signature: "sn" covers "dealer_id" but not the session id, so it does not
  // tie the request to that dealer's live session.
  return core.ownerRefusal(request, request.field("dealer_id"), [](const std::string& text) { return phpReply("-1", text); });
}

// The refusals have an order: signature, missing dealer, another's data, then the numbers. Someone
// who is not the dealer learns nothing about the rest of the request.
Response myCoupons(const CouponMarket& market, const CoreMarket& core, const Request& request) {
  std::map<std::string, std::string> fields;
  if (!signedFields(request, {"dealer_id", "reqType", "currentPage", "pageSize"}, fields)) {
    return phpReply("-1", "签名错误");
  }
  const auto kind = positive(fields["reqType"]);
  const auto page = positive(fields["currentPage"]);
  const auto size = positive(fields["pageSize"]);
  if (fields["dealer_id"].empty()) return phpReply("-1", "请先登录");
  if (auto refused = notTheDealers(core, request)) return *refused;
  if (!kind || *kind > 3 || !page || !size) return phpReply("-1", "参数错误");
  // The cast relies on the check just above, which leaves only 1 to 3.
  const auto all = market.coupons(fields["dealer_id"], static_cast<CouponMarket::Kind>(*kind));
  const std::size_t pageSize = std::min<std::size_t>(static_cast<std::size_t>(*size), kPageLimit);
  json list = json::array();
  // Pages count from 1: page 3 of size 10 starts at index 20. The limits keep the product below 50
  // million, so it cannot overflow.
  const std::size_t start = static_cast<std::size_t>(*page - 1) * pageSize;
  // A page past the end runs no turn of the loop and is answered as a success with an empty list.
  for (std::size_t i = start; i < all.size() && list.size() < pageSize; ++i) list.push_back(all[i]);
  return phpReply("1", "成功", list);
}

Response getCoupon(CouponMarket& market, const CoreMarket& core, const Request& request) {
  std::map<std::string, std::string> fields;
  if (!signedFields(request, {"dealer_id", "dealer_userid", "type", "aid"}, fields)) return phpReply("-1", "签名错误");
  if (fields["dealer_id"].empty() || fields["dealer_userid"].empty()) return phpReply("-1", "请先登录");
  if (auto refused = notTheDealers(core, request)) return *refused;
  // The owner check covered "dealer_id" only, and the user id is a second name for the dealer that
  // must agree with it. The session is looked up anew and may have ended since, hence the test for
  // no dealer.
  if (const auto dealer = core.sessionDealer(request); !dealer || userIdOf(*dealer) != fields["dealer_userid"]) {
    return phpReply("-1", kOthersDataText);
  }
  if (fields["type"] != "9") return phpReply("-1", "参数错误");
  if (fields["aid"] == kEndedCodeActivity) return phpReply("-1", "活动已结束");
  if (fields["aid"] != kCodeActivity) return phpReply("-1", "活动不存在");
  // This both tests and records, so it comes after the other checks: a request refused for its
  // type or activity does not use up the dealer's one turn.
  if (!market.takePart(fields["dealer_id"], fields["aid"])) return phpReply("-4", "您已参与过此活动");
  json given = json::array();
  // The "total_money" of the reply is the sum of these values written out, 100 + 200 = 300, and
  // has to change with them. Each coupon is put at the front of the list, so the 200 one ends up
  // first.
  for (int value : {100, 200}) {
    const auto number = market.addUnused(fields["dealer_id"], value, "扫码领取");
    given.push_back({{"couponId", number}, {"faceValue", std::to_string(value)}});
  }
  return Response::json({{"code", "1"}, {"message", "领取成功"}, {"data", given}, {"total_money", 300}});
}

// The share content of a won car's lottery, by order: "OD1001" shares; "OD100n" answers result n.
Response shareContent(CoreMarket& core, const Request& request) {
  // The results of this route are JSON numbers, while the voucher replies below use texts such as
  // "0" and "3".
  if (!core.sessionDealer(request)) return Response::json({{"result", 3}, {"message", "会话已失效"}});
  const std::string order = request.field("orderId");
  if (order == kShareableOrder) {
    return Response::json({{"result", 1},
                           {"title", "我在车商拍上抽中了幸运大奖！"},
                           {"content", "大众 速腾 2013款 1.4TSI 豪华型，抽中现金奖励200元"},
                           {"icon", "http://127.0.0.1:8100/Images/lottery_share.png"},
                           {"link", "http://127.0.0.1:8100/m/LuckDraw/Share.aspx?orderId=" + order},
                           {"orderId", order}});
  }
  // The length is tested first, so order[5] is in range. "OD1005" answers 5, while "OD1009" fails
  // the digit test and gets the 8 below.
  if (order.size() == 6 && order.rfind("OD100", 0) == 0 && order[5] >= '3' && order[5] <= '8') {
    return Response::json({{"result", order[5] - '0'}});
  }
  return Response::json({{"result", 8}});
}

// ---- the log-in coupon activity ----

Response voucherAccepted(json data) { return Response::json({{"result", "0"}, {"message", ""}, {"data", std::move(data)}}); }
Response voucherRefused(const std::string& result, const std::string& text) {
  return Response::json({{"result", result}, {"message", text}});
}

// The text is the key of the dealer's log-in progress, so an id stored as the number 2002 must
// give the same "2002" as a text would.
std::string vendorOf(const Dealer& dealer) {
  const auto& id = dealer.profile.value("vendorId", json());
  return id.is_string() ? id.get<std::string>() : id.dump();
}

Response voucherManager(CouponMarket& market, CoreMarket& core, const Request& request) {
  auto dealer = core.sessionDealer(request);
  if (!dealer) return CoreMarket::sessionInvalidReply();
  // With exceptions off, a text that is no JSON parses to a discarded value, which is_object()
  // turns away. "aid" must be a text at each step, though only step 2 uses it.
  json req = json::parse(request.field("req"), nullptr, false);
  if (!req.is_object() || !req.contains("codeIndex") || !req["codeIndex"].is_number_integer() || !req.contains("aid") ||
      !req["aid"].is_string()) {
    return voucherRefused("3", "请求参数错误");
  }
  const std::string vendor = vendorOf(*dealer);
  const int64_t step = req["codeIndex"].get<int64_t>();
  // A log-in that adds nothing, because today's was counted before or the activity has ended, is
  // still an accepted reply, with status 0.
  if (step == 0) {
    const bool counted = market.reportLogin(vendor);
    return voucherAccepted({{"returnStatus", counted ? 1 : 0}});
  }
  // This step changes nothing. The two reads lock separately and may be a moment apart, which does
  // no harm because step 2 checks everything again under one lock.
  if (step == 1) {
    const auto progress = market.loginProgress(vendor);
    return voucherAccepted({{"returnStatus", 0},
                            {"aid", kLoginActivity},
                            {"number", std::to_string(kLoginActivityDays)},
                            {"loginTimes", progress.loginTimes},
                            {"coupon", "1"},
                            {"amount", std::to_string(kLoginActivityValue)},
                            {"total_money", std::to_string(kLoginActivityValue)},
                            {"remain", market.loginCouponsRemaining()},
                            {"limitnum", 1},
                            {"own_num", progress.own}});
  }
  if (step != 2) return voucherRefused("3", "请求参数错误");
  std::string refusalText;
  // An empty return means the coupon was given; anything else is the result code, with its message
  // put in refusalText.
  const std::string refused = market.takeLoginCoupon(vendor, req["aid"].get<std::string>(), refusalText);
  if (!refused.empty()) return voucherRefused(refused, refusalText);
  return voucherAccepted({{"returnStatus", 0},
                          {"vouchergainlist", json::array({{{"faceValue", std::to_string(kLoginActivityValue)},
                                                            {"getMethod", "登录有礼"}}})},
                          {"total_money", std::to_string(kLoginActivityValue)}});
}

// ---- the coupon page's banners and help ----

struct CouponBanner {
  // Besides naming the banner, the id forms its page and picture addresses, and the activity page
  // finds its title by it.
  const char* id;
  const char* title;
  std::vector<std::string> cities;  // centre-city ids where it runs
};

// Built at the first call and const from then on, so handlers read it without a lock. Its order is
// the order of the banners in the reply.
const std::vector<CouponBanner>& couponBanners() {
  static const std::vector<CouponBanner> banners = {
      {"1", "登录有礼", {"201", "2401", "3001", "501"}},
      {"2", "扫码领券", {"201", "2401"}},
      {"3", "北京车商专享", {"201"}},
  };
  return banners;
}

Response activityIndex(CoreMarket& core, const Request& request) {
  if (!core.sessionDealer(request)) return CoreMarket::sessionInvalidReply();
  const std::string req = request.field("req");
  if (req.empty()) return voucherRefused("3", "请求参数错误");
  std::vector<std::string> ids;
  // Splits at the commas and keeps empty pieces: "201,,501" gives three ids, the middle one empty
  // and matching no city. The loop ends after the piece that has no comma behind it.
  for (std::size_t start = 0;;) {
    const auto comma = req.find(',', start);
    ids.push_back(req.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // "0" means every city only when it stands alone; in "0,201" it is one more id, and no banner
  // runs there.
  const bool everyCity = ids.size() == 1 && ids.front() == "0";
  json banners = json::array();
  for (const auto& banner : couponBanners()) {
    // The test is per banner, so one that runs in several of the asked cities is added once:
    // "201,2401" gives each of the three banners a single time.
    const bool runs = everyCity || std::any_of(ids.begin(), ids.end(), [&](const std::string& id) {
                        return std::find(banner.cities.begin(), banner.cities.end(), id) != banner.cities.end();
                      });
    if (!runs) continue;
    banners.push_back({{"action", "web"},
                       {"bannerTitel", banner.title},
                       {"data", core.baseUrl() + "/m/Activity/CouponActivity.aspx?id=" + banner.id},
                       {"picURL", core.baseUrl() + "/images/coupon-banner-" + banner.id + ".jpg"}});
  }
  return voucherAccepted({{"innerBanner", banners}});
}

// Both texts go in unescaped, so they must be markup written in this code, not text taken from a
// request.
Response couponHtmlPage(const std::string& title, const std::string& body) {
  Response page = Response::text("<html><head><title>" + title + "</title></head><body>" + body + "</body></html>");
  page.contentType = "text/html; charset=utf-8";
  return page;
}

// The three share a profile but for ids and names. What sets them apart is the log-in progress
// that installCouponEndpoints gives to vendor ids 2011, 2012 and 2013, so the ids there and here
// must agree.
std::vector<Dealer> loginActivityDealers() {
  auto dealer = [](const char* login, int userId, const char* vendorId, const char* name, const char* company) {
    return Dealer{login, kCouponDealerPassword,
                  {{"userId", std::to_string(userId)}, {"userName", name}, {"vendorId", vendorId},
                   {"userKey", "Cp2016kd"}, {"fund", "8000"}, {"levelName", "普通车商"}, {"currUCoins", "20"},
                   {"companyType", "1"}, {"cityId", "110100"}, {"vendorName", company}, {"cityName", "北京"},
                   {"userPhone", "13700137000"}}};
  };
  return {dealer(kCouponReadyDealer, 10094, "2011", "赵一鸣", "一鸣汽车"),
          dealer(kCouponWaitingDealer, 10092, "2012", "钱多多", "多多车行"),
          dealer(kCouponTakenDealer, 10093, "2013", "孙立", "立信二手车")};
}

}  // namespace

// The map yields the fields sorted by key: b=2 and a=1 make "a=1&b=2", with the key appended
// without a separator. A field with an empty value still takes part, as "a=".
std::string phpSn(const std::map<std::string, std::string>& fields) {
  std::string text;
  for (const auto& [key, value] : fields) {
    if (!text.empty()) text += "&";
    text += key + "=" + value;
  }
  return platform::md5Lower(text + kPhpSnKey);
}

// Negative days lie in the past: dayText(-1) is yesterday. It takes no lock, so it can be called
// inside the locked sections as well as outside them. The cast comes before the product so that
// the seconds are reckoned as time_t.
std::string CouponMarket::dayText(int days) const {
  return localTimeTextAt(now_() + static_cast<std::time_t>(days) * 24 * 3600, "%Y-%m-%d");
}

CouponMarket::CouponMarket(std::function<std::time_t()> now) : now_(now ? std::move(now) : demoNow) {
  // Dated from the marketplace's day, so that the coupons' dates stay believable whenever the demo
  // runs: unused ones run out ahead, expired ones lie behind.
  // "demo" (2001): pages of unused and expired ones. The used ones are the dealers' orders'.
  std::vector<json> unused, expired;
  // The last days run from 10 to 98 days ahead, so this list shrinks from its front as the clock
  // moves on. The counter is shared by the three loops: these coupons take 1 to 45, the next 46 to
  // 78 and the last 79 to 103.
  for (int i = 0; i < 45; ++i) {
    unused.push_back(coupon(++couponCounter_, kValues[static_cast<std::size_t>(i) % kValues.size()], dayText(10 + 2 * i),
                            kMethods[static_cast<std::size_t>(i) % kMethods.size()]));
  }
  // The days go back from yesterday in steps of five, so the list is already in the order
  // coupons() sorts by, the latest end first.
  for (int i = 0; i < 33; ++i) {
    expired.push_back(coupon(++couponCounter_, kValues[static_cast<std::size_t>(i) % kValues.size()], dayText(-1 - 5 * i),
                             kMethods[static_cast<std::size_t>(i) % kMethods.size()]));
  }
  coupons_[{"2001", static_cast<int>(Kind::Unused)}] = unused;
  coupons_[{"2001", static_cast<int>(Kind::Expired)}] = expired;
  // "coupon_ready" (2011): only expired ones, from earlier activities.
  std::vector<json> readyExpired;
  // The shifts by 2 and 1 make this list start at 200 and the second method, so that it does not
  // read like the list of the first dealer.
  for (int i = 0; i < 25; ++i) {
    readyExpired.push_back(coupon(++couponCounter_, kValues[static_cast<std::size_t>(i + 2) % kValues.size()],
                                  dayText(-30 - 6 * i), kMethods[static_cast<std::size_t>(i + 1) % kMethods.size()]));
  }
  coupons_[{"2011", static_cast<int>(Kind::Expired)}] = readyExpired;
}

// Until this is called the market knows only stored coupons. From then on the used list comes from
// the orders alone, and stored used coupons are no longer shown.
void CouponMarket::readOrders(std::shared_ptr<const CarCatalogue> catalogue, std::shared_ptr<CoreMarket> core) {
  std::lock_guard lock(mutex_);
  catalogue_ = std::move(catalogue);
  core_ = std::move(core);
}

// The caller must hold mutex_, which guards catalogue_ and core_. The lookup below then takes the
// core market's lock inside this one, so code running under the core's lock must not call into
// this market, or the two could wait for each other.
std::vector<json> CouponMarket::orderCoupons(const std::string& dealerId, Kind kind) const {
  std::vector<json> found;
  // Coupons are kept by vendor id, but an order names its buyer by user id; the dealer's record
  // leads from one to the other.
  const auto dealer = catalogue_ && core_ ? core_->dealerForVendorId(dealerId) : std::nullopt;
  // Expired vouchers are not made here: coupons() asks for the unused ones and splits off those
  // past their day.
  if (!dealer || kind == Kind::Expired) return found;
  const std::string userId = userIdOf(*dealer);
  for (const auto& car : catalogue_->carsWhere([&userId](const CatalogueCar& c) { return c.order && c.order->buyerUserId == userId; })) {
    // The filter let through only cars with an order, so there is one to refer to.
    const CarOrder& order = *car.order;
    const int value = std::atoi(order.voucherFee.c_str());
    // atoi gives 0 for an empty text or one that does not start with a number, so an order without
    // a voucher is skipped. The length test makes sure the ten characters of the day are there.
    if (value < 1 || order.dealTime.size() < 10) continue;
    // Waiting for payment the voucher is the order's unused coupon, valid a month from its deal; a
    // trade that failed before payment took none.
    const bool paid = order.publishStatus == "2" || order.publishStatus == "3";
    const bool waiting = order.publishStatus == "1" && order.tstBuyerResult != "3";
    // An order that is neither paid nor waiting appears in neither list.
    if ((kind == Kind::Used && !paid) || (kind == Kind::Unused && !waiting)) continue;
    std::string date = order.dealTime.substr(0, 10);
    // A used voucher keeps the day of the deal; an unused one shows its last day, 30 days on: a
    // deal on the 1st of March runs to the 31st. A deal time that cannot be read drops the unused
    // voucher.
    if (kind == Kind::Unused) {
      std::tm dealt{};
      if (!strptime(order.dealTime.c_str(), "%Y-%m-%d %H:%M:%S", &dealt)) continue;
      // With -1, mktime itself works out whether summer time applied at that moment; the zero left
      // by the initialiser would claim that it did not.
      dealt.tm_isdst = -1;
      date = localTimeTextAt(std::mktime(&dealt) + 30 * 24 * 3600, "%Y-%m-%d");
    }
    json c = coupon(0, value, date, kOrderVoucherMethod, kind == Kind::Used ? car.auctionName : "");
    // Replaces the id built from the 0 above. Made from the publish id, it is the same at each
    // read, and reading uses up no counter numbers.
    c["couponId"] = "DJQ9" + car.publishId;
    found.push_back(std::move(c));
  }
  // Days written year first sort as text in calendar order, so this puts the latest first. Being
  // stable, the sort leaves vouchers of one day in the catalogue's order.
  std::stable_sort(found.begin(), found.end(), [](const json& a, const json& b) { return a["datePoint"] > b["datePoint"]; });
  return found;
}

std::vector<json> CouponMarket::coupons(const std::string& dealerId, Kind kind) const {
  const std::string today = dayText(0);
  std::lock_guard lock(mutex_);
  // With the orders known the used coupons are theirs alone.
  if (kind == Kind::Used) {
    std::vector<json> all = orderCoupons(dealerId, kind);
    if (catalogue_) return all;
    // Reached only without a catalogue, when the orders gave nothing, so the answer is the stored
    // used list alone.
    auto found = coupons_.find({dealerId, static_cast<int>(kind)});
    if (found != coupons_.end()) all.insert(all.end(), found->second.begin(), found->second.end());
    return all;
  }
  // The unused coupons, the order vouchers' first, split by their last valid day: an unused coupon
  // stays usable through that day and is expired from the next one. A "datePoint" that is no day
  // (not written by this marketplace) keeps the coupon where it was put.
  std::vector<json> unused = orderCoupons(dealerId, Kind::Unused);
  if (auto found = coupons_.find({dealerId, static_cast<int>(Kind::Unused)}); found != coupons_.end())
    unused.insert(unused.end(), found->second.begin(), found->second.end());
  // Texts of equal length in year-month-day form compare in day order; the size test keeps other
  // texts out of that comparison. The object test is there because a restored coupon may be any
  // JSON value.
  const auto ended = [&today](const json& c) {
    const auto day = c.is_object() ? c.find("datePoint") : c.end();
    return day != c.end() && day->is_string() && day->get<std::string>().size() == today.size() && day->get<std::string>() < today;
  };
  std::vector<json> kept;
  std::vector<json> expired;
  // Only the local copies are moved. In coupons_ an ended coupon stays under Unused and is sorted
  // out again at each read, so nothing has to run when the day changes.
  for (auto& c : unused) (ended(c) ? expired : kept).push_back(std::move(c));
  if (kind == Kind::Unused) return kept;
  if (auto found = coupons_.find({dealerId, static_cast<int>(Kind::Expired)}); found != coupons_.end())
    expired.insert(expired.end(), found->second.begin(), found->second.end());
  // The one that ended last first.
  const auto endDay = [](const json& c) {
    const auto day = c.is_object() ? c.find("datePoint") : c.end();
    return day != c.end() && day->is_string() ? day->get<std::string>() : std::string();
  };
  std::stable_sort(expired.begin(), expired.end(), [&](const json& a, const json& b) { return endDay(a) > endDay(b); });
  return expired;
}

// Replaces the whole list of that kind. Coupons set as unused are still split by their day, so one
// that has ended is shown among the expired.
void CouponMarket::setCoupons(const std::string& dealerId, Kind kind, std::vector<json> coupons) {
  std::lock_guard lock(mutex_);
  coupons_[{dealerId, static_cast<int>(kind)}] = std::move(coupons);
}

// Valid for 90 days from today and put at the front, ahead of the older stored coupons. It locks
// mutex_ itself, so it must not be called from a locked section.
std::string CouponMarket::addUnused(const std::string& dealerId, int faceValue, const std::string& getMethod) {
  const std::string validTo = dayText(90);
  std::lock_guard lock(mutex_);
  json c = coupon(++couponCounter_, faceValue, validTo, getMethod);
  auto& list = coupons_[{dealerId, static_cast<int>(Kind::Unused)}];
  list.insert(list.begin(), c);
  return c["couponId"].get<std::string>();
}

// A dealer without an entry gets a default progress, and the read does not create one, as
// operator[] would.
LoginActivityProgress CouponMarket::loginProgress(const std::string& dealerId) const {
  std::lock_guard lock(mutex_);
  auto found = loginProgress_.find(dealerId);
  return found == loginProgress_.end() ? LoginActivityProgress{} : found->second;
}

void CouponMarket::setLoginProgress(const std::string& dealerId, LoginActivityProgress progress) {
  std::lock_guard lock(mutex_);
  loginProgress_[dealerId] = progress;
}

int CouponMarket::loginCouponsRemaining() const {
  std::lock_guard lock(mutex_);
  return loginRemaining_;
}

// Pass zero or more: restore refuses a stored count below zero.
void CouponMarket::setLoginCouponsRemaining(int remaining) {
  std::lock_guard lock(mutex_);
  loginRemaining_ = remaining;
}

std::string CouponMarket::loginActivityEnd() const {
  std::lock_guard lock(mutex_);
  return loginEnd_;
}

// This is a result code, not a date. Empty means that the activity is running; any other text ends
// it and is what takeLoginCoupon then answers.
void CouponMarket::setLoginActivityEnd(std::string result) {
  std::lock_guard lock(mutex_);
  loginEnd_ = std::move(result);
}

// Counts at most one log-in a day: two reports on Monday and one on Tuesday make 2.
bool CouponMarket::reportLogin(const std::string& dealerId) {
  std::lock_guard lock(mutex_);
  auto& progress = loginProgress_[dealerId];
  const std::string today = dayText(0);
  // An ended activity returns before the day is noted, so a log-in can still count if the activity
  // is opened again on the same day.
  if (progress.reportedOn == today || !loginEnd_.empty()) return false;
  progress.reportedOn = today;
  ++progress.loginTimes;
  return true;
}

// When several reasons apply, the order of the checks picks the answer: a dealer who already has
// the coupon hears "-4" even when none are left. Only a call that passes them all changes the
// counts.
std::string CouponMarket::takeLoginCoupon(const std::string& dealerId, const std::string& aid,
                                          std::string& refusalText) {
  {
    std::lock_guard lock(mutex_);
    auto& progress = loginProgress_[dealerId];
    if (!loginEnd_.empty()) {
      refusalText = "登录领券活动已结束";
      return loginEnd_;
    }
    if (aid != kLoginActivity) {
      refusalText = "活动不存在";
      return "-5";
    }
    if (progress.loginTimes < kLoginActivityDays) {
      refusalText = "登录天数不足，暂不能领取";
      return "-5";
    }
    if (progress.own >= 1) {
      refusalText = "您已领取过本次活动的代金券";
      return "-4";
    }
    if (loginRemaining_ <= 0) {
      refusalText = "代金券已被抢光";
      return "-3";
    }
    // Both counts change under the lock that checked them, so two requests at once cannot both
    // take the last coupon.
    ++progress.own;
    --loginRemaining_;
  }
  // The block above ends first because addUnused locks mutex_ itself.
  addUnused(dealerId, kLoginActivityValue, "登录有礼");
  return "";
}

bool CouponMarket::takePart(const std::string& dealerId, const std::string& aid) {
  std::lock_guard lock(mutex_);
  // insert() reports whether the pair was new, so of two requests at once only one gets true.
  // Having taken part in one activity leaves the others open.
  return takenActivities_.insert({dealerId, aid}).second;
}

namespace {

// Used for writing and for reading alike; a progress field that is not listed here is lost at a
// restore.
constexpr auto kProgressMembers = [](auto& progress, auto&& member) {
  member("loginTimes", progress.loginTimes);
  member("own", progress.own);
  member("reportedOn", progress.reportedOn);
};

}  // namespace

json CouponMarket::snapshot() const {
  std::lock_guard lock(mutex_);
  json coupons = json::array();
  // A pair cannot be a member name in JSON, so each list becomes an item that carries its dealer
  // and kind. Order vouchers are not among them, being worked out at each read.
  for (const auto& [key, list] : coupons_) coupons.push_back({{"dealer", key.first}, {"kind", key.second}, {"coupons", list}});
  json taken = json::array();
  for (const auto& [dealer, aid] : takenActivities_) taken.push_back({dealer, aid});
  json progress = json::object();
  for (const auto& [dealer, p] : loginProgress_) progress[dealer] = snapshot::write(p, kProgressMembers);
  return {{"coupons", coupons},     {"takenActivities", taken},         {"couponCounter", couponCounter_},
          {"loginProgress", progress}, {"loginRemaining", loginRemaining_}, {"loginEnd", loginEnd_}};
}

// Reads and checks the whole state into locals and only then locks and moves them in, so a damaged
// state throws and leaves the market as it was. The seeded coupons and progress are replaced, not
// merged.
void CouponMarket::restore(const json& state) {
  std::map<std::pair<std::string, int>, std::vector<json>> coupons;
  for (const auto& item : state.at("coupons")) {
    // Checked because a list kept under some other number would not be found by any Kind.
    const int kind = snapshot::whole<int>(item.at("kind"), "coupon kind");
    snapshot::within(kind, static_cast<int>(Kind::Unused), static_cast<int>(Kind::Expired), "coupon kind");
    coupons[{item.at("dealer").get<std::string>(), kind}] = item.at("coupons").get<std::vector<json>>();
  }
  std::set<std::pair<std::string, std::string>> taken;
  for (const auto& item : state.at("takenActivities")) taken.insert(item.get<std::pair<std::string, std::string>>());
  std::map<std::string, LoginActivityProgress> progress;
  for (const auto& [dealer, item] : state.at("loginProgress").items()) {
    snapshot::read(item, progress[dealer], kProgressMembers);
    const std::string& day = progress[dealer].reportedOn;
    // Empty means that no log-in was reported yet. Otherwise the text must have the form dayText
    // writes, since reportLogin compares the two as texts.
    if (!day.empty() && (day.size() != 10 || day[4] != '-' || day[7] != '-' ||
                         !std::all_of(day.begin(), day.end(), [](char c) { return c == '-' || (c >= '0' && c <= '9'); }))) {
      throw std::out_of_range("a stored reportedOn is not a day");
    }
    // Kept before the day was: a log-in counted "today" of a day the file does not name is taken
    // as today's, so that it is not counted twice.
    if (const auto old = item.find("reportedToday"); old != item.end() && !item.contains("reportedOn")) {
      // Raises the library's own type error, so a wrong type here fails in the same way as in the
      // get() calls around it.
      if (!old->is_boolean()) throw json::type_error::create(302, "a stored reportedToday is not true or false", &*old);
      // For false the day stays empty, and the next report counts.
      if (old->get<bool>()) progress[dealer].reportedOn = dayText(0);
    }
  }
  const auto counter = snapshot::counter(state.at("couponCounter"), "coupon counter");
  const int remaining = snapshot::whole<int>(state.at("loginRemaining"), "count of login coupons");
  snapshot::within(remaining, 0, std::numeric_limits<int>::max(), "count of login coupons");
  auto end = state.at("loginEnd").get<std::string>();
  std::lock_guard lock(mutex_);
  coupons_ = std::move(coupons);
  takenActivities_ = std::move(taken);
  couponCounter_ = counter;
  loginProgress_ = std::move(progress);
  loginRemaining_ = remaining;
  loginEnd_ = std::move(end);
}

std::shared_ptr<CouponMarket> installCouponEndpoints(Server& server, std::shared_ptr<CoreMarket> core,
                                                    std::shared_ptr<CarCatalogue> catalogue) {
  // With a catalogue the market takes the day from its clock, so coupons and cars agree on the
  // date; the captured pointer keeps the catalogue alive with the market. Without one the
  // constructor falls back to demoNow.
  auto market = catalogue ? std::make_shared<CouponMarket>([catalogue] { return catalogue->wallNow(); })
                          : std::make_shared<CouponMarket>();
  // They go into the shared core market, so they sign in through the ordinary login route.
  for (auto& dealer : loginActivityDealers()) core->addDealer(std::move(dealer));
  // Every dealer's orders' vouchers are coupons of theirs.
  if (catalogue) market->readOrders(catalogue, core);
  // The demo dealers' log-in days were counted today already, so their log-in asks nothing more.
  const std::string today = market->dayText(0);
  market->setLoginProgress("2001", {.loginTimes = 1, .own = 0, .reportedOn = today});
  market->setLoginProgress("2002", {.loginTimes = 0, .own = 0, .reportedOn = today});
  // One log-in short with no day noted: the first report today completes the count, and step 2 can
  // then give the coupon. 2012 starts from nothing, and 2013 has days enough but has already taken
  // its one.
  market->setLoginProgress("2011", {.loginTimes = kLoginActivityDays - 1, .own = 0, .reportedOn = ""});
  market->setLoginProgress("2012", {.loginTimes = 0, .own = 0, .reportedOn = ""});
  market->setLoginProgress("2013", {.loginTimes = kLoginActivityDays + 2, .own = 1, .reportedOn = ""});
  // The step of the log-in activity: 0 reports a log-in, 1 asks the progress, 2 takes a coupon.
  server.route("POST", "/Activity/VoucherManager.ashx",
               [market, core](const Request& r) { return voucherManager(*market, *core, r); },
               RouteShape{{NumberField::whole("req.codeIndex", 0, 2, "1")}, {Signing::Kind::Session, {}}, false,
                          [core](const Request& r) {
                            // The session comes first here as in voucherManager, so a signed-out
                            // client with a bad step is told about its session.
                            return core->sessionDealer(r) ? voucherRefused("3", "请求参数错误") : CoreMarket::sessionInvalidReply();
                          }});
  server.route("POST", "/Activity/GetActivityIndex.ashx", [core](const Request& r) { return activityIndex(*core, r); },
               RouteShape{{}, {Signing::Kind::Session, {}}, true, {}});
  // An id that no banner has gets the page saying the activity is over, not an error.
  server.route("GET", "/m/Activity/CouponActivity.aspx", [](const Request& r) {
    for (const auto& banner : couponBanners()) {
      if (r.field("id") == banner.id) {
        return couponHtmlPage(banner.title, std::string("<h3>") + banner.title + "</h3><p>活动期间登录或扫码即可领取代金券。</p>");
      }
    }
    return couponHtmlPage("活动", "<p>活动已结束</p>");
  }, RouteShape{{}, {}, true, {}});
  server.route("GET", "/m/HtmlPage/CommonProblemsVoucher.html", [](const Request&) {
    return couponHtmlPage("代金券使用帮助",
                    "<h3>代金券怎么用？</h3><p>竞得车辆后付款时自动抵扣服务费，每车限用一张。</p>"
                    "<h3>如何获得代金券？</h3><p>参加登录有礼、扫码领券等活动即可获得。</p>");
  }, RouteShape{{}, {}, true, {}});
  server.route("GET", "/share/LuckDraw/MobileLottery.aspx", [](const Request&) {
    return couponHtmlPage("幸运大抽奖", "<h3>幸运大抽奖</h3><p>带抽奖的车辆付款后可抽奖一次，奖金从实付总计中扣除。</p>");
  }, RouteShape{{}, {}, true, {}});
  server.route("POST", "/demo/voucher-activity", [market](const Request& r) {
    const std::string end = r.field("end");
    // Checked before anything is set, so a refused request leaves both the end and the stock as
    // they were.
    if (!end.empty() && end != "-2" && end != "-3" && end != "-4" && end != "-5" && end != "-6") {
      return Response::text("end must be empty or -2 to -6", 400);
    }
    // Set at each call, so a request without "end" opens the activity again. The stock changes
    // only when "remain" holds a number.
    market->setLoginActivityEnd(end);
    if (auto remain = positive(r.field("remain"))) market->setLoginCouponsRemaining(static_cast<int>(*remain));
    // positive() refuses zero, so an empty stock needs this line of its own.
    if (r.field("remain") == "0") market->setLoginCouponsRemaining(0);
    return Response::json({{"result", "0"}});
  }, RouteShape{{NumberField::whole("remain", 0, kMostCount, "5").orEmptyText()}, {}, false, {}});
  // A dealer's coupons, a page of one kind (1 unused, 2 used, 3 expired) at a time.
  server.route("POST", "/php/api/api_activity/my_coupons", [market, core](const Request& r) { return myCoupons(*market, *core, r); },
               RouteShape{{NumberField::whole("reqType", 1, 3, "1"), NumberField::whole("currentPage", 1, kMostCount, "1"),
                           NumberField::whole("pageSize", 1, kMostCount, "10")},
                          {Signing::Kind::PhpSn, {"dealer_id", "reqType", "currentPage", "pageSize"}},
                          true,
                          [core](const Request& r) {
                            // Repeats the checks of myCoupons in the same order, so a request with
                            // both a wrong signature and a bad page number hears about the
                            // signature whichever of the two answers. A change to one belongs in
                            // the other as well.
                            std::map<std::string, std::string> fields;
                            if (!signedFields(r, {"dealer_id", "reqType", "currentPage", "pageSize"}, fields)) {
                              return phpReply("-1", "签名错误");
                            }
                            if (fields["dealer_id"].empty()) return phpReply("-1", "请先登录");
                            if (auto refused = notTheDealers(*core, r)) return *refused;
                            return phpReply("-1", "参数错误");
                          }});
  // No number fields are listed because getCoupon compares "type" and "aid" as texts.
  server.route("POST", "/php/api/api_activity/get_coupon", [market, core](const Request& r) { return getCoupon(*market, *core, r); },
               RouteShape{{}, {Signing::Kind::PhpSn, {"dealer_id", "dealer_userid", "type", "aid"}}, false, {}});
  server.route("POST", "/share/LuckDraw/GetShareContent.ashx",
               [core](const Request& r) { return shareContent(*core, r); },
               RouteShape{{}, {Signing::Kind::Session, {}}, true, {}});
  server.keepState({"coupons", [market] { return market->snapshot(); },
                    [market](const json& state) { market->restore(state); }});
  return market;
}

}  // namespace demo
