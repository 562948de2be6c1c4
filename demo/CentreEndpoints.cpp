#include "demo/CentreEndpoints.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "demo/CarCatalogue.h"
#include "demo/Parsing.h"
#include "demo/CouponEndpoints.h"
#include "demo/MoneyEndpoints.h"
#include "demo/MyCarsEndpoints.h"
#include "demo/Replies.h"
#include "demo/Snapshot.h"
#include "platform/foundation/Crypto.h"

namespace demo {

namespace {

using nlohmann::json;

// The coupons and credits of each seeded dealer; a dealer not listed has none. The car counts are
// not seeded: they are counted from the my-cars lists, so the centre never promises a list more or
// fewer cars than it shows.
struct Figures {
  int coupons, credits;
  std::size_t attention = 0, bids = 0, bought = 0, sold = 0;
};
const std::map<std::string, Figures>& seededFigures() {
  static const std::map<std::string, Figures> figures{
      {kDemoDealerLogin, {3, 860}},
      {"lowfund", {0, 40}},
  };
  return figures;
}

json profileValue(const Dealer& dealer, const char* key, json fallback) {
  auto found = dealer.profile.find(key);
  return found == dealer.profile.end() ? fallback : *found;
}

Response vendorInfo(CoreMarket& core, const CouponMarket* coupons, const CarCatalogue* cars, const Request& request) {
  auto dealer = core.sessionDealer(request);
  if (!dealer) return CoreMarket::sessionInvalidReply();
  Figures f{0, 0};
  if (auto found = seededFigures().find(dealer->login); found != seededFigures().end()) f = found->second;
  const json vendor = profileValue(*dealer, "vendorId", "");
  const std::string vendorId = vendor.is_string()            ? vendor.get<std::string>()
                               : vendor.is_number_integer() ? std::to_string(vendor.get<long long>())
                                                            : "";
  if (coupons && !vendorId.empty()) {
    f.coupons = static_cast<int>(coupons->coupons(vendorId, CouponMarket::Kind::Unused).size());
  }
  if (cars) {
    const std::string userId = userIdOf(*dealer);
    f.attention = followedCarRows(*cars, userId, "").size();
    f.bids = bidCarRows(*cars, userId, "").size();
    f.bought = boughtCarRows(*cars, userId).size();
    f.sold = vendorId.empty() ? 0 : soldCarRows(*cars, vendorId).size();
  }
  const json corp = profileValue(*dealer, "vendorName", "");
  // Counts go out as numbers, as the real server sends them.
  json data = {{"couponNum", std::to_string(f.coupons)},
               {"fund", profileValue(*dealer, "fund", "0")},
               {"currCredits", std::to_string(f.credits)},
               {"currUCoins", profileValue(*dealer, "currUCoins", "0")},
               {"activityNum", "0"},
               {"levelName", profileValue(*dealer, "levelName", "")},
               {"corpName", corp.is_string() ? corp.get<std::string>() + "有限公司" : ""},
               {"shortCorpName", corp},
               {"attentionNum", f.attention},
               {"bidNum", f.bids},
               {"buyNum", f.bought},
               {"saleNum", f.sold},
               {"isIntegral", "1"}};
  return Response::json({{"result", "0"}, {"data", data}});
}

Response crmStatus(const Request& request) {
  const std::string phone = request.field("mobilephone");
  if (request.field("sn") != platform::md5Lower("mobilephone=" + phone)) {
    return Response::json({{"result", "-1"}, {"message", "签名错误"}});
  }
  if (phone.empty()) return Response::json({{"result", "-1"}, {"message", "参数错误"}});
  return Response::json({{"result", "0"}, {"status", 1}});
}

// The notices every dealer is sent: type 1 opens as text, type 2 at its address. Two are unread
// for every dealer, as the centre-city reply's unread count says. What happened to a dealer himself
// is not among them: each is told by a notice of its own, made from its record (tradeNotices).
struct Notice {
  const char* id;
  const char* title;
  const char* time;
  const char* type;
  const char* path;  // under the mobile web host; none for the notice that lacks its address
  bool unread = false;
};
const std::vector<Notice>& seededNotices() {
  static const std::vector<Notice> notices{
      {"9009", "新春特惠：交易服务费五折，活动截止12月31日", "2026-12-10 10:00", "2", "/m/Notice/9009.html", true},
      {"9007", "系统维护通知：12月9日凌晨2:00-4:00暂停服务", "2026-12-08 18:00", "2", nullptr},
      {"9005", "检测报告全新升级，车况一目了然", "2026-12-06 09:00", "2", "/m/Notice/9005.html"},
      {"9002", "小圈子拍卖上线，同行互信更安心", "2026-12-03 08:30", "2", "/m/Notice/9002.html"},
      {"9001", "欢迎加入二手车拍卖平台", "2026-12-01 09:00", "1", nullptr, true},
  };
  return notices;
}

// The notices each dealer has opened, by login; the ones marked unread start so, the rest read.
struct NoticeReads {
  std::mutex mutex;
  std::map<std::string, std::set<std::string>> read;
  // A dealer who has marked nothing has read the seeded notices that start read; a look stores
  // nothing.
  bool isRead(const std::string& login, const std::string& id) const {
    const auto found = read.find(login);
    if (found != read.end()) return found->second.count(id) > 0;
    for (const auto& notice : seededNotices())
      if (notice.id == id) return !notice.unread;
    return false;
  }
  // Marks a notice read, the dealer's first mark keeping the seeded notices that start read.
  void markRead(const std::string& login, const std::string& id) {
    auto found = read.find(login);
    if (found == read.end()) {
      std::set<std::string> initial;
      for (const auto& notice : seededNotices())
        if (!notice.unread) initial.insert(notice.id);
      found = read.emplace(login, std::move(initial)).first;
    }
    found->second.insert(id);
  }
  json save() {
    std::lock_guard lock(mutex);
    return read;
  }
  void load(const json& state) {
    auto stored = state.get<std::map<std::string, std::set<std::string>>>();
    std::lock_guard lock(mutex);
    read = std::move(stored);
  }
};

// A notice of what happened to the dealer himself, made from its record: a deal he won, a move
// of his deposit (a freeze or its release), a round he bid on that ended unsold, a step of his
// order's delivery. Each is dated at what it tells; one told before the marketplace opened was
// told before the dealer first looked, so it starts read, a later one unread. Each kind's ids
// start with a digit of their own, so none is another's.
struct TradeNotice {
  std::string id, title, time;
  bool toldBefore = false;
};

std::vector<TradeNotice> tradeNotices(const CarCatalogue* cars, MoneyMarket* money, const Dealer& dealer) {
  std::vector<TradeNotice> told;
  const std::string userId = userIdOf(dealer);
  if (!cars || userId.empty()) return told;
  const std::string opened = localTimeTextAt(cars->wallAt(0));
  const std::time_t now = cars->wallNow();
  const auto add = [&](std::string id, std::string title, std::string time) {
    const bool before = time <= opened;
    told.push_back({std::move(id), std::move(title), std::move(time), before});
  };
  // A step of the delivery falls due on the marketplace's schedule after the deal; an order paid
  // sooner was paid by now.
  const auto stepTime = [&](const CarOrder& order, int afterDeal) {
    std::tm dealt{};
    if (!strptime(order.dealTime.c_str(), "%Y-%m-%d %H:%M:%S", &dealt)) return order.dealTime;
    dealt.tm_isdst = -1;
    return localTimeTextAt(std::min(now, std::mktime(&dealt) + afterDeal));
  };
  for (const auto& car : cars->carsWhere([&](const CatalogueCar& c) {
         const auto stake = c.stakes.find(userId);
         return (c.order && c.order->buyerUserId == userId) ||
                (stake != c.stakes.end() && stake->second.outcome && stake->second.outcome->returnType == "2");
       })) {
    if (!car.order || car.order->buyerUserId != userId) {
      // Its round is told at its start: a round lasts minutes.
      add("6" + car.publishId, "您出价的车辆“" + car.auctionName + "”已流拍", localTimeTextAt(car.biddingStartsAt));
      continue;
    }
    const CarOrder& order = *car.order;
    add("8" + car.publishId, "恭喜您拍到“" + car.auctionName + "”，请按时付清车款", order.dealTime);
    if (order.tstBuyerResult == "3") continue;
    if (order.publishStatus == "2" || order.publishStatus == "3")
      add("5" + car.publishId, "您拍到的车辆“" + car.auctionName + "”车款已付清，请按约定提车",
          stepTime(order, CarCatalogue::kPayAfterDealSeconds));
    if (order.publishStatus == "3")
      add("4" + car.publishId, "您拍到的车辆“" + car.auctionName + "”已完成过户，请查看交付进度",
          stepTime(order, CarCatalogue::kHandOverAfterDealSeconds));
  }
  if (money) {
    for (const auto& record : money->records(dealer.login)) {
      const int kind = record.value("guaFundBillType", 0);
      if (kind != snapshot::kFreezeRecord && kind != snapshot::kReleaseRecord) continue;
      std::string amount = record.value("billAmount", std::string());
      if (amount.starts_with("-")) amount.erase(0, 1);
      add("7" + record.value("id", std::string()),
          std::string("保证金使用记录更新：") + (kind == snapshot::kFreezeRecord ? "冻结" : "解冻") + amount + "元（" +
              record.value("billDetail", std::string()) + "）",
          record.value("createTime", std::string()));
    }
  }
  return told;
}

Response noticeList(CoreMarket& core, NoticeReads& reads, const CarCatalogue* cars, MoneyMarket* money, const Request& request) {
  auto dealer = core.sessionDealer(request);
  if (!dealer) return CoreMarket::sessionInvalidReply();
  std::vector<std::pair<std::string, json>> dated;  // newest first once sorted
  const auto own = tradeNotices(cars, money, *dealer);
  std::lock_guard lock(reads.mutex);
  const auto item = [&](const std::string& id, const std::string& title, const std::string& time, const char* type,
                        bool read) {
    return json{{"id", id},           {"messageTitle", title}, {"messageContent", title}, {"sendTime", time},
                {"longShort", "0"},   {"isRead", read ? "1" : "0"}, {"messageType", type}};
  };
  for (const auto& notice : seededNotices()) {
    json entry = item(notice.id, notice.title, notice.time, notice.type, reads.isRead(dealer->login, notice.id));
    if (notice.path) entry["redirectURI"] = core.baseUrl() + notice.path;
    dated.emplace_back(notice.time, std::move(entry));
  }
  for (const auto& notice : own) {
    dated.emplace_back(notice.time,
                       item(notice.id, notice.title, notice.time, "1", notice.toldBefore || reads.isRead(dealer->login, notice.id)));
  }
  std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  json list = json::array();
  for (auto& [time, entry] : dated) list.push_back(std::move(entry));
  return Response::json({{"result", "0"}, {"data", {{"list", list}}}});
}

Response noticeRead(CoreMarket& core, NoticeReads& reads, const CarCatalogue* cars, MoneyMarket* money, const Request& request) {
  auto dealer = core.sessionDealer(request);
  if (!dealer) return CoreMarket::sessionInvalidReply();
  const json req = json::parse(request.field("req"), nullptr, false);
  const std::string id = req.is_object() && req.contains("pushnotificationid") && req["pushnotificationid"].is_string()
                             ? req["pushnotificationid"].get<std::string>()
                             : "";
  bool known = false;
  for (const auto& notice : seededNotices()) known = known || id == notice.id;
  for (const auto& notice : tradeNotices(cars, money, *dealer)) known = known || id == notice.id;
  if (!known) return Response::json({{"result", "-1"}, {"message", "通知不存在"}});
  std::lock_guard lock(reads.mutex);
  reads.markRead(dealer->login, id);
  return Response::json({{"result", "0"}, {"data", json::object()}});
}

// The customer managers of each seeded dealer (by "buyer_id", the dealer's vendor id) and this
// month's rating state of each: 9 not rated yet, 1 tipped, 2 good, 3 bad, 6 change requested.
// `recorded` is what this month's record holds for the manager: the kind rated (1, 2, 3), 10 for
// the bad rating a withdrawn change request leaves, 0 for nothing yet.
struct Manager {
  std::string masterName, fullName, city, mobile;
  int64_t state;
  int64_t recorded = 0;
};
// One rating of an earlier month, as the record lists it.
struct PastRating {
  std::string fullName, city;
  int64_t kind;
  std::string newName = {}, newCity = {};
};
struct PastMonth {
  std::string year, month;
  std::vector<PastRating> ratings;
};
constexpr auto kManagerMembers = [](auto& manager, auto&& member) {
  member("masterName", manager.masterName);
  member("fullName", manager.fullName);
  member("city", manager.city);
  member("mobile", manager.mobile);
  member("state", manager.state);
  member("recorded", manager.recorded);
};
struct ManagerBook {
  std::shared_ptr<CoreMarket> core;
  std::shared_ptr<MoneyMarket> money;  // where tips are paid from, when the deposit keeps records
  std::mutex mutex;
  // Only the managers' rating states change; the earlier months are fixed.
  json save() {
    std::lock_guard lock(mutex);
    json buyers = json::object();
    for (const auto& [buyer, managers] : byBuyer) buyers[buyer] = snapshot::writeAll(managers, kManagerMembers);
    return buyers;
  }
  void load(const json& state) {
    std::map<std::string, std::vector<Manager>> stored;
    for (const auto& [buyer, managers] : state.items()) stored[buyer] = snapshot::readAll(managers, kManagerMembers, Manager{{}, {}, {}, {}, 0});
    std::lock_guard lock(mutex);
    byBuyer = std::move(stored);
  }
  std::map<std::string, std::vector<Manager>> byBuyer{
      {"2001",
       {{"wangqiang", "王强", "北京", "13901234567", 9},
        {"lina", "李娜", "天津", "13801234567", 2, 2},
        {"chengang", "陈刚", "北京", "13601234567", 6}}},
      {"2002", {{"zhaolei", "赵磊", "上海", "13701234567", 0}}},
  };
  // The login of each buyer's dealer, whose deposit a tip is taken from.
  std::map<std::string, std::string> loginOfBuyer{{"2001", kDemoDealerLogin}, {"2002", "lowfund"}};
  std::map<std::string, std::vector<PastMonth>> pastMonths{
      {"2001",
       {{"2026", "11", {{"王强", "北京", 1}, {"李娜", "天津", 2}}},
        {"2026", "10", {{"王强", "北京", 2}, {"李娜", "天津", 2}}},
        {"2026", "9", {{"张伟", "北京", 11, "王强", "北京"}, {"李娜", "天津", 3}}},
        {"2026", "8", {{"张伟", "北京", 4}}},
        {"2025", "12", {{"张伟", "北京", 1}, {"李娜", "天津", 10}}}}},
  };
};

// The buyer's managers; an unknown buyer has none (and is not added by asking).
const std::vector<Manager>& managersOf(const ManagerBook& book, const std::string& buyer) {
  static const std::vector<Manager> none;
  const auto found = book.byBuyer.find(buyer);
  return found == book.byBuyer.end() ? none : found->second;
}

// The record history's pages: a page number and size whose product a long holds.
constexpr long kMostHistoryPage = 1'000'000;
constexpr long kMostHistoryPerPage = 1000;

bool signedBy(const Request& request, const std::vector<std::string>& names) {
  std::map<std::string, std::string> fields;
  for (const auto& name : names) {
    if (request.formFields.count(name) || request.queryFields.count(name)) fields[name] = request.field(name);
  }
  return !request.field("sn").empty() && request.field("sn") == phpSn(fields);
}

// A dealer's managers, ratings and tips are his alone: the buyer named is the session's own dealer.
std::optional<Response> notTheBuyers(const ManagerBook& book, const Request& request) {
  return book.core->ownerRefusal(request, request.field("buyer_id"), [](const std::string& text) { return phpReply("0", text); });
}

Response masterList(ManagerBook& book, const Request& request) {
  if (!signedBy(request, {"buyer_id", "type"})) return phpReply("0", "签名错误");
  if (auto refused = notTheBuyers(book, request)) return *refused;
  std::lock_guard lock(book.mutex);
  json data = json::array();
  for (const auto& m : managersOf(book, request.field("buyer_id"))) {
    data.push_back({{"mastername", m.masterName}, {"fullname", m.fullName}, {"city_name", m.city},
                    {"mobile", m.mobile}, {"is_appraise", m.state == 9 ? 0 : 1}, {"month", "2026-12"},
                    {"appraise", m.state}});
  }
  return phpReply("1", "", data);
}

// Takes a tip from the deposit of the buyer's dealer; false when the deposit cannot pay it.
bool takeTip(ManagerBook& book, const std::string& buyer) {
  auto login = book.loginOfBuyer.find(buyer);
  if (login == book.loginOfBuyer.end()) return false;
  if (book.money) return book.money->payTip(login->second, 100 * 100, "打赏客户经理");
  auto dealer = book.core->dealerForLogin(login->second);
  if (!dealer) return false;
  const json fund = profileValue(*dealer, "fund", "0");
  const long yuan = std::atol((fund.is_string() ? fund.get<std::string>() : fund.dump()).c_str());
  if (yuan < 100) return false;
  dealer->profile["fund"] = std::to_string(yuan - 100);
  book.core->addDealer(std::move(*dealer));
  return true;
}

Response appraise(ManagerBook& book, const Request& request) {
  if (!signedBy(request, {"buyer_id", "master_name", "appraise", "change_reason", "tips"})) {
    return phpReply("0", "签名错误");
  }
  if (auto refused = notTheBuyers(book, request)) return *refused;
  const std::string kind = request.field("appraise");
  if (kind != "1" && kind != "2" && kind != "3" && kind != "4") return phpReply("0", "评价类型错误");
  if (kind == "1" && request.field("tips") != "100") return phpReply("0", "打赏金额错误");
  if (kind == "4" && request.field("change_reason").empty()) return phpReply("0", "请填写换人原因");
  std::lock_guard lock(book.mutex);
  const auto buyer = book.byBuyer.find(request.field("buyer_id"));
  if (buyer == book.byBuyer.end()) return phpReply("0", "客户经理不存在");
  for (auto& m : buyer->second) {
    if (m.masterName != request.field("master_name")) continue;
    if (m.state != 9) return phpReply("0", "本月已评价");
    if (kind == "1" && !takeTip(book, request.field("buyer_id"))) return phpReply("0", "保证金余额不足");
    m.state = kind == "4" ? 6 : std::stoll(kind);
    if (kind != "4") m.recorded = m.state;
    return phpReply("1", "评价成功");
  }
  return phpReply("0", "客户经理不存在");
}

Response cancelChange(ManagerBook& book, const Request& request) {
  if (!signedBy(request, {"buyer_id", "master_name", "from_type"})) return phpReply("0", "签名错误");
  if (auto refused = notTheBuyers(book, request)) return *refused;
  if (request.field("from_type") != "3") return phpReply("0", "来源错误");
  std::lock_guard lock(book.mutex);
  const auto buyer = book.byBuyer.find(request.field("buyer_id"));
  if (buyer == book.byBuyer.end()) return phpReply("0", "客户经理不存在");
  for (auto& m : buyer->second) {
    if (m.masterName != request.field("master_name")) continue;
    if (m.state != 6) return phpReply("0", "没有待处理的换人申请");
    m.state = 3;
    m.recorded = 10;
    return phpReply("1", "撤销成功");
  }
  return phpReply("0", "客户经理不存在");
}

Response recordHistory(ManagerBook& book, const Request& request) {
  if (!signedBy(request, {"buyer_id", "last_id", "per_page"})) return phpReply("0", "签名错误");
  if (auto refused = notTheBuyers(book, request)) return *refused;
  const std::string buyer = request.field("buyer_id");
  const long page = std::max(1L, static_cast<long>(wholeIn(request.field("last_id"), 0, kMostHistoryPage).value_or(1)));
  const long perPage = std::max(1L, static_cast<long>(wholeIn(request.field("per_page"), 0, kMostHistoryPerPage).value_or(1)));
  std::lock_guard lock(book.mutex);
  std::vector<PastMonth> months;
  PastMonth current{"2026", "12", {}};
  for (const auto& m : managersOf(book, buyer)) {
    if (m.recorded != 0) current.ratings.push_back({m.fullName, m.city, m.recorded});
  }
  if (!current.ratings.empty()) months.push_back(current);
  if (const auto past = book.pastMonths.find(buyer); past != book.pastMonths.end()) {
    months.insert(months.end(), past->second.begin(), past->second.end());
  }
  long tips = 0, good = 0, bad = 0, changes = 0;
  for (const auto& month : months) {
    for (const auto& r : month.ratings) {
      tips += r.kind == 1 ? 100 : 0;
      good += r.kind == 2;
      bad += r.kind == 3 || r.kind == 10;
      changes += r.kind == 11;
    }
  }
  json list = json::array();
  std::string lastYear;
  for (std::size_t i = 0; i < months.size(); ++i) {
    const auto& month = months[i];
    const bool firstOfYear = month.year != lastYear;
    lastYear = month.year;
    if (static_cast<long>(i) < (page - 1) * perPage || static_cast<long>(i) >= page * perPage) continue;
    json pl = json::array();
    for (const auto& r : month.ratings) {
      json entry = {{"fullname", r.fullName}, {"city_id", r.city}, {"appraise", std::to_string(r.kind)}};
      if (r.kind == 11) {
        entry["huanren"] = r.newName;
        entry["new_city_id"] = r.newCity;
      }
      pl.push_back(entry);
    }
    list.push_back({{"year", month.year}, {"month", month.month}, {"is_year", firstOfYear ? 1 : 0}, {"pl", pl}});
  }
  json total = {{"tips_count", std::to_string(tips)}, {"praise_count", std::to_string(good)},
                {"bad_review", std::to_string(bad)}, {"substitution", std::to_string(changes)},
                {"appraise_sum", std::to_string(months.size())}};
  return phpReply("1", "", {{"appraise_total", total}, {"datalist", list}});
}

// The static pages of the mobile web host and its delivery progress, each under "/m/".
constexpr const char* kSitePages[] = {
    "HtmlPage/Protocol.html",          "HtmlPage/CommonProblems.html",        "HtmlPage/Condition.html",
    "HtmlPage/About.html",             "HtmlPage/DisputeRules.html",          "HtmlPage/CommonProblemsMargin.html",
    "HtmlPage/CommonProblemsVoucher.html", "Order/DeliverySchedule.aspx",
};

void htmlPage(Server& server, const std::string& path, std::string body) {
  server.route("GET", "/m/HtmlPage/" + path, [body = std::move(body)](const Request&) {
    Response page = Response::text(body);
    page.contentType = "text/html; charset=utf-8";
    return page;
  }, RouteShape{{}, {}, true, {}});
}

}  // namespace

void installCentreEndpoints(Server& server, std::shared_ptr<CoreMarket> core, std::shared_ptr<CouponMarket> coupons,
                            std::shared_ptr<CarCatalogue> cars, std::shared_ptr<MoneyMarket> money) {
  server.route("POST", "/Activity/GetVendorInfo.ashx",
               [core, coupons, cars](const Request& r) { return vendorInfo(*core, coupons.get(), cars.get(), r); },
               RouteShape{{}, {Signing::Kind::Session, {}}, true, {}});
  server.route("POST", "/crm/api_mobile/get_status", [](const Request& r) { return crmStatus(r); },
               RouteShape{{}, {Signing::Kind::CrmSn, {"mobilephone"}}, true, {}});
  auto managers = std::make_shared<ManagerBook>();
  managers->core = core;
  managers->money = money;
  const auto refused = [](const Request&) { return phpReply("0", "参数错误"); };
  server.route("POST", "/php/api/api_buyer_record/master_list",
               [managers](const Request& r) { return masterList(*managers, r); },
               {{}, {Signing::Kind::PhpSn, {"buyer_id", "type"}}, true, refused});
  server.route("POST", "/php/api/api_buyer_record/appraise",
               [managers](const Request& r) { return appraise(*managers, r); },
               RouteShape{{}, {Signing::Kind::PhpSn, {"buyer_id", "master_name", "appraise", "change_reason", "tips"}}, false, {}});
  server.route("POST", "/php/api/api_buyer_record/cancel_change_master",
               [managers](const Request& r) { return cancelChange(*managers, r); },
               RouteShape{{}, {Signing::Kind::PhpSn, {"buyer_id", "master_name", "from_type"}}, false, {}});
  server.route("POST", "/php/api/api_buyer_record/appraise_record_history",
               [managers](const Request& r) { return recordHistory(*managers, r); },
               {{NumberField::whole("last_id", 0, kMostHistoryPage, "1"), NumberField::whole("per_page", 0, kMostHistoryPerPage, "10")},
                {Signing::Kind::PhpSn, {"buyer_id", "last_id", "per_page"}},
                true,
                refused});
  server.keepState({"managers", [managers] { return managers->save(); },
                    [managers](const json& state) { managers->load(state); }});
  auto reads = std::make_shared<NoticeReads>();
  server.keepState({"notices read", [reads] { return reads->save(); }, [reads](const json& state) { reads->load(state); }});
  server.route("POST", "/Activity/GetPushNotificationList.ashx",
               [core, reads, cars, money](const Request& r) { return noticeList(*core, *reads, cars.get(), money.get(), r); },
               RouteShape{{}, {Signing::Kind::Session, {}}, true, {}});
  server.route("POST", "/Activity/PushNotificationLongIsRead.ashx",
               [core, reads, cars, money](const Request& r) { return noticeRead(*core, *reads, cars.get(), money.get(), r); },
               RouteShape{{}, {Signing::Kind::Session, {}}, false, {}});
  // A notice's page tells what the notice says; an address no notice has is not found.
  server.route("GET", "/m/Notice/*", [](const Request& request) {
    const auto& notices = seededNotices();
    const auto notice = std::find_if(notices.begin(), notices.end(),
                                     [&](const Notice& n) { return n.path && request.path == n.path; });
    Response page = notice == notices.end()
                        ? Response::text("<html><head><meta charset=\"utf-8\"><title>通知</title></head><body><p>通知不存在</p></body></html>", 404)
                        : Response::text(std::string("<html><head><meta charset=\"utf-8\"><title>通知</title></head><body><h3>") +
                                         notice->title + "</h3><p>" + notice->time + "</p></body></html>");
    page.contentType = "text/html; charset=utf-8";
    return page;
  }, RouteShape{{}, {}, true, {}});
  // The U-coin shop of the share host.
  server.route("GET", "/share/m/Default.aspx", [core](const Request& request) {
    const bool signedIn = core->sessionDealer(request).has_value();
    Response page = Response::text(
        std::string("<html><head><meta charset=\"utf-8\"><title>U币商城</title></head><body>") +
        (signedIn ? "<h3>U币商城</h3><p>加油卡 500U币</p><p>洗车券 120U币</p><p>行车记录仪 2000U币</p>"
                  : "<p>请先登录</p>") +
        "</body></html>");
    page.contentType = "text/html; charset=utf-8";
    return page;
  }, RouteShape{{}, {Signing::Kind::Session, {}}, true, {}});
  htmlPage(server, "CommonProblems.html",
           "<html><head><title>常见问题</title></head><body>"
           "<h3>如何参加竞拍？</h3><p>缴纳保证金并获得竞拍资格后，即可在拍卖页对在拍车辆出价。</p>"
           "<h3>成交后如何提车？</h3><p>付清车款后，客户经理会与您约定交付时间和地点。</p>"
           "<h3>忘记密码怎么办？</h3><p>在登录页点击“忘记密码”，通过手机验证码重新设置。</p>"
           "</body></html>");
  htmlPage(server, "Condition.html",
           "<html><head><title>车况等级</title></head><body>"
           "<h3>A级</h3><p>车况优秀，无事故，外观内饰轻微使用痕迹。</p>"
           "<h3>B级</h3><p>车况良好，有少量钣金喷漆修复。</p>"
           "<h3>C级</h3><p>车况一般，有较多修复或更换部件。</p>"
           "<h3>D级</h3><p>有结构性损伤或水泡、火烧记录。</p>"
           "</body></html>");
  htmlPage(server, "About.html",
           "<html><head><title>关于我们</title></head><body>"
           "<p>二手车拍卖平台，为经销商提供在线竞拍、检测报告、交付和售后服务。</p>"
           "<p>客服电话：400-810-0000（每天9:00-18:00）</p>"
           "</body></html>");
  htmlPage(server, "Protocol.html",
           "<html><head><title>用户协议</title></head><body>"
           "<h3>二手车拍卖平台用户协议</h3>"
           "<p>一、经销商注册并通过审核后，方可参加平台竞拍。</p>"
           "<p>二、竞拍须缴纳保证金；出价即视为同意以该价格购买车辆，成交后须按时付清车款。</p>"
           "<p>三、成交车辆的交付、过户及争议处理，按平台公布的规则执行。</p>"
           "<p>四、经销商应妥善保管账号和密码，因账号泄露造成的损失由经销商自行承担。</p>"
           "</body></html>");
  // The mobile web host is the main API host too: the pages of its folders open under either
  // root, as the client's pages address them. The pages of other areas are registered by now.
  for (const char* page : kSitePages) {
    const std::string mobile = std::string("/m/") + page;
    server.alsoServe("GET", mobile, std::string("/") + page);
  }
}

}  // namespace demo
