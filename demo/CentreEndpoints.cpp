#include "demo/CentreEndpoints.h"

#include <map>
#include <string>

#include "platform/foundation/Crypto.h"

namespace demo {

namespace {

using nlohmann::json;

// The counts and coupons of each seeded dealer; a dealer not listed has none.
struct Figures {
  int coupons, credits, attention, bids, bought, sold;
};
const std::map<std::string, Figures>& seededFigures() {
  static const std::map<std::string, Figures> figures{
      {kDemoDealerLogin, {3, 860, 12, 27, 5, 2}},
      {"lowfund", {0, 40, 4, 1, 0, 0}},
  };
  return figures;
}

json profileValue(const Dealer& dealer, const char* key, json fallback) {
  auto found = dealer.profile.find(key);
  return found == dealer.profile.end() ? fallback : *found;
}

Response vendorInfo(CoreMarket& core, const Request& request) {
  auto dealer = core.sessionDealer(request);
  if (!dealer) return CoreMarket::sessionInvalidReply();
  Figures f{};
  if (auto found = seededFigures().find(dealer->login); found != seededFigures().end()) f = found->second;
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

void htmlPage(Server& server, const std::string& path, std::string body) {
  server.route("GET", "/m/HtmlPage/" + path, [body = std::move(body)](const Request&) {
    Response page = Response::text(body);
    page.contentType = "text/html; charset=utf-8";
    return page;
  });
}

}  // namespace

void installCentreEndpoints(Server& server, std::shared_ptr<CoreMarket> core) {
  server.route("POST", "/Activity/GetVendorInfo.ashx", [core](const Request& r) { return vendorInfo(*core, r); });
  server.route("POST", "/crm/api_mobile/get_status", [](const Request& r) { return crmStatus(r); });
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
}

}  // namespace demo
