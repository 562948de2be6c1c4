// The marketplace's password rule, as each page that sets a password meets it: signing up,
// resetting it by code and changing it take what the pages take (six characters, counted as the
// pages count them, so six full-width digits are six), refuse anything else saying what is wanted,
// and a password taken signs the dealer in as typed.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "demo/AccountEndpoints.h"
#include "demo/CoreEndpoints.h"
#include "demo/Server.h"
#include "platform/foundation/Crypto.h"
#include "tests/demo/DemoCall.h"
#include "tests/demo/DemoFigures.h"

namespace demo::password_rule_test {
namespace {

using app::test::textOf;
using nlohmann::json;

class PasswordRule : public ::testing::Test {
 protected:
  void SetUp() override {
    core_ = installCoreEndpoints(server_);
    account_ = installAccountEndpoints(server_, core_);
    account_->setCodePrinter([](const std::string&, const std::string&) {});
  }

  json call(app::test::http::verb verb, const std::string& path, const std::map<std::string, std::string>& fields) {
    const std::string body = app::test::formEncode(fields);
    const bool get = verb == app::test::http::verb::get;
    const auto reply = app::test::call(server_.port(), verb, get ? path + "?" + body : path, get ? "" : body);
    return json::parse(reply.body, nullptr, false);
  }
  std::string session(const std::string& login, const std::string& password) {
    const json reply = call(app::test::http::verb::post, "/AuctionBid/Login.ashx", app::test::loginForm(login, password));
    return textOf(reply.value("data", json::object()), "sessionId");
  }
  // The new password under a "rand", as the reset and change pages send it.
  static json withNewPassword(json req, const std::string& password) {
    req["rand"] = "24681357";
    req["newPwd"] = platform::encryptWithKey(password, "24681357");
    return req;
  }

  Server server_;
  std::shared_ptr<CoreMarket> core_;
  std::shared_ptr<AccountMarket> account_;
};

TEST_F(PasswordRule, EveryPageThatSetsAPasswordTakesWhatThePageTakesAndNamesWhatIsWanted) {
  struct Flow {
    const char* name;
    // Sets `password` for a dealer of its own; the refusal's text, or "" when it was taken. The
    // dealer's login is written to `login`.
    std::function<std::string(const std::string& password, int n, std::string& login)> set;
  };
  const Flow flows[] = {
      {"signing up",
       [this](const std::string& password, int n, std::string& login) {
         login = "1391234" + std::to_string(1000 + n);
         const std::string code = account_->issueCode(login);
         const json form = {{"cityid", "310100"}, {"mobile", login}, {"pwd", password}, {"rcode", ""},
                            {"realname", "周新"},  {"source", "2"},   {"vcode", code}};
         const json done = call(app::test::http::verb::post, "/LogIn/RegistService.ashx",
                                {{"op", "regist"}, {"json", form.dump()}});
         const std::string message = textOf(done.value("data", json::object()), "Msg");
         return message == "注册成功" ? std::string() : message;
       }},
      {"resetting it by code",
       [this](const std::string& password, int n, std::string& login) {
         login = "1381234" + std::to_string(1000 + n);
         core_->addDealer({login, "000000", {{"userId", std::to_string(60000 + n)}, {"vendorId", std::to_string(70000 + n)},
                                             {"userPhone", login}}});
         const json req = withNewPassword({{"userName", login}, {"verCode", account_->issueCode(login)}}, password);
         const json done = call(app::test::http::verb::get, "/LogIn/RetrievePwd.ashx", {{"req", req.dump()}});
         return textOf(done, "result") == "0" ? std::string() : textOf(done, "mesaage");
       }},
      {"changing it",
       [this](const std::string& password, int n, std::string& login) {
         login = "1371234" + std::to_string(1000 + n);
         core_->addDealer({login, "000000", {{"userId", std::to_string(80000 + n)}, {"vendorId", std::to_string(90000 + n)}}});
         const std::string signedIn = session(login, "000000");
         EXPECT_FALSE(signedIn.empty());
         const json req = withNewPassword({{"oldPwd", platform::md5Lower("000000" "24681357")}}, password);
         const json done = call(app::test::http::verb::get, "/LogIn/ChangePwd.ashx", {{"sessionId", signedIn}, {"req", req.dump()}});
         return textOf(done, "result") == "0" ? std::string() : textOf(done, "mesaage");
       }},
  };
  struct Case {
    const char* name;
    const char* password;
    const char* refusal;  // "" taken
  };
  const Case cases[] = {
      {"six digits", "135790", ""},
      {"six full-width digits", "１２３４５６", ""},
      {"six letters and digits, which the pages take", "xin888", ""},
      {"five characters", "13579", "密码须为6个字符"},
      {"seven characters", "1357902", "密码须为6个字符"},
      {"five full-width digits", "１２３４５", "密码须为6个字符"},
      {"two full-width digits, six bytes", "１２", "密码须为6个字符"},
      {"six blanks", "      ", "密码不能全为空格"},
      {"six full-width blanks", "\u3000\u3000\u3000\u3000\u3000\u3000", "密码不能全为空格"},
  };
  int n = 0;
  for (const Flow& flow : flows) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(flow.name) + ": " + c.name);
      std::string login;
      EXPECT_EQ(flow.set(c.password, ++n, login), c.refusal);
      // A password taken signs in as typed; one refused leaves the dealer's as it was.
      if (*c.refusal == '\0') {
        EXPECT_FALSE(session(login, c.password).empty()) << "signs in with the password taken";
      } else {
        EXPECT_TRUE(session(login, c.password).empty()) << "the refused password signs nobody in";
      }
    }
  }
}

}  // namespace
}  // namespace demo::password_rule_test
