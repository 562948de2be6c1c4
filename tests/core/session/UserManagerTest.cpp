/*
 * Drives login, re-login, sign-out and restoring of the stored user through the user manager
 * singleton, with a scripted HTTP client and a simulated scheduler in place of the network and
 * real time. A login passes from the manager through the engine registered for the Net role to the
 * client, and the tests run the scheduler to let its completion arrive. The signed-in user lives
 * both in the manager and in the defaults file, so tests restart on the same folder to see what
 * was really kept. Completions and notifications go into one event list, which makes their order
 * visible.
 */
#include "core/session/UserManager.h"

#include "core/net/KDMNetworkEngines.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <sstream>

#include "platform/dispatch/SimulatedScheduler.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/ScriptedHttpClient.h"
#include "tests/support/AppTestBase.h"

namespace app::test {
namespace {

namespace fs = std::filesystem;
using platform::Json;
using platform::ScriptedReply;

// The coins and the phone number are JSON numbers while the user keeps them as texts, so a login
// also exercises that conversion. The phone number does not fit in 32 bits.
const Json kUserData = {{"userId", "1001"},      {"userName", "陈先生"},   {"vendorId", "77"},
                        {"userKey", "k3y12345"}, {"sessionId", "S-1"},    {"fund", "5000.00"},
                        {"levelName", "金牌"},   {"currUCoins", 12},      {"companyType", "1"},
                        {"cityId", "2"},         {"vendorName", "车行"},  {"cityName", "上海"},
                        {"userPhone", 13812345678}};

class UserManagerTest : public AppTestBase {
 protected:
  UserManagerTest() {
    // Each draw gives its last digit, so the first login uses the code 370945 and its password
    // hash can be written out in a test.
    platform::environment().setRandomScript({13, 7, 20, 9, 4, 65});  // digits 3 7 0 9 4 5
    restart();
    for (const char* name : {kLoginSuccessNotification, kLogoutNotification}) {
      subscriptions_.push_back(platform::NotificationCenter::defaultCenter().addObserver(
          name, nullptr, [this](const platform::Notification& n) { events_.push_back(n.name); }));
    }
  }

  // A new process on the same data folder: new singletons that read the stored user again.
  void restart() {
    // The order matters: the old singletons go first, then the defaults held in memory, so that
    // the new singletons read the file and not leftovers. A change that was never saved is lost
    // here, as in a real restart.
    process_.reset();
    platform::UserDefaults::reset();
    process_.emplace();
    // Registered once the new context exists, because a login without an engine fails as a network
    // error.
    KDMNetworkEngines::setEngineForRole(KDMNetworkEngines::Role::Net, engine_);
  }
  static UserManager& manager() { return UserManager::sharedInstance(); }
  static platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }

  // Logs in and runs the scheduler; returns what the completion got (a missing call shows as
  // "<not called>").
  std::string login(const std::optional<std::string>& name, const std::optional<std::string>& password) {
    // The outer optional tells whether the completion ran, the inner one is the error it got. A
    // plain optional could not tell a success from a missing call.
    std::optional<std::optional<std::string>> got;
    manager().loginWithUserName(name, password, [&](const std::optional<std::string>& error) {
      got = error;
      events_.push_back("completion");
    });
    scheduler_->runUntilIdle();
    if (!got) return "<not called>";
    return got->value_or("<none>");
  }
  // Gives the form fields of the latest login request, or a JSON null when none was sent.
  Json sentFields() const {
    const auto record = http_->lastRequest("AuctionBid/Login.ashx?");
    if (!record) return nullptr;
    Json fields = Json::object();
    for (const auto& [key, value] : record->request.fields) fields[key] = value;
    return fields;
  }
  // The "req" field is itself JSON text, so it is parsed a second time to compare members and not
  // their layout.
  Json sentReq() const { return platform::parseJsonValue(sentFields().value("req", "")).value_or(nullptr); }
  void replyWith(ScriptedReply reply) { http_->replyTo("AuctionBid/Login.ashx?", std::move(reply)); }
  void replySuccess() { replyWith(ScriptedReply::withBody(Json{{"result", "0"}, {"data", kUserData}}.dump())); }

