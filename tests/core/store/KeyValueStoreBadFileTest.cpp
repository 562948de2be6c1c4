// The store's file as a crash, a bad disk or another program may leave it: a damaged file is set
// aside whole with one warning and the histories work again at once; a sound one keeps its rows.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "core/store/KeyValueStoreManager.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/Log.h"
#include "tests/support/AppTestBase.h"

namespace app::test {
namespace {

namespace fs = std::filesystem;
using platform::Json;

// Each call to open() builds a new manager on the same path, so closing one and opening another
// stands for leaving the app and starting it again.
class KeyValueStoreBadFileTest : public AppTestBase {
 protected:
  std::unique_ptr<KDMKeyValueStoreManager> open() {
    return std::make_unique<KDMKeyValueStoreManager>(file_, KDMKeyValueStoreManager::historyTables());
  }
  static std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void writeFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
  }
  // A sound store of several pages holding row "old".
  std::string soundBytes() {
    {
      // The inner scope destroys the manager before the file is read, so the bytes are those of a
      // closed store.
      auto m = open();
      EXPECT_TRUE(m->putObject(Json{{"v", "old"}, {"createDate", "1"}}, "old", kIllegalVehicleTable));
      // Eight rows of 3000 characters add about 24,000 bytes, well past the 3 * 4096 = 12288 the
      // test asserts, so halving the file or zeroing a page hits real content. They go to another
      // table, which leaves "old" as the one row of the table being counted.
      for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(m->putObject(Json{{"pad", std::string(3000, 'p')}}, std::to_string(i), kCheckCarValuationTable));
      }
    }
    const auto bytes = readFile(file_);
    // The caller starts without a file and writes its own variant of these bytes for each case.
    fs::remove(file_);
    return bytes;
  }
  std::size_t storeWarnings(const platform::LogCapture& log) {
    std::size_t n = 0;
    // The comparison adds 0 or 1, so a line counts once even if it holds the text twice.
    for (const auto& line : log.lines()) n += line.find("key-value store") != std::string::npos;
    return n;
  }

  const fs::path file_ = platform::environment().documentsDirectory() / kKeyValueStoreFileName;
  const fs::path aside_ = fs::path(file_.string() + ".corrupt");
};

TEST_F(KeyValueStoreBadFileTest, DamagedFilesAreSetAsideOnceAndTheStoreWorksAgain) {
  const std::string sound = soundBytes();
  ASSERT_GT(sound.size(), 3u * 4096);
  std::string random;
  // A fixed formula gives the same bytes in each run: 13, 252, 235 and so on.
  for (int i = 0; i < 8192; ++i) random += static_cast<char>((i * 7919 + 13) % 256);
  std::string zeroedPage = sound;
  // The first 4096 bytes, with the SQLite header, stay as they were, so the start of the file
  // still looks like a database and the damage lies further in.
  std::fill(zeroedPage.begin() + 4096, zeroedPage.begin() + 8192, '\0');
  struct Case {
    const char* name;
    std::function<void()> make;
    bool setAside;  // false: the file is sound and keeps its rows
  } cases[] = {
      {"random bytes", [&] { writeFile(file_, random); }, true},
      {"truncated", [&] { writeFile(file_, sound.substr(0, sound.size() / 2)); }, true},
      {"a zeroed page", [&] { writeFile(file_, zeroedPage); }, true},
      {"wrong type", [&] { writeFile(file_, R"({"t_illegal_vehicle":[]})"); }, true},
      {"a directory", [&] { fs::create_directories(file_ / "inside"); }, true},
      {"empty", [&] { writeFile(file_, ""); }, false},
      {"zero permissions",
       [&] {
         writeFile(file_, sound);
         fs::permissions(file_, fs::perms::none);
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    fs::remove_all(file_, ec);
    // A file set aside by the previous case would otherwise satisfy the existence check below. The
    // error code keeps an absent path from throwing.
    fs::remove_all(aside_, ec);
    c.make();
    const bool wasDirectory = fs::is_directory(file_);
    // The content must be taken before open(), which may move the file away. A directory has no
    // bytes to compare.
    const std::string before = wasDirectory ? "" : readFile(file_);
    platform::LogCapture log;
    {
      auto m = open();
      const bool keptRows = !c.setAside && !before.empty();
      EXPECT_EQ(m->store().getObjectById("old", kIllegalVehicleTable).has_value(), keptRows);
      EXPECT_TRUE(m->putObject(Json{{"v", "new"}, {"createDate", "2"}}, "new", kIllegalVehicleTable));
      EXPECT_EQ(m->getAllItemsFromTable(kIllegalVehicleTable, false)->size(), keptRows ? 2u : 1u);
      EXPECT_EQ(storeWarnings(log), c.setAside ? 1u : 0u) << (log.lines().empty() ? "" : log.lines()[0]);
    }
    EXPECT_EQ(fs::exists(aside_), c.setAside);
    if (c.setAside) {
      EXPECT_TRUE(log.contains("set aside"));
      // What was set aside must be the same kind of entry as before and, for a file, equal byte
      // for byte.
      EXPECT_EQ(fs::is_directory(aside_), wasDirectory);
      if (!wasDirectory) {
        EXPECT_EQ(readFile(aside_), before);
      }
    }
    // The rebuilt file is sound at the next launch: no second warning, the new row is there.
    platform::LogCapture relaunch;
    auto m = open();
    EXPECT_EQ(m->store().getObjectById("new", kIllegalVehicleTable), (Json{{"v", "new"}, {"createDate", "2"}}));
    EXPECT_EQ(storeWarnings(relaunch), 0u);
    struct stat info {};
    ASSERT_EQ(::stat(file_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
  }
}

}  // namespace
}  // namespace app::test
