/*
 * Checks that an object survives being archived to bytes and read back, and that bytes which are
 * no archive yield no object instead of a half-filled one. A small struct supplies the two hooks
 * the archive functions need: one writes its fields by key, the other rebuilds it and may refuse.
 * Some tests go through the whole path from object to bytes to object, while others feed
 * handwritten JSON to the unarchiver to reach states that the archiver itself would not write.
 */
#include "platform/foundation/KeyedArchive.h"

#include <gtest/gtest.h>

#include <string>

namespace app::test {
using namespace ::platform;
namespace {

// Shaped like an archived signed-in user: texts that may be missing, plus a few other kinds.
struct Member {
  std::optional<std::string> userId;
  std::optional<std::string> userName;
  std::optional<std::string> password;
  bool verified = false;
  std::int64_t level = 0;
  double fund = 0;
  nlohmann::json extra;

  void encodeWithCoder(KeyedArchiver& a) const {
    a.encodeString(userId, "userId");
    a.encodeString(userName, "userName");
    a.encodeString(password, "password");
    a.encodeBool(verified, "verified");
    a.encodeInteger(level, "level");
    a.encodeDouble(fund, "fund");
    a.encodeObject(extra, "extra");
  }
  // A member without an id is no member.
  static std::optional<Member> initWithCoder(const KeyedUnarchiver& u) {
    // The keys must match those in encodeWithCoder letter for letter; a key that differs reads as
    // a missing field, not as an error.
    Member m;
    m.userId = u.decodeString("userId");
    if (!m.userId) return std::nullopt;
    m.userName = u.decodeString("userName");
    m.password = u.decodeString("password");
    m.verified = u.decodeBool("verified");
    m.level = u.decodeInteger("level");
    m.fund = u.decodeDouble("fund");
    // A missing object becomes JSON null, the same value a default-constructed Member holds in
    // extra.
    m.extra = u.decodeObject("extra").value_or(nullptr);
    return m;
  }
};

Data bytes(const std::string& text) { return Data(text.begin(), text.end()); }

TEST(KeyedArchiveTest, RoundTripKeepsEveryFieldAndMissingTexts) {
  Member m{"1001", "张三 \"quoted\"\n", std::nullopt, true, -3, 12.5, {{"cityId", "21"}}};
  auto back = unarchiveObjectWithData<Member>(archivedDataWithRootObject(m));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->userId, "1001");
  EXPECT_EQ(back->userName, "张三 \"quoted\"\n");
  EXPECT_EQ(back->password, std::nullopt);
  EXPECT_TRUE(back->verified);
  EXPECT_EQ(back->level, -3);
  EXPECT_DOUBLE_EQ(back->fund, 12.5);
  EXPECT_EQ(back->extra, (nlohmann::json{{"cityId", "21"}}));
}

TEST(KeyedArchiveTest, UnreadableOrForeignBytesGiveNoObject) {
  const Data good = archivedDataWithRootObject(Member{"1", {}, {}, false, 0, 0, nullptr});
  // The first half of a good archive stands for a write that was cut short.
  const Data truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
  // The later cases are valid JSON and fail on the envelope instead: an array at the top, no
  // "$archive" marker, version 2 where 1 is expected, and "fields" as a list.
  const Data cases[] = {
      {},
      bytes("garbage"),
      {0xff, 0xfe, 0x00, 0x01},
      truncated,
      bytes("[1,2,3]"),
      bytes(R"({"userId": "1"})"),
      bytes(R"({"$archive": "keyed", "$version": 2, "fields": {"userId": "1"}})"),
      bytes(R"({"$archive": "keyed", "$version": 1, "fields": ["userId"]})"),
  };
  for (const auto& data : cases) {
    SCOPED_TRACE(std::string(data.begin(), data.end()));
    EXPECT_FALSE(KeyedUnarchiver::fromData(data));
    EXPECT_FALSE(unarchiveObjectWithData<Member>(data));
  }
}

TEST(KeyedArchiveTest, MistypedFieldsDecodeAsDefaults) {
  // The envelope is valid here, so the unarchiver exists and the faults lie in single fields.
  // Nothing is converted: the text "9" reads as 0, not 9.
  auto u = KeyedUnarchiver::fromData(bytes(
      R"({"$archive": "keyed", "$version": 1,
          "fields": {"userId": 7, "verified": "yes", "level": "9", "fund": "1.5"}})"));
  ASSERT_TRUE(u);
  EXPECT_TRUE(u->containsValueForKey("userId"));
  // The key is present yet gives no text, so containsValueForKey does not promise that a decode
  // will succeed. The same missing id makes initWithCoder refuse the member below.
  EXPECT_EQ(u->decodeString("userId"), std::nullopt);
  EXPECT_FALSE(u->decodeBool("verified"));
  EXPECT_EQ(u->decodeInteger("level"), 0);
  EXPECT_EQ(u->decodeDouble("fund"), 0.0);
  EXPECT_FALSE(Member::initWithCoder(*u));
}

TEST(KeyedArchiveTest, TextThatIsNotUtf8StillArchives) {
  Member m{"1", std::string("bad\xff", 4), {}, false, 0, 0, nullptr};
  auto back = unarchiveObjectWithData<Member>(archivedDataWithRootObject(m));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->userName, "bad\xEF\xBF\xBD");  // the stray byte becomes U+FFFD
}

}  // namespace
}  // namespace app::test