  const fs::path dir_ = dataFolder();
  const std::shared_ptr<platform::SimulatedScheduler> scheduler_ = schedulerPtr();
  platform::ScriptedHttpClient* const http_ = &http();
  std::shared_ptr<KDMNetworkAPIEngine> engine_ = std::make_shared<KDMNetworkAPIEngine>("127.0.0.1:8100");
  std::optional<ScopedAppContext> process_;
  std::vector<platform::Subscription> subscriptions_;
  std::vector<std::string> events_;
};

TEST_F(UserManagerTest, SuccessfulLoginStoresTheUserAndAnnouncesIt) {
  platform::environment().setSystemVersion("9.3");
  replySuccess();
  EXPECT_EQ(login("dealer01", "secret"), "<none>");
  // The caller's completion runs before the login is announced to everyone else.
  EXPECT_EQ(events_, (std::vector<std::string>{"completion", kLoginSuccessNotification}));

  EXPECT_EQ(sentFields().size(), 1u);  // "req" only: no session id
  // The hash covers the password followed by the six digits, "secret370945", and randomNum has to
  // carry those same digits. The password itself is not sent.
  EXPECT_EQ(sentReq(), (Json{{"userName", "dealer01"},
                             {"password", platform::md5Lower("secret370945")},
                             {"randomNum", "370945"},
                             {"networkingMode", "1"},
                             {"mobileType", "2"},
                             {"version", "9.3"}}));

  const auto user = manager().currentUser();
  ASSERT_TRUE(user);
  EXPECT_EQ(user->sessionId, "S-1");
  EXPECT_EQ(user->uCoins, "12");
  EXPECT_EQ(user->phoneNumber, "13812345678");
  // The reply holds neither of these two: they are what the dealer typed. The password is kept as
  // typed because each re-login hashes it with new digits.
  EXPECT_EQ(user->loginUserName, "dealer01");
  EXPECT_EQ(user->password, "secret");
  EXPECT_EQ(manager().lastLoginUserName(), "dealer01");
  // The userKey of the reply becomes the key that the request classes share.
  EXPECT_EQ(KDMNetworkAPIBase::desKey(), "k3y12345");
  EXPECT_TRUE(defaults().dataForKey(kUserDefaultsKeyUserInfo));
}

TEST_F(UserManagerTest, RefusedOrFailedLoginSignsOutWithTheRightText) {
  struct Case {
    const char* name;
    ScriptedReply reply;
    std::string expected;
  };
  // A refusal's data is a text holding JSON, whose own "data" member is the message, hence the
  // inner dump. When that message is absent, empty or unreadable, the general refusal text stands
  // in. A transport failure, a server error or a reply that is not JSON gives the network text
  // instead.
  const std::vector<Case> cases = {
      {"refusal with the server's text",
       ScriptedReply::withBody(Json{{"result", "3"}, {"data", Json{{"data", "密码错误"}}.dump()}}.dump()),
       "密码错误"},
      {"refusal without a text", ScriptedReply::withBody(R"({"result":"3","data":""})"), kLoginRefusedText},
      {"refusal with an empty text",
       ScriptedReply::withBody(Json{{"result", "-1"}, {"data", Json{{"data", ""}}.dump()}}.dump()), kLoginRefusedText},
      {"refusal whose data is not JSON", ScriptedReply::withBody(R"({"result":"99","data":"{oops"})"),
       kLoginRefusedText},
      {"transport failure", ScriptedReply::failure(platform::HttpError::Kind::CannotConnect), kLoginNetworkErrorText},
      {"server error", ScriptedReply::withBody("oops", 500), kLoginNetworkErrorText},
      {"reply that is not JSON", ScriptedReply::withBody("<html>"), kLoginNetworkErrorText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case begins signed in, so the checks show that a failed login removes the earlier user
    // from memory and from the defaults.
    replySuccess();
    ASSERT_EQ(login("dealer01", "secret"), "<none>");
    events_.clear();
    replyWith(c.reply);
    EXPECT_EQ(login("dealer01", "wrong"), c.expected);
    EXPECT_EQ(manager().currentUser(), nullptr);
    EXPECT_FALSE(defaults().hasKey(kUserDefaultsKeyUserInfo));
    EXPECT_EQ(events_, (std::vector<std::string>{"completion"}));  // no logout announced
  }
}

TEST_F(UserManagerTest, EmptyOrMissingCredentialsAreSentAsEmptyTexts) {
  replyWith(ScriptedReply::withBody(R"({"result":"3"})"));
  login("dealer01", "");
  // The fallback "?" tells a missing member from one sent empty. An empty password goes out as an
  // empty text, not as a hash of the random digits.
  EXPECT_EQ(sentReq().value("password", "?"), "");
  login(std::nullopt, std::nullopt);
  EXPECT_EQ(sentReq().value("userName", "?"), "");
  EXPECT_EQ(sentReq().value("password", "?"), "");

  // A re-login with nobody signed in sends empty texts too.
  std::optional<std::string> got;
  manager().loginWithCurrentUserWithCompletion([&](const std::optional<std::string>& e) { got = e; });
  scheduler_->runUntilIdle();
  EXPECT_EQ(got, kLoginRefusedText);
  EXPECT_EQ(sentReq().value("userName", "?"), "");
  EXPECT_EQ(sentReq().value("password", "?"), "");
}

TEST_F(UserManagerTest, ASecondLoginCancelsTheFirstWhoseCompletionNeverRuns) {
  std::vector<std::string> calls;
  // No reply is scripted for this path, so both requests would stay pending until the test answers
  // them. That leaves the first one open when the second starts.
  manager().loginWithUserName("first", "p1", [&](const std::optional<std::string>&) { calls.push_back("first"); });
  manager().loginWithUserName("second", "p2", [&](const std::optional<std::string>&) { calls.push_back("second"); });
  ASSERT_EQ(http_->pending().size(), 1u);  // the first operation was cancelled
  http_->answer(http_->pending().front(),
                ScriptedReply::withBody(Json{{"result", "0"}, {"data", kUserData}}.dump()));
  scheduler_->runUntilIdle();
  EXPECT_EQ(calls, (std::vector<std::string>{"second"}));
  ASSERT_TRUE(manager().currentUser());
  // The login name comes from the call, not the reply, so it shows which of the two logins made
  // the user.
  EXPECT_EQ(manager().currentUser()->loginUserName, "second");
}

TEST_F(UserManagerTest, LogoutClearsTheUserButKeepsTheLastNameAndKey) {
  replySuccess();
  ASSERT_EQ(login("dealer01", "secret"), "<none>");
  // Set to true so that the sign-out has something to clear.
  manager().setHasReadEmissionTips(true);
  events_.clear();

  bool completed = false;
  manager().logoutCurrentSellerWithCompletion([&] {
    completed = true;
    events_.push_back("completion");
  });
  // The scheduler has not run since the call, so the sign-out completes before it returns, unlike
  // a login.
  EXPECT_TRUE(completed);
  EXPECT_EQ(events_, (std::vector<std::string>{"completion", kLogoutNotification}));
  EXPECT_EQ(manager().currentUser(), nullptr);
  EXPECT_FALSE(defaults().hasKey(kUserDefaultsKeyUserInfo));
  EXPECT_FALSE(manager().hasReadEmissionTips());
  EXPECT_EQ(manager().lastLoginUserName(), "dealer01");
  EXPECT_EQ(KDMNetworkAPIBase::desKey(), "k3y12345");

  // The new manager knows only what the file holds, so this shows the user is gone from there too.
  restart();
  EXPECT_EQ(manager().currentUser(), nullptr);
  manager().logoutCurrentSellerWithCompletion(nullptr);  // no completion: still announced
  EXPECT_EQ(events_.back(), kLogoutNotification);
}

// A sign-out on a full data folder takes the session and the password off the disk, even while
// another setting waits for room, so no later start signs that dealer in; the last login name,
// the key and the other settings stay. Where the folder cannot be changed at all, the manager
// says the sign-out was not kept.
TEST_F(UserManagerTest, ASignOutOnAFullDiskIsKeptAndOnAReadOnlyOneIsSaidNotToBe) {
  using Storage = platform::Environment::Storage;
  const struct {
    Storage storage;
    bool kept;
  } cases[] = {{Storage::Full, true}, {Storage::ReadOnly, false}};
  const fs::path file = defaults().file();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kept ? "full" : "read-only");
    // The case before left the storage restricted, and this login must reach the disk for the
    // sign-out to have something to remove.
    platform::environment().setStorage(Storage::Normal);
    replySuccess();
    ASSERT_EQ(login("dealer01", "secret"), "<none>");
    ASSERT_TRUE(defaults().setBool(true, "sound_status"));
    ASSERT_TRUE(defaults().synchronize());

    platform::environment().setStorage(c.storage);
    // Something longer than the file has room for waits to be saved.
    defaults().setString(std::string(4096, 'x'), "waiting");
    // The failed save leaves "waiting" in memory only, so the sign-out has to be kept although an
    // earlier change could not be.
    EXPECT_FALSE(defaults().synchronize());
    manager().logoutCurrentSellerWithCompletion(nullptr);
    EXPECT_EQ(manager().currentUser(), nullptr);
    // In memory the dealer is signed out in both cases. Here userStored() tells whether the
    // sign-out reached the file, not whether a user is stored: true on the full folder, false on
    // the read-only one.
    EXPECT_EQ(manager().userStored(), c.kept);

    // The file is read directly because the defaults in memory may already lack the user while the
    // file still holds it.
    std::ifstream in(file, std::ios::binary);
    std::stringstream onDisk;
    onDisk << in.rdbuf();
    // The key must be absent exactly when the sign-out was kept, so on the read-only folder it has
    // to be found.
    EXPECT_EQ(onDisk.str().find(kUserDefaultsKeyUserInfo) == std::string::npos, c.kept);
    restart();
    if (c.kept) {
      EXPECT_EQ(manager().currentUser(), nullptr);
      EXPECT_EQ(manager().lastLoginUserName(), "dealer01");
      EXPECT_EQ(KDMNetworkAPIBase::desKey(), "k3y12345");
      EXPECT_TRUE(defaults().boolForKey("sound_status"));
      EXPECT_FALSE(defaults().hasKey("waiting"));
    } else {
      // The file still holds the user, so the restart signs the dealer in again, password
      // included. This is the outcome that userStored() gave notice of.
      ASSERT_NE(manager().currentUser(), nullptr) << "the folder changed after all";
      EXPECT_EQ(manager().currentUser()->password, "secret");
    }
  }
}

TEST_F(UserManagerTest, ARestartRestoresTheUserAndReLoginUsesTheStoredCredentials) {
  replySuccess();
  // Capturing starts before the first login, so the search for the password at the end covers both
  // logins and the restart.
  platform::LogCapture log;
  ASSERT_EQ(login("dealer01", "secret"), "<none>");

  restart();
  const auto user = manager().currentUser();
  ASSERT_TRUE(user);
  // The login name and password are checked separately below because kUserData does not carry
  // them.
  EXPECT_EQ(user->dictionaryFromProperties(), KDMUser(kUserData).dictionaryFromProperties());
  EXPECT_EQ(user->loginUserName, "dealer01");
  EXPECT_EQ(user->password, "secret");

  // New digits show that the re-login hashes the stored password afresh, now as "secret123456",
  // and does not resend the first hash.
  platform::environment().setRandomScript({1, 2, 3, 4, 5, 6});
  std::optional<std::optional<std::string>> got;
  manager().loginWithCurrentUserWithCompletion([&](const std::optional<std::string>& e) { got = e; });
  scheduler_->runUntilIdle();
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, std::nullopt);
  EXPECT_EQ(sentReq().value("userName", "?"), "dealer01");
  EXPECT_EQ(sentReq().value("password", "?"), platform::md5Lower("secret123456"));

