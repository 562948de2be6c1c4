/*
 * Checks the helpers of Function and KDMAppTools, and one free function for image addresses,
 * against fixed inputs and results. The text checks share one signature, so nearly all of them run
 * from a table, while the conversions are called one by one. The last two tests need a folder, a
 * clock and a bundle version they can set, so they use a fixture built on AppTestBase and go
 * through platform::environment(). Their steps depend on order, since an expectation sees the
 * folder, clock or version as the lines before it left them.
 */
#include "core/util/Function.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "core/util/AppTools.h"
#include "core/util/PlatformExtensions.h"
#include "platform/foundation/Dates.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/AppTestBase.h"

namespace app::test {
namespace {

namespace fs = std::filesystem;
using Check = bool (*)(const std::optional<std::string>&);

// One row of the table: fn is called with text and must return expected. The name is kept beside
// the pointer because a function pointer cannot print which check failed.
struct CheckCase {
  const char* check;
  Check fn;
  // An absent text is a different input from an empty one, so both kinds of row appear;
  // verificationCarPrice, for one, accepts "".
  std::optional<std::string> text;
  bool expected;
};

TEST(FunctionChecks, WholeTextPatterns) {
  // Rows sit on both sides of each limit: samplePredicateTel takes 11 digits and refuses 10 and
  // 12, and predicateEngineNumber takes 1 to 16 characters. The row "15,12345678" also has 11
  // characters, so only its comma can refuse it. verificationCarPrice allows three whole digits
  // and two decimals, and lets the whole part be missing (".5") but not the decimals after a point
  // ("1."). For predicateMyVIN, 17 characters must mix letters and digits, and the shorter lengths
  // 5, 6 and 11 pass where 7 fails.
  const std::vector<CheckCase> cases = {
      {"samplePredicateTel", Function::samplePredicateTel, "13812345678", true},
      {"samplePredicateTel", Function::samplePredicateTel, "19912345678", true},
      {"samplePredicateTel", Function::samplePredicateTel, "1381234567", false},
      {"samplePredicateTel", Function::samplePredicateTel, "138123456789", false},
      {"samplePredicateTel", Function::samplePredicateTel, " 13812345678", false},
      {"samplePredicateTel", Function::samplePredicateTel, "+3812345678", false},
      {"samplePredicateTel", Function::samplePredicateTel, "23812345678", false},
      {"samplePredicateTel", Function::samplePredicateTel, std::nullopt, false},
      {"predicateTel", Function::predicateTel, "13012345678", true},
      {"predicateTel", Function::predicateTel, "15012345678", true},
      {"predicateTel", Function::predicateTel, "18012345678", true},
      {"predicateTel", Function::predicateTel, "15412345678", false},
      {"predicateTel", Function::predicateTel, "15,12345678", false},
      {"predicateTel", Function::predicateTel, "14712345678", false},
      {"predicateTel", Function::predicateTel, "17712345678", false},
      {"predicateTel", Function::predicateTel, std::nullopt, false},
      {"predicateCarPlateNumber", Function::predicateCarPlateNumber, "A12345", true},
      {"predicateCarPlateNumber", Function::predicateCarPlateNumber, "ab12cD", true},
      {"predicateCarPlateNumber", Function::predicateCarPlateNumber, "112345", false},
      {"predicateCarPlateNumber", Function::predicateCarPlateNumber, "A1234", false},
      {"predicateCarPlateNumber", Function::predicateCarPlateNumber, "A123456", false},
      {"predicateCarPlateNumber", Function::predicateCarPlateNumber, "沪A1234", false},
      {"predicateIdentityNumber", Function::predicateIdentityNumber, "11010519491231002X", true},
      {"predicateIdentityNumber", Function::predicateIdentityNumber, "11010519491231002x", true},
      {"predicateIdentityNumber", Function::predicateIdentityNumber, "110105194912310021", true},
      {"predicateIdentityNumber", Function::predicateIdentityNumber, "010105194912310021", false},
      {"predicateIdentityNumber", Function::predicateIdentityNumber, "11010519491231002", false},
      {"predicateIdentityNumber", Function::predicateIdentityNumber, "", false},
      {"predicateLicenseNumber", Function::predicateLicenseNumber, "110105000123456", true},
      {"predicateLicenseNumber", Function::predicateLicenseNumber, "11010500012345A", true},
      {"predicateLicenseNumber", Function::predicateLicenseNumber, "11010500012345", false},
      {"predicateLicenseNumber", Function::predicateLicenseNumber, "110105-00123456", false},
      {"predicateLicenseNumber", Function::predicateLicenseNumber, "", false},
      {"verificationCarPrice", Function::verificationCarPrice, "", true},
      {"verificationCarPrice", Function::verificationCarPrice, "123", true},
      {"verificationCarPrice", Function::verificationCarPrice, "12.35", true},
      {"verificationCarPrice", Function::verificationCarPrice, ".5", true},
      {"verificationCarPrice", Function::verificationCarPrice, "1234", false},
      {"verificationCarPrice", Function::verificationCarPrice, "1.234", false},
      {"verificationCarPrice", Function::verificationCarPrice, "1.", false},
      {"predicateInteger", Function::predicateInteger, "7", true},
      {"predicateInteger", Function::predicateInteger, "12", false},
      {"predicateMyVIN", Function::predicateMyVIN, "LSVAB12345C678901", true},
      {"predicateMyVIN", Function::predicateMyVIN, "12345678901234567", false},
      {"predicateMyVIN", Function::predicateMyVIN, "ABCDEFGHIJKLMNOPQ", false},
      {"predicateMyVIN", Function::predicateMyVIN, "A1234", true},
      {"predicateMyVIN", Function::predicateMyVIN, "A12345", true},
      {"predicateMyVIN", Function::predicateMyVIN, "A1234567890", true},
      {"predicateMyVIN", Function::predicateMyVIN, "A123456", false},
      {"predicateMyVIN", Function::predicateMyVIN, "A123-", false},
      {"predicateEngineNumber", Function::predicateEngineNumber, "A", true},
      {"predicateEngineNumber", Function::predicateEngineNumber, "1234567890ABCDEF", true},
      {"predicateEngineNumber", Function::predicateEngineNumber, "1234567890ABCDEFG", false},
      {"predicateEngineNumber", Function::predicateEngineNumber, "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.fn(c.text), c.expected) << c.check << "(" << c.text.value_or("<none>") << ")";
  }
  // This check takes a limit as its second argument, so it does not fit the Check pointer and
  // stays out of the table. The limit counts characters, not bytes: four characters pass at 4
  // although they take 12 bytes in UTF-8. A single character fails, as does any mix with a Latin
  // letter here.
  EXPECT_TRUE(Function::predicateHanZi("张三", 4));
  EXPECT_TRUE(Function::predicateHanZi("欧阳小明", 4));
  EXPECT_FALSE(Function::predicateHanZi("欧阳小明明", 4));
  EXPECT_FALSE(Function::predicateHanZi("张", 4));
  EXPECT_FALSE(Function::predicateHanZi("张a", 4));
}

TEST(FunctionTexts, SmallConversions) {
  EXPECT_TRUE(Function::isEmptyOrNull(std::nullopt));
  // U+3000 is the ideographic space, which counts as blank just like the ASCII ones.
  EXPECT_TRUE(Function::isEmptyOrNull(" \n\t\u3000"));
  EXPECT_FALSE(Function::isEmptyOrNull(" a "));

  // The count is of non-zero bytes in the UTF-16 form. Each letter of "abc" has a zero high byte
  // and counts 1, while the two characters of the next line (8F66 51B5) have no zero byte and
  // count 2 each.
  EXPECT_EQ(Function::charNumber("abc"), 3);
  EXPECT_EQ(Function::charNumber("车况"), 4);
  EXPECT_EQ(Function::charNumber("é"), 1);     // U+00E9: one non-zero byte
  EXPECT_EQ(Function::charNumber("😀"), 3);    // D83D DE00: three non-zero bytes
  EXPECT_EQ(Function::charNumber("\xff"), 2);  // not UTF-8: read as U+FFFD

  // The leading # is optional and the digits may be in either case: FF is 255, 84 is 132, 00 is 0.
  EXPECT_EQ(Function::hexString("#FF8400"), platform::Color::rgb(255, 132, 0));
  EXPECT_EQ(Function::hexString("ff8400", 0.5), platform::Color::rgb(255, 132, 0, 0.5));
  // A pair that is not hexadecimal becomes 0 and leaves the other two pairs as they were.
  EXPECT_EQ(Function::hexString("#ZZ8400"), platform::Color::rgb(0, 132, 0));
  EXPECT_EQ(Function::hexString("#FFF"), platform::Color::white());

  // The text is cut at its hyphens, and a missing part gives nullopt, not a half-filled date:
  // "2016" has no month here, and "2016-06" has no day below. The detailed form keeps all that
  // follows the second hyphen, time included.
  EXPECT_EQ(Function::getYearAndMonthWithSeperatStr("2016-06-16"), "2016年06月");
  EXPECT_EQ(Function::getYearAndMonthWithSeperatStr("2016"), std::nullopt);
  EXPECT_EQ(Function::getDetailDateWithSeperatStr("2016-06-16 10:00"), "2016年06月16 10:00");
  EXPECT_EQ(Function::getDetailDateWithSeperatStr("2016-06"), std::nullopt);
  EXPECT_EQ(Function::getYearWithSeperatStr("2016-06"), "2016年");
  // With this format the day is dropped and the first of the month is put in its place.
  EXPECT_EQ(Function::getDateWithFormate("yyyy-MM", "2016-06-16"), "2016-06-01");
  // The slash works as well as the hyphen because year and month are taken by position: four
  // characters, one skipped, then two. That is also why "201" leaves the month empty in the next
  // line.
  EXPECT_EQ(Function::getDateWithFormate("yyyy-MM", "2016/06"), "2016-06-01");
  EXPECT_EQ(Function::getDateWithFormate("yyyy-MM", "201"), "201--01");  // short: no crash

  // The suffix goes in before ".jpg", and only when the text is longer than five characters; the
  // ending is matched with its case, so ".JPG" is left alone.
  EXPECT_EQ(changeImageUrlToMiddleSizeUrl("http://img/a.jpg"), "http://img/a_middle.jpg");
  EXPECT_EQ(changeImageUrlToMiddleSizeUrl("a.jpg"), "a.jpg");  // 5 characters
  EXPECT_EQ(changeImageUrlToMiddleSizeUrl("ab.jpg"), "ab_middle.jpg");
  EXPECT_EQ(changeImageUrlToMiddleSizeUrl(".jpg"), ".jpg");
  EXPECT_EQ(changeImageUrlToMiddleSizeUrl("http://img/a.JPG"), "http://img/a.JPG");
  EXPECT_EQ(changeImageUrlToMiddleSizeUrl(std::nullopt), std::nullopt);
}

class FunctionFilesTest : public AppTestBase {
 protected:
  // Parent folders are made first because ofstream does not create them. The stream is a
  // temporary, so the file is flushed and closed when the statement ends, before a caller measures
  // it.
  static void writeBytes(const fs::path& p, std::size_t n) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << std::string(n, 'x');
  }
  const fs::path dir_ = dataFolder();
};

TEST_F(FunctionFilesTest, CacheSizeCountsEveryItemBelowTheCachesFolder) {
  EXPECT_EQ(Function::getMemorySizeAtPath(), std::nullopt);  // no folder yet

  // Asking for the directory is what creates it: the size is nullopt before this call and "0.00MB"
  // after it. Moving the line above the first expectation would break that one.
  const fs::path caches = platform::environment().cachesDirectory();
  EXPECT_EQ(Function::getMemorySizeAtPath(), "0.00MB");

  writeBytes(caches / "a.bin", 1048576);
  writeBytes(caches / "images" / "b.bin", 524288);
  // The subfolder's own entry counts towards the total. Its size depends on the file system, so it
  // is measured here and not written as a number.
  const int64_t folderEntry = Function::fileSizeAtPath(caches / "images");
  EXPECT_EQ(Function::fileSizeAtPath(caches / "a.bin"), 1048576);
  EXPECT_EQ(Function::fileSizeAtPath(caches / "missing"), 0);
  EXPECT_EQ(Function::getMemorySizeAtPath(), Function::memorySizeText(1048576 + 524288 + folderEntry));
  // A megabyte is 1048576 bytes here, so 1572864 bytes give 1.50.
  EXPECT_EQ(Function::memorySizeText(1048576 + 524288), "1.50MB");

  Function::removeCachesContents();
  // Only the contents go. Were the folder removed too, the next size would be nullopt.
  EXPECT_TRUE(fs::is_directory(caches));
  EXPECT_EQ(Function::getMemorySizeAtPath(), "0.00MB");
}

TEST_F(FunctionFilesTest, TimeStampIsTheLocalSecondAndVersionVisitIsNewOncePerBuild) {
  platform::setDeviceTimeZoneOffset(8 * 3600);
  // At UTC+8 this is 2016-06-16 18:30:00.2. The later .8 must give the same stamp, which shows
  // that the fraction is cut off and not rounded up to 18:30:01.
  platform::environment().setNow(1466073000.2);
  EXPECT_EQ(Function::getCurrentDataForTimeStamp(), "20160616183000");
  platform::environment().setNow(1466073000.8);
  EXPECT_EQ(Function::getCurrentDataForTimeStamp(), "20160616183000");
  EXPECT_EQ(Function::getStringCurrentDateWithFormate("yyyy-M-d"), "2016-6-16");
  // The offset outlives the test unless it is reset. The checks above are EXPECTs, which do not
  // return on failure, so this line is still reached.
  platform::resetDeviceTimeZone();

  platform::environment().setInfoValue("CFBundleVersion", "301");
  // The call records the version it has seen, so asking twice gives true and then false; a changed
  // version makes it true once more.
  EXPECT_TRUE(KDMAppTools::isNewForCurrentVersion());
  EXPECT_FALSE(KDMAppTools::isNewForCurrentVersion());
  platform::environment().setInfoValue("CFBundleVersion", "302");
  EXPECT_TRUE(KDMAppTools::isNewForCurrentVersion());
  EXPECT_EQ(KDMAppTools::bundleVersion(), "302");
}

}  // namespace
}  // namespace app::test
