// What each fault makes of a handler's reply, and how request bodies are read.
#include <gtest/gtest.h>

#include "demo/Parsing.h"
#include "demo/Server.h"

namespace app::test {
using namespace ::demo;
namespace {

using nlohmann::json;

// Holds strings, a nested object and an array, so that one reply serves for removing a key and for
// mistyping values of different types.
const json kLogin = {{"result", "0"}, {"message", ""}, {"data", {{"userId", "7"}, {"fund", "1.00"}, {"cars", {1, 2}}}}};

TEST(Fault, KeyFaultsReshapeTheHandlersJson) {
  struct Case {
    Fault fault;
    json expected;
  };
  // A replacement given by the caller takes the place of the wrong type that would otherwise be
  // chosen: "1.00" becomes the number 1.
  Fault replaced = Fault::mistyped("data.fund");
  replaced.replacement = 1;
  json noUser = kLogin, typedUser = kLogin, typedCars = kLogin, numberFund = kLogin;
  noUser["data"].erase("userId");
  // Without a replacement the wrong type depends on the value found: the string "7" becomes the
  // array ["7"], while an array becomes an empty object.
  typedUser["data"]["userId"] = json::array({"7"});
  typedCars["data"]["cars"] = json::object();
  numberFund["data"]["fund"] = 1;
  const Case cases[] = {
      {Fault::missing("data.userId"), noUser},
      {Fault::missing("data.nothing.here"), kLogin},
      {Fault::mistyped("data.userId"), typedUser},
      {Fault::mistyped("data.cars"), typedCars},
      {replaced, numberFund},
      {Fault::of(Fault::Kind::JsonArray), json::array({kLogin})},
      {Fault::of(Fault::Kind::SessionExpired), {{"result", "2"}, {"message", "session expired"}}},
  };
  for (const auto& c : cases) {
    Response out = applyFault(c.fault, Response::json(kLogin));
    EXPECT_EQ(json::parse(out.body), c.expected) << static_cast<int>(c.fault.kind) << " " << c.fault.key;
    // These faults spoil only the body. The status stays 200, so a client has to notice them from
    // the JSON.
    EXPECT_EQ(out.status, 200);
  }
}

TEST(Fault, BodyFaultsReplaceTheReply) {
  Response error = applyFault(Fault::of(Fault::Kind::Http500), Response::json(kLogin));
  EXPECT_EQ(error.status, 500);
  Response page = applyFault(Fault::of(Fault::Kind::NotJson), Response::json(kLogin));
  EXPECT_EQ(page.status, 200);
  EXPECT_TRUE(json::parse(page.body, nullptr, false).is_discarded());
  // Key faults leave a body that is not JSON as it is.
  Response text = applyFault(Fault::missing("a"), Response::text("ws://127.0.0.1:1/socket"));
  EXPECT_EQ(text.body, "ws://127.0.0.1:1/socket");
}

// A plus sign is a space, "c" without an equals sign gets an empty value, and "=x" is kept under
// an empty name. %zz has no hex digits and %4 has only one, so both stay as written.
TEST(RequestParsing, UrlEncodedTextIsDecodedAndMalformedEscapesKept) {
  EXPECT_EQ(parseUrlEncoded("a=1&b=%E4%B8%8A+%E6%B5%B7&c&=x&d=%zz%4"),
            (std::map<std::string, std::string>{{"", "x"}, {"a", "1"}, {"b", "上 海"}, {"c", ""}, {"d", "%zz%4"}}));
  // The parameter's name is matched whatever its case, and the quotes are dropped while the space
  // inside them is kept.
  EXPECT_EQ(headerParameter("multipart/form-data; charset=utf-8; boundary=\"ab c\"", "Boundary"), "ab c");
}

TEST(RequestParsing, MultipartPartsAreReadAndBrokenBodiesGiveWhatCameBefore) {
  // The second part's data holds a line "--X", which only begins like the delimiter "--XY" and
  // must not end the part.
  const std::string body =
      "--XY\r\nContent-Disposition: form-data; name=\"sessionId\"\r\n\r\ns1\r\n"
      "--XY\r\nContent-Disposition: form-data; name=\"pic\"; filename=\"datafile\"\r\n"
      "Content-Type: content/unkown\r\n\r\n\x01\r\n--X\r\n"
      "--XY--\r\n";
  auto parts = parseMultipart(body, "XY");
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].name, "sessionId");
  EXPECT_EQ(parts[0].data, "s1");
  EXPECT_EQ(parts[1].fileName, "datafile");
  EXPECT_EQ(parts[1].contentType, "content/unkown");
  // The line break just before the delimiter belongs to the delimiter, so it is not in the data.
  EXPECT_EQ(parts[1].data, "\x01\r\n--X");

  // Cutting the body at each byte covers breaks inside a delimiter, a header and the data; none
  // may yield an extra part.
  for (std::size_t cut = 0; cut < body.size(); ++cut) {
    EXPECT_LE(parseMultipart(body.substr(0, cut), "XY").size(), 2u);
  }
  EXPECT_TRUE(parseMultipart(body, "").empty());
}

}  // namespace
}  // namespace app::test
