// What a scanned text means, what a scanned car's state opens, and how the short report reads
// its values.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "account/AuctionStutusOfScanModel.h"
#include "account/KDMGetCarUniqueCodeAPI.h"
#include "account/QRCodeAppleOwnViewController.h"
#include "account/ScannedCode.h"
#include "account/SimpleReportModel.h"

namespace app {
namespace {

using Kind = ScannedCode::Kind;

// Checks, from tables and without a page or a network, the decisions made after a code is scanned.
// A text is first sorted into a kind; for a car code the reply's status, bid and hours fields then
// give a number that stands for what to open, and the short report turns its raw values into
// display texts. The last test covers the step before all this, the part of the camera picture in
// which codes are looked for. Most rows are odd or broken input, which must fall to a defined
// result and never throw.
TEST(ScannedCode, SortsTextsInOrder) {
  struct Case {
    const char* name;
    std::optional<std::string> text;
    Kind kind;
    std::string handed;  // the text handed on
  };
  const std::string megabytes(3 * 1024 * 1024, 'a');
  // 100,000 nested brackets: code that recursed once per level could run out of stack on such a
  // text.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  const Case cases[] = {
      {"nothing read", std::nullopt, Kind::Nothing, ""},
      {"an address", "http://www.example.com/car?id=1", Kind::WebLink, "http://www.example.com/car?id=1"},
      {"capitals", "HTTP://WWW.EXAMPLE.COM", Kind::WebLink, "HTTP://WWW.EXAMPLE.COM"},
      {"words after the address", "http://m.example.cn/a 快来看", Kind::WebLink, "http://m.example.cn/a 快来看"},
      {"https", "https://www.example.com", Kind::Unrecognised, ""},
      {"words before the address", "see http://www.example.com", Kind::Unrecognised, ""},
      {"a host without a dot", "http://localhost/a", Kind::Unrecognised, ""},
      {"twelve digits", "880000000502", Kind::CarCode, "880000000502"},
      {"thirteen digits", "6901234567892", Kind::Unrecognised, ""},
      {"eleven digits, a space, a digit", "88000000050 2", Kind::Unrecognised, ""},
      {"coupon with texts", R"({"type":"1","aid":"88"})", Kind::Coupon, "88"},
      {"coupon with numbers", R"({"type":1,"aid":25})", Kind::Coupon, "25"},
      {"coupon without aid", R"({"type":"1"})", Kind::CouponWithoutAid, ""},
      {"coupon with a list for aid", R"({"type":"1","aid":[1]})", Kind::CouponWithoutAid, ""},
      {"an array", R"([{"type":"1","aid":"88"}])", Kind::Unrecognised, ""},
      {"another type", R"({"type":"2","aid":"88"})", Kind::Unrecognised, ""},
      {"no type", R"({"aid":"88"})", Kind::Unrecognised, ""},
      {"lottery", R"({"type":"dorvantel","orderId":"OD1001"})", Kind::Lottery, ""},
      {"lottery without order", R"({"type":"dorvantel"})", Kind::Lottery, ""},
      {"deep JSON", deep, Kind::Unrecognised, ""},
      {"invalid UTF-8", "\xff\xfe{\"type\":\"1\"}", Kind::Unrecognised, ""},
      {"megabytes", megabytes, Kind::Unrecognised, ""},
      {"megabytes after an address", "http://a.b/" + megabytes, Kind::WebLink, "http://a.b/" + megabytes},
      {"empty", "", Kind::Unrecognised, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto code = ScannedCode::classify(c.text);
    EXPECT_EQ(code.kind, c.kind);
    EXPECT_EQ(code.text, c.handed);
  }
  // A lottery hands on no text; its order is read from the parsed object kept with the result.
  EXPECT_EQ(ScannedCode::classify(std::string(R"({"type":"dorvantel","orderId":"OD1001"})")).object.value("orderId", ""),
            "OD1001");
}

TEST(AuctionStutusOfScanModel, TheStateTable) {
  struct Row {
    std::optional<std::string> status, bid, hours;
    int64_t type;
  };
  const std::optional<std::string> none;
  // Columns are status, bid, hours and the expected type. Status 5 depends on all three: with bid
  // 1, hours 0 or none gives 1, hours 1 gives 8 and hours 2 gives 0; with bid 0 or none it gives
  // 8. Status 8 with bid 1 gives 1 for hours 0 and 6 for the others. An unreadable bid counts as
  // 0, as the "x" row under status 7 shows, while a number outside 0 and 1 gives 0. An unknown,
  // missing or negative status gives 0.
  const Row rows[] = {
      {"1", "0", "0", 5},   {"1", "1", "1", 5},   {"2", none, none, 4}, {"3", "1", "0", 2},  {"4", "0", "1", 3},
      {"5", "1", "1", 8},   {"5", "1", "0", 1},   {"5", "1", "2", 0},   {"5", "1", none, 1}, {"5", "0", "1", 8},
      {"5", none, "0", 8},  {"5", "2", "0", 0},   {"6", "1", "1", 1},   {"6", "0", "0", 0},  {"6", "2", "0", 0},
      {"7", "1", "1", 1},   {"7", "0", "0", 7},   {"7", "x", "0", 7},   {"7", "3", "0", 0},  {"8", "1", "0", 1},
      {"8", "1", "1", 6},   {"8", "1", "2", 6},   {"8", "0", "0", 6},   {"8", "2", "0", 0},  {"9", "1", "1", 9},
      {"10", "0", "0", 10}, {"11", "0", "0", 11}, {"12", "1", "0", 0},  {"0", "1", "0", 0},  {none, "1", "0", 0},
      {"abc", "1", "0", 0}, {"-5", "1", "0", 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.status.value_or("none") + "/" + row.bid.value_or("none") + "/" + row.hours.value_or("none"));
    EXPECT_EQ(AuctionStutusOfScanModel::getCallingView(row.status, row.bid, row.hours), row.type);
  }
}

TEST(AuctionStutusOfScanModel, TheReplyReadsNumbersAsTextsAndKeepsItsData) {
  struct Case {
    const char* data;
    // The first row sends numbers and must match the row 5/1/0 of the state table, type 1. A
    // status that is a list counts as missing and gives 0.
    int64_t type;
  } cases[] = {
      {R"({"status":5,"hasBidRecord":1,"isGt48Hour":0,"auctionId":"P1"})", 1},
      {R"({"status":"7","hasBidRecord":"0"})", 7},
      {R"({"hasBidRecord":"1"})", 0},
      {R"({"status":[5],"hasBidRecord":"1","isGt48Hour":"0"})", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    KDMGetCarUniqueCodeResponse reply;
    reply.initWithDictionary(platform::Json::parse(c.data));
    EXPECT_EQ(reply.model()->type, c.type);
    // Only the model reads values as texts; the kept data stays as it came, its numbers still
    // numbers.
    EXPECT_EQ(reply.infoDic(), platform::Json::parse(c.data));
  }
  KDMGetCarUniqueCodeResponse empty;
  // Without any data there is still a model, of type 0, and an empty object to look values up in,
  // so callers need no null check.
  empty.initWithDictionary(std::nullopt);
  EXPECT_EQ(empty.model()->type, 0);
  EXPECT_TRUE(empty.infoDic().is_object());
}

TEST(SimpleReportModel, OwnerAndUseKinds) {
  const std::optional<std::string> none;
  // Only "0" is a private owner; every other value, a missing one included, is a company. The
  // kinds of use list 0 to 3, and all else falls to the last text. Values are matched as texts, so
  // "00" is not "0".
  struct Case {
    std::optional<std::string> value;
    const char* owner;
    const char* use;
  } cases[] = {
      {"0", "私户", "非营运"}, {"1", "公户", "营运"},         {"2", "公户", "营转非"}, {"3", "公户", "租赁"},
      {"4", "公户", "租赁公司非营运"}, {none, "公户", "租赁公司非营运"}, {"00", "公户", "租赁公司非营运"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.value_or("none"));
    EXPECT_EQ(SimpleReportModel::parseCarOwnerString(c.value), c.owner);
    EXPECT_EQ(SimpleReportModel::parseCarUseType(c.value), c.use);
  }
  const SimpleReportModel model(platform::Json::parse(R"({"carOwner":0,"carUseType":1,"imgs":["http://p/1.jpg",7,null,"http://p/2.jpg"],"mileage":52000})"));
  EXPECT_EQ(model.carOwner, "私户");
  EXPECT_EQ(model.carUseType, "营运");
  // Entries that are not texts, the 7 and the null, are dropped and the rest keep their order, so
  // an index into imgs may differ from the one in the reply.
  EXPECT_EQ(model.imgs, (std::vector<std::string>{"http://p/1.jpg", "http://p/2.jpg"}));
  EXPECT_EQ(model.mileage, std::optional<std::string>("52000"));
}

TEST(QRCodeAppleOwnViewController, TheRegionReadIsTheFrameWidenedByTwentyPoints) {
  // A 255-point frame centred across a 375 x 667 screen, 110 points down.
  const auto region = QRCodeAppleOwnViewController::regionOfInterest(platform::Rect::make(60, 110, 255, 255), {375, 667});
  // The axes are swapped and scaled to 0..1: x comes from the distance down the screen and y from
  // the distance across. Widening by 20 on each side moves the top from 110 to 90 and the left
  // from 60 to 40, and makes each side 255 + 40 = 295. Lengths down are divided by 667, lengths
  // across by 375.
  EXPECT_DOUBLE_EQ(region.x, 90.0 / 667);
  EXPECT_DOUBLE_EQ(region.y, 40.0 / 375);
  EXPECT_DOUBLE_EQ(region.width, 295.0 / 667);
  EXPECT_DOUBLE_EQ(region.height, 295.0 / 375);
}

}  // namespace
}  // namespace app
