/*
 * Sets up one test's surroundings and offers the steps the tests share. startMarket() comes before
 * signIn(), as it reads the login and password from the marketplace's output, and startClient()
 * creates the console that signIn() drives. Questions to the marketplace go through ask(), which
 * takes the session from the client's data folder on disk, not from memory. The ASSERT macros
 * leave only the method they stand in, so callers check HasFatalFailure() before they go on.
 */
#include "tests/roads/Road.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>

namespace app::roads {
namespace {

// A file that cannot be opened gives an empty string, which the JSON parser then discards.
std::string contents(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Gathers six bits per character and emits a byte whenever eight are there. For "TWE=": T is 19
// and W is 22, so value is 1238 with 12 bits; shifted right by 4 it gives 77, 'M'. E adds six more
// bits and yields 'a'; the two bits left over are dropped.
std::string base64Decoded(const std::string& text) {
  std::string out;
  int bits = 0;
  unsigned value = 0;
  for (const char c : text) {
    int digit = -1;
    if (c >= 'A' && c <= 'Z') digit = c - 'A';
    else if (c >= 'a' && c <= 'z') digit = c - 'a' + 26;
    else if (c >= '0' && c <= '9') digit = c - '0' + 52;
    else if (c == '+') digit = 62;
    else if (c == '/') digit = 63;
    // Skips the '=' padding, line breaks and anything else outside the alphabet.
    if (digit < 0) continue;
    value = (value << 6) | static_cast<unsigned>(digit);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((value >> bits) & 0xFF);
    }
  }
  return out;
}

// A value printed on the marketplace's credentials line: demo dealer: login "NAME", password "PASSWORD"
std::string quotedAfter(const std::string& out, const std::string& key) {
  const std::regex pattern(key + " \"([^\"]*)\"");
  std::smatch m;
  return std::regex_search(out, m, pattern) ? std::string(m[1]) : std::string();
}

}  // namespace

Road::Road(const std::string& name) : name_(name) {
  // The process ID keeps simultaneous runs of the same road apart; a leftover folder with the same
  // name is cleared before use.
  folder_ = std::filesystem::temp_directory_path() / ("kdm-road-" + name + "-" + std::to_string(getpid()));
  std::filesystem::remove_all(folder_);
  std::filesystem::create_directories(folder_ / "data");
}

Road::~Road() {
  // The client first: it would meet a marketplace gone.
  console_.reset();
  market_.reset();
  // Goes after the client, whose window is on this display.
  display_.reset();
  // The error_code overload reports a failed removal here instead of throwing out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

void Road::startMarket() {
  // The state file's path is the same at each call, so a second start after stopBoth() finds the
  // state saved by the first.
  market_ = std::make_unique<DemoMarket>((folder_ / "demo-market.sqlite").string());
  std::string error;
  ASSERT_TRUE(market_->start(&error)) << error;
  const std::string out = market_->program()->output();
  login_ = quotedAfter(out, "demo dealer: login");
  password_ = quotedAfter(out, "password");
  ASSERT_FALSE(login_.empty() || password_.empty()) << "no credentials in:\n" << out;
  // What the client sends is kept for the roads that check it.
  ASSERT_EQ(DemoMarket::post("/demo/requests", {{"action", "keep"}}).status, 200);
}

void Road::startClient(bool window) {
  // A display already running is reused when the client is started again.
  if (window && !display_) {
    // A display of its own: Xvfb picks a free number and tells it.
    display_ = std::make_unique<Program>("/usr/bin/Xvfb",
                                         std::vector<std::string>{"-displayfd", "1", "-screen", "0", "1280x1024x24",
                                                                  "-nolisten", "tcp"},
                                         std::map<std::string, std::string>{});
    std::smatch m;
    // Stdout and stderr share one output, so only a line made of digits alone counts: "99" on its
    // own line gives the display name ":99".
    const std::regex number(R"((^|\n)([0-9]+)\n)");
    ASSERT_TRUE(display_->awaitOutput(60, [&](const std::string& out) { return std::regex_search(out, m, number); }))
        << "Xvfb did not start:\n" << display_->output();
    const std::string out = display_->output();
    // Matched again on a string that stays alive: m holds iterators into the text it searched, and
    // the text passed to the lambda is a temporary.
    ASSERT_TRUE(std::regex_search(out, m, number));
    displayName_ = ":" + std::string(m[2]);
  }
  console_ = std::make_unique<Console>((folder_ / "data").string(), window ? displayName_ : std::string());
  std::string error;
  ASSERT_TRUE(console_->start(&error)) << error;
}

void Road::stopBoth() {
  const int client = console_->quit();
  // These are raw wait statuses: exit code 3 arrives as 768, and -1 does not count as an exit, so
  // both fail here.
  EXPECT_TRUE(WIFEXITED(client) && WEXITSTATUS(client) == 0) << "the client's quit ended with status " << client << "\n"
                                                             << console_->output();
  // Searched separately, so a sanitizer's report fails the road even when the exit status is 0.
  EXPECT_EQ(console_->output().find("Sanitizer"), std::string::npos) << console_->output();
  const int market = market_->stop();
  EXPECT_TRUE(WIFEXITED(market) && WEXITSTATUS(market) == 0) << "the marketplace's stop ended with status " << market;
}

// Each step waits for the screen before it acts. The city chooser and the pop-up are both
// optional, so the method also works for a dealer who signs in a second time, and it ends only
// when the home tab shows selected.
void Road::signIn() {
  Console& c = console();
  // The splash covers the login page for its first seconds: its fields take no finger until then.
  // The login name is kept from the last sign-in, or the field is empty.
  ASSERT_TRUE(c.awaitScreen([&](const std::string&) {
    return !c.handle("(请输入用户名)").empty() || !c.handle("field \"" + login_ + "\"").empty();
  }, 60)) << seen();
  // A kept name is part of the field's handle, so the handle depends on which of the two states
  // the page is in.
  const std::string nameField = c.handle("(请输入用户名)").empty() ? "field \"" + login_ + "\"" : "(请输入用户名)";
  ASSERT_TRUE(c.type(nameField, login_)) << seen();
  ASSERT_TRUE(c.type("(请输入密码)", password_)) << seen();
  ASSERT_TRUE(c.tap("(登录)")) << seen();
  // The first sign-in chooses its centre city, then the day's recommended cars pop up.
  ASSERT_TRUE(c.awaitScreen([&](const std::string& s) {
    // Any of three screens may follow the login: the city chooser, the day's pop-up or home
    // itself.
    return s.find("选择城市") != std::string::npos || s.find("(去看看)") != std::string::npos ||
           !c.handle("(首页) selected").empty();
  })) << seen();
  if (c.screen().find("选择城市") != std::string::npos) {
    // A tap while the chooser still slides in may miss: the city is tapped until it shows chosen.
    ASSERT_TRUE(c.awaitScreen([&](const std::string& s) {
      if (s.find("(北京) selected") != std::string::npos) return true;
      if (!c.handle("(北京)").empty()) c.command("tap " + c.handle("(北京)"));
      return false;
    })) << seen();
    ASSERT_TRUE(c.tap("(确定)")) << seen();
    ASSERT_TRUE(c.awaitScreen(
        [&](const std::string& s) { return s.find("(去看看)") != std::string::npos || !c.handle("(首页) selected").empty(); }))
        << seen();
  }
  if (c.screen().find("(去看看)") != std::string::npos) {
    ASSERT_TRUE(c.tap("(关闭)")) << seen();
  }
  ASSERT_TRUE(c.awaitScreen([&](const std::string&) { return !c.handle("(首页) selected").empty(); })) << seen();
}

// Unwraps two layers: defaults.json holds the user info as base64 text, which decodes to a second
// JSON document with the fields. A missing file, bad JSON or absent key gives an empty string. The
// file is read anew at each call, so the value follows a new sign-in.
std::string Road::signedInField(const std::string& name) const {
  const auto stored = nlohmann::json::parse(contents(folder_ / "data" / "defaults.json"), nullptr, false);
  if (!stored.is_object() || !stored.contains("data") || !stored["data"].contains("kUserDefaultsKeyUserInfo")) return {};
  const auto user =
      nlohmann::json::parse(base64Decoded(stored["data"]["kUserDefaultsKeyUserInfo"].get<std::string>()), nullptr, false);
  if (!user.is_object() || !user.contains("fields")) return {};
  return user["fields"].value(name, "");
}

DemoMarket::Reply Road::ask(const std::string& path, std::map<std::string, std::string> form) const {
  // The form is taken by value so that the session can be added; it replaces any sessionId the
  // caller passed.
  form["sessionId"] = sessionId();
  return DemoMarket::post(path, form);
}

nlohmann::json Road::deposit() const {
  const auto reply = ask("/Deposit/Detail.ashx").json();
  // JSON null when the reply is unreadable or has no data, so callers can test is_object() or
  // is_null().
  return reply.is_object() && reply.contains("data") ? reply["data"] : nlohmann::json();
}

nlohmann::json Road::newestDepositRecord() const {
  const auto reply =
      ask("/Deposit/UsedRecord.ashx", {{"req", R"({"currentPage":"1","pageSize":"1","splitPoint":""})"}}).json();
  if (!reply.is_object() || !reply.contains("data") || !reply["data"].contains("record") || reply["data"]["record"].empty())
    return nullptr;
  return reply["data"]["record"][0];
}

std::string Road::firstParagraph(const std::string& path) {
  const std::string page = DemoMarket::get(path).body;
  std::smatch m;
  // [\s\S] is used because '.' does not match line breaks, and the lazy *? stops at the first
  // closing tag. Only a bare <p> without attributes is found.
  if (!std::regex_search(page, m, std::regex("<p>([\\s\\S]*?)</p>"))) return {};
  // From "<p> <b>Hi</b> you</p>" the tags go first, leaving " Hi you", and the trim then gives "Hi
  // you". Entities stay as written.
  std::string text = std::regex_replace(std::string(m[1]), std::regex("<[^>]*>"), "");
  const auto first = text.find_first_not_of(" \n\t");
  const auto last = text.find_last_not_of(" \n\t");
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

std::string Road::seen() const {
  std::string text = "road " + name_ + "; the last screen:\n" + (console_ ? console_->screen() : std::string("(no client)"));
  if (console_) {
    // Only the last 6000 bytes are shown: an output of 7000 starts at 1000, a shorter one at 0.
    const std::string out = console_->output();
    // The end of the client's output holds its messages (a refusal, a sanitizer's report).
    text += "\nthe client's last output:\n" + out.substr(out.size() > 6000 ? out.size() - 6000 : 0);
  }
  return text;
}

}  // namespace app::roads
