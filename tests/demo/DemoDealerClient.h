// A dealer's client of the demo marketplace in the demo's own tests: the requests the app sends, as
// blocking calls that return the parsed reply, so a test walks the lists and pages a dealer opens.
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <string>

#include "demo/CoreEndpoints.h"
#include "demo/CouponEndpoints.h"
#include "platform/foundation/Crypto.h"
#include "tests/demo/DemoCall.h"
#include "tests/demo/DemoFigures.h"

namespace app::test {

struct DemoDealer {
  std::string login, session, userId, vendorId;
};

// The address of an order's delivery progress for the signed-in dealer: with the token of his session.
inline std::string deliveryProgressPath(const std::string& session, const std::string& orderSerial) {
  return "/m/Order/DeliverySchedule.aspx?orderid=" + orderSerial + "&t=" + demo::CoreMarket::pageToken(session, orderSerial);
}

class DemoDealerClient {
 public:
  explicit DemoDealerClient(unsigned short port) : port_(port) {}

  // The parsed reply of a form POST; null when it is not JSON.
  nlohmann::json post(const std::string& path, const std::map<std::string, std::string>& fields) const {
    const auto reply = call(port_, http::verb::post, path, formEncode(fields));
    return nlohmann::json::parse(reply.body, nullptr, false);
  }
  nlohmann::json get(const std::string& target) const {
    return nlohmann::json::parse(call(port_, http::verb::get, target).body, nullptr, false);
  }

  // The "data" of a catalogue call on the increment host, signed with the token of `value`, which
  // goes under `key` (none when `key` is empty); a reply that does not succeed fails the case.
  nlohmann::json increment(const std::string& path, const std::string& key, const std::string& value) const {
    std::map<std::string, std::string> form{{"token", platform::md5Lower(std::string(demo::kTokenSalt) + value)}};
    if (!key.empty()) form[key] = value;
    const nlohmann::json reply = post(path, form);
    EXPECT_EQ(textOf(reply, "code"), "1") << path << " " << value << " " << reply.dump();
    return reply.value("data", nlohmann::json::array());
  }

  DemoDealer signIn(const std::string& login, const std::string& password) const {
    const nlohmann::json reply = post("/AuctionBid/Login.ashx", loginForm(login, password));
    EXPECT_EQ(textOf(reply, "result"), "0") << login << " " << reply.dump();
    const nlohmann::json data = reply.value("data", nlohmann::json::object());
    return {login, textOf(data, "sessionId"), textOf(data, "userId"), textOf(data, "vendorId")};
  }