  // The defaults file holds the password for the re-login: owner-only, never in the log.
  struct stat info {};
  ASSERT_EQ(::stat(platform::UserDefaults::defaultFile().c_str(), &info), 0);
  // The mask removes the file type bits that st_mode also carries.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_FALSE(log.contains("secret"));
}

// The dealer's available deposit learnt after sign-in is stored with the user, for the session it
// was asked with only; a text that is no amount changes nothing.
TEST_F(UserManagerTest, ALearntDepositIsStoredForItsOwnSession) {
  replySuccess();
  ASSERT_EQ(login("dealer01", "secret"), "<none>");
  ASSERT_EQ(manager().currentUser()->fund, "5000.00");
  struct Case {
    const char* name;
    std::string fund;
    std::optional<std::string> sessionId;
    const char* stored;
  };
  // The cases run in order on one signed-in user. The first two move the deposit from 5000.00 to
  // 2500 and then to 1999.50, and the four after them must leave 1999.50 as it is: two fail on the
  // session id, two on the amount.
  const Case cases[] = {
      {"the signed-in session's", "2500", "S-1", "2500"},
      {"with decimals", "1999.50", "S-1", "1999.50"},
      {"another session's", "9000", "S-0", "1999.50"},
      {"asked without a session", "9000", std::nullopt, "1999.50"},
      {"not an amount", "暂无", "S-1", "1999.50"},
      {"empty", "", "S-1", "1999.50"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    manager().setFund(c.fund, c.sessionId);
    EXPECT_EQ(manager().currentUser()->fund, c.stored);
  }
  // Shows that the accepted deposit was written to the file and not only changed in memory.
  restart();
  ASSERT_TRUE(manager().currentUser());
  EXPECT_EQ(manager().currentUser()->fund, "1999.50");
  EXPECT_EQ(manager().currentUser()->password, "secret") << "the rest of the stored user stays";

  manager().logoutCurrentSellerWithCompletion(nullptr);
  // An answer that arrives after the sign-out must not bring the user back, even with the id of
  // the session that just ended.
  manager().setFund("2500", "S-1");
  EXPECT_EQ(manager().currentUser(), nullptr);
  EXPECT_FALSE(defaults().hasKey(kUserDefaultsKeyUserInfo));
}

TEST_F(UserManagerTest, AnUnreadableStoredUserMeansASignedOutStart) {
  // Two kinds of damage: bytes that do not decode to a user, and a text stored where data is
  // expected.
  for (auto write : std::vector<std::function<void()>>{
           [] { defaults().setData({'n', 'o', 't', ' ', 'a', 'n'}, kUserDefaultsKeyUserInfo); },
           [] { defaults().setString("plain text", kUserDefaultsKeyUserInfo); },
       }) {
    write();
    restart();
    EXPECT_EQ(manager().currentUser(), nullptr);
    // The bad value is removed as well as ignored, so later starts do not meet it again.
    EXPECT_FALSE(defaults().hasKey(kUserDefaultsKeyUserInfo));
  }
}

TEST_F(UserManagerTest, LoginWithoutAnEngineFailsAsANetworkError) {
  // Takes away the engine that the fixture registered. The completion must still run, with the
  // network text, although no request is ever sent.
  KDMNetworkEngines::setEngineForRole(KDMNetworkEngines::Role::Net, nullptr);
  EXPECT_EQ(login("dealer01", "secret"), kLoginNetworkErrorText);
  EXPECT_EQ(http_->requestCount(), 0u);
}

}  // namespace
}  // namespace app::test
