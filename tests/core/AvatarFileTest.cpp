// The avatar picture is named by the user id in the documents folder; an id that would name
// another file there must never overwrite it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/SettingManager.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/Log.h"
#include "tests/support/AppTestBase.h"

namespace app::test {
namespace {

namespace fs = std::filesystem;

class AvatarFileTest : public AppTestBase {
 protected:
  // A file that cannot be opened reads as an empty string, so a missing or deleted file fails the
  // comparison instead of throwing.
  static std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  const fs::path documents_ = platform::environment().documentsDirectory();
  // The zero byte in the third place would cut the picture to two bytes in code that treats it as
  // C text, so equality with all six shows it was handled as binary.
  const platform::Data picture_ = {0xff, 0xd8, 0x00, 0x01, 0xff, 0xd9};
};

TEST_F(AvatarFileTest, IdsNamingAnotherFileAreRefusedWithALoggedError) {
  const char* ids[] = {
      "key_value_store.db", "key_value_store.db-journal", "key_value_store.db.corrupt", "center_city.db",
      "user_defaults.json", ".hidden",       "...",           "1001.tmp",
      "a\\b",               "id\nforged",    "id\x7f",
  };
  fs::create_directories(documents_);
  for (const char* id : ids) {
    SCOPED_TRACE(id);
    const fs::path existing = documents_ / id;
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // the writer is tried.
    std::ofstream(existing, std::ios::binary) << "someone else's bytes";
    platform::LogCapture log;
    EXPECT_FALSE(SettingManager::writeImageToLibrary(picture_, std::string(id)));
    // The file does exist here, so nullopt means the reader refuses the id as well, not that it
    // found nothing.
    EXPECT_EQ(SettingManager::getUserImageWithUserId(std::string(id)), std::nullopt);
    EXPECT_EQ(readFile(existing), "someone else's bytes");
    EXPECT_TRUE(log.contains("refused"));
    fs::remove(existing);
  }
}

TEST_F(AvatarFileTest, PlainIdsKeepTheirPlaceInTheDocumentsFolder) {
  for (const char* id : {"1001", "u-17_a", "用户9"}) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(SettingManager::writeImageToLibrary(picture_, std::string(id)));
    EXPECT_EQ(SettingManager::getUserImageWithUserId(std::string(id)), picture_);
    EXPECT_TRUE(fs::is_regular_file(documents_ / id));
  }
}

}  // namespace
}  // namespace app::test