  // One of the my-cars lists ("data": its rows as "items", "count", "ticks"), every row of it.
  nlohmann::json list(const DemoDealer& who, const std::string& path, nlohmann::json req = nlohmann::json::object()) const {
    req["vendorId"] = who.vendorId;
    req["pageSize"] = "100";
    req["splitPoint"] = "";
    const nlohmann::json reply = post(path, {{"sessionId", who.session}, {"req", req.dump()}});
    EXPECT_EQ(textOf(reply, "result"), "0") << path << " " << reply.dump();
    return reply.value("data", nlohmann::json::object());
  }
  nlohmann::json items(const DemoDealer& who, const std::string& path, nlohmann::json req = nlohmann::json::object()) const {
    return list(who, path, std::move(req)).value("items", nlohmann::json::array());
  }
  // The cars sold on, every record.
  nlohmann::json soldList(const DemoDealer& who) const {
    const nlohmann::json reply = post("/increment/GetSelledCarList.ashx",
                                      {{"dealer_id", who.vendorId},
                                       {"token", platform::md5Lower(std::string(demo::kTokenSalt) + who.vendorId)},
                                       {"page", "1"},
                                       {"per_page_num", "1000"},
                                       {"sessionId", who.session}});
    return reply.value("data", nlohmann::json::array());
  }
  // The coupons of a kind (1 unused, 2 used, 3 expired), every one of them.
  nlohmann::json coupons(const DemoDealer& who, int kind) const {
    std::map<std::string, std::string> fields{
        {"dealer_id", who.vendorId}, {"reqType", std::to_string(kind)}, {"currentPage", "1"}, {"pageSize", "50"}};
    nlohmann::json all = nlohmann::json::array();
    for (int page = 1; page < 40; ++page) {
      fields["currentPage"] = std::to_string(page);
      fields.erase("sn");
      fields["sn"] = demo::phpSn(fields);
      auto sent = fields;
      sent["sessionId"] = who.session;
      const nlohmann::json reply = post("/php/api/api_activity/my_coupons", sent);
      EXPECT_EQ(textOf(reply, "code"), "1") << reply.dump();
      const nlohmann::json rows = reply.value("data", nlohmann::json::array());
      if (!rows.is_array() || rows.empty()) break;
      for (const auto& row : rows) all.push_back(row);
    }
    return all;
  }
  // A car page of one mode ("req" is the publish id).
  nlohmann::json detail(const DemoDealer& who, const std::string& path, const std::string& publishId) const {
    return post(path, {{"sessionId", who.session}, {"req", publishId}});
  }
  // The deposit page's figures, and every record of the deposit, newest first.
  nlohmann::json deposit(const DemoDealer& who) const {
    return post("/Deposit/Detail.ashx", {{"sessionId", who.session}}).value("data", nlohmann::json::object());
  }
  nlohmann::json records(const DemoDealer& who) const {
    nlohmann::json all = nlohmann::json::array();
    std::string cursor;
    for (int page = 1; page < 50; ++page) {
      const nlohmann::json reply = post(
          "/Deposit/UsedRecord.ashx",
          {{"sessionId", who.session},
           {"req", nlohmann::json{{"currentPage", std::to_string(page)}, {"pageSize", "20"}, {"splitPoint", cursor}}.dump()}});
      const nlohmann::json rows = reply.value("data", nlohmann::json::object()).value("record", nlohmann::json::array());
      if (rows.empty()) break;
      for (const auto& row : rows) all.push_back(row);
      cursor = textOf(reply["data"], "splitPoint");
    }
    return all;
  }
  nlohmann::json centre(const DemoDealer& who) const {
    return post("/Activity/GetVendorInfo.ashx", {{"sessionId", who.session}}).value("data", nlohmann::json::object());
  }
  nlohmann::json hall(const DemoDealer& who) const {
    const nlohmann::json reply = post("/ChannelData/GetChannelData.ashx", {{"sessionId", who.session}, {"req", "0"}});
    EXPECT_EQ(textOf(reply, "result"), "0") << reply.dump();
    return reply["data"].value("channelEntityList", nlohmann::json::array());
  }
  // The car list as the client asks for it: every centre city or one, one sale or all, partner cars
  // only for a small circle.
  nlohmann::json carList(const DemoDealer& who, const std::string& city = "0", const std::string& channel = "0",
                         int partner = 0) const {
    const nlohmann::json req = {
        {"brandSearch", nlohmann::json::array()}, {"serialSearch", nlohmann::json::array()},
        {"conditionSearch", nlohmann::json::array()}, {"moneySearch", nlohmann::json::array()},
        {"yearSearch", nlohmann::json::array()}, {"orderNum", nlohmann::json::array({"0"})},
        {"onLineSearch", nlohmann::json::array()}, {"citySearch", nlohmann::json::array({city})},
        {"attentionSearch", "0"}, {"channelID", channel}, {"lastPublishID", "0"}, {"currentPublishID", "0"},
        {"partnerSearch", partner}, {"pageSize", 1000}, {"currentPage", 1}};
    const nlohmann::json reply = post("/ChannelData/GetAuctionList.ashx", {{"sessionId", who.session}, {"req", req.dump()}});
    EXPECT_EQ(textOf(reply, "result"), "0") << reply.dump();
    return reply.value("data", nlohmann::json::object());
  }
  // The demo's control of its live sales.
  nlohmann::json control(const std::map<std::string, std::string>& fields) const { return post("/demo/live-auction", fields); }

 private:
  unsigned short port_;
};

}  // namespace app::test
