/*
 * Signs dealers in and keeps the accounts and sessions that other endpoints ask about. Installing
 * builds one CoreMarket, seeds its dealers and shares that object with the routes, the state
 * callbacks and the caller. A login passes its checks, has its dealer looked up by name and gets a
 * new session id inside a copy of the profile; later requests are traced from that id to a login
 * and from the login to a dealer. One mutex guards everything that can change, and lookups return
 * copies, so a caller's dealer does not change under it.
 */
#include "demo/CoreEndpoints.h"

#include <cctype>
#include <cstdlib>

#include "demo/Parsing.h"
#include "demo/Snapshot.h"
#include "platform/foundation/Crypto.h"

namespace demo {

namespace {

using nlohmann::json;

// The release the client is built as; the update description announces it or a newer one.
constexpr char kInstalledRelease[] = "3.0.1";
// Both the optional and the forced form announce this one; the forced list in updateDescription
// tells them apart.
constexpr char kNewRelease[] = "3.1.0";

// A 15 x 27 picture in the app's orange, small enough to keep here.
constexpr char kStartBannerPng[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x0f\x00\x00\x00\x1b"
    "\x08\x02\x00\x00\x00\x2c\xf3\x42\x90\x00\x00\x00\x1a\x49\x44\x41\x54\x78\xda\x63\xf8\xdf\xc2\x40"
    "\x3c\x62\x18\x55\x3d\xaa\x7a\x54\xf5\xa8\xea\x21\xa0\x1a\x00\x1c\x39\x64\x5e\x06\x9d\x09\x9d\x00"
    "\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";

// A refusal the client reads as the login page expects: the message at the top, and again under
// "data" of a JSON text in "data".
Response loginRefusal(const std::string& text) {
  // The inner dump() turns the object into a string, so the outer JSON carries it escaped, as a
  // text that has to be parsed a second time.
  return Response::json({{"result", "3"}, {"message", text}, {"data", json{{"data", text}}.dump()}});
}

Response badRequest(const std::string& text) { return Response::json({{"result", "3"}, {"message", text}}); }

// A positive number written in full, as the client's "%f" writes it.
bool isPositiveNumber(const std::string& text) {
  if (text.empty()) return false;
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  // The end test refuses trailing characters: "1080.000000" passes, "1080px" does not. NaN fails
  // both comparisons and infinity fails the upper one.
  return end == text.c_str() + text.size() && value > 0 && value < 100000;
}

// An unknown name and a wrong password share one message, so the reply does not tell which failed.
// The session is opened last: a refused login leaves the dealer's earlier session alive.
Response login(CoreMarket& market, const Request& request) {
  auto req = jsonObject(request.field("req"));
  if (!req) return loginRefusal("请求参数错误");
  auto userName = textMember(*req, "userName");
  auto password = textMember(*req, "password");
  auto randomNum = textMember(*req, "randomNum");
  // An empty optional is unequal to any text, so a missing "networkingMode" or "mobileType" is
  // refused here without a test of its own.
  if (!userName || !password || !randomNum || !isDigits(*randomNum, 6) || textMember(*req, "networkingMode") != "1" ||
      textMember(*req, "mobileType") != "2") {
    return loginRefusal("请求参数错误");
  }
  auto dealer = market.dealerForLogin(*userName);
  // The digits follow the stored password directly: password "abc" with "012345" hashes
  // "abc012345", leading zero included.
  if (!dealer || password->empty() || *password != platform::md5Lower(dealer->password + *randomNum)) {
    return loginRefusal(kLoginRefusedText);
  }
  // A copy, so the session id goes out with the reply but does not become part of the stored
  // profile.
  json data = dealer->profile;
  data["sessionId"] = market.openSession(dealer->login);
  return Response::json({{"result", "0"}, {"message", "登录成功"}, {"data", data}});
}

Response startBanner(const CoreMarket& market, const Request& request) {
  // The sizes are checked but do not choose the picture: each valid pair gets the same address.
  if (!isPositiveNumber(request.field("width")) || !isPositiveNumber(request.field("height"))) {
    return badRequest("参数错误");
  }
  return Response::json(
      {{"result", "0"}, {"message", ""}, {"data", {{"data", market.baseUrl() + "/Images/start_banner.png"}}}});
}

Response updateDescription(const CoreMarket& market) {
  // Read once, so that one reply describes one form even if the form is switched meanwhile.
  const UpdateForm form = market.updateForm();
  const bool newer = form != UpdateForm::None;
  const std::string version = newer ? kNewRelease : kInstalledRelease;
  // The forced list names the announced version only in the forced form; in the other two it holds
  // "2.9.0", which is neither the installed nor the new release.
  return Response::json({
      {"version", version},
      {"updateTitle", "发现新版本 " + version},
      {"updateInfo", newer ? "1. 竞价页面更流畅\n2. 修复已知问题" : ""},
      {"preVersionInfo", "1. 新增车辆估价\n2. 优化登录"},
      {"size", "18.6MB"},
      {"lastVersion", kInstalledRelease},
      {"forcedUpdateVersion", form == UpdateForm::Forced ? json::array({version}) : json::array({"2.9.0"})},
  });
}

// The match is exact, case included. Any other name gives nullopt, which the route answers with a
// 400 while the form stays as it was.
std::optional<UpdateForm> updateFormNamed(const std::string& name) {
  if (name == "none") return UpdateForm::None;
  if (name == "optional") return UpdateForm::Optional;
  if (name == "forced") return UpdateForm::Forced;
  return std::nullopt;
}

// Each vendor id and user id must belong to one dealer only, since the lookups by id return the
// first match in login order.
std::vector<Dealer> seededDealers() {
  return {
      {kDemoDealerLogin, kDemoDealerPassword,
       {{"userId", "10086"}, {"userName", "王建国"}, {"vendorId", "2001"}, {"userKey", "k7Dm2016"},
        {"fund", "20000"}, {"levelName", "金牌车商"}, {"currUCoins", "120"}, {"companyType", "1"},
        {"cityId", "110100"}, {"vendorName", "建国二手车行"}, {"cityName", "北京"}, {"userPhone", "13800138000"}}},
      // A dealer whose deposit is below the bidding threshold, with numbers where the server
      // sometimes sends numbers.
      {"lowfund", "lowfund2016",
       {{"userId", 10087}, {"userName", "李小满"}, {"vendorId", 2002}, {"userKey", "Lf2016xx"},
        {"fund", "1500"}, {"levelName", "普通车商"}, {"currUCoins", 0}, {"companyType", "2"},
        {"cityId", "310100"}, {"vendorName", "小满车行"}, {"cityName", "上海"}, {"userPhone", 13900139000}}},
  };
}

// An id of the dealer's profile as text, whether stored as a text or a number ("" when none).
std::string profileId(const Dealer& dealer, const char* key) {
  // find() gives end() on a value that is no object, so such a profile has no ids either. A number
  // is dumped as its digits: 10087 becomes "10087" and compares equal to the text form.
  auto found = dealer.profile.find(key);
  if (found == dealer.profile.end()) return "";
  return found->is_string() ? found->get<std::string>() : found->is_number() ? found->dump() : "";
}

}  // namespace

std::string userIdOf(const Dealer& dealer) { return profileId(dealer, "userId"); }

std::string vendorIdOf(const Dealer& dealer) { return profileId(dealer, "vendorId"); }

// The address is const from here on, which is why baseUrl() may return a reference without the
// lock.
CoreMarket::CoreMarket(std::string baseUrl) : baseUrl_(std::move(baseUrl)) {}

// Sessions hold the login, not the dealer, so replacing a dealer leaves the open sessions of that
// login valid and leading to the new record.
void CoreMarket::addDealer(Dealer dealer) {
  std::lock_guard lock(mutex_);
  std::string login = dealer.login;
  dealers_[login] = std::move(dealer);
}

std::optional<Dealer> CoreMarket::dealerForVendorId(const std::string& vendorId) const {
  std::lock_guard lock(mutex_);
  for (const auto& [login, dealer] : dealers_) {
    // An empty id must match nobody: a profile without a "vendorId" reads as "" too and would
    // otherwise be found.
    if (!vendorId.empty() && vendorIdOf(dealer) == vendorId) return dealer;
  }
  return std::nullopt;
}

std::optional<Dealer> CoreMarket::dealerForUserId(const std::string& userId) const {
  std::lock_guard lock(mutex_);
  if (userId.empty()) return std::nullopt;
  for (const auto& [login, dealer] : dealers_)
    if (userIdOf(dealer) == userId) return dealer;
  return std::nullopt;
}

std::optional<Dealer> CoreMarket::dealerForLogin(const std::string& login) const {
  std::lock_guard lock(mutex_);
  auto found = dealers_.find(login);
  if (found == dealers_.end()) return std::nullopt;
  return found->second;
}

// The login is not checked against the dealers here; a session whose login has no dealer counts as
// none in sessionDealer.
std::string CoreMarket::openSession(const std::string& login) {
  std::string id;
  std::vector<std::function<void(const std::string&)>> listeners;
  {
    std::lock_guard lock(mutex_);
    // Dropping the login's other entries before adding the new one keeps it to one live session.
    std::erase_if(sessions_, [&](const auto& entry) { return entry.second == login; });
    // The counter makes the hashed text new each time: the market's first session for "demo"
    // hashes "demo#1#" and the base address.
    id = platform::md5Lower(login + "#" + std::to_string(++sessionCounter_) + "#" + baseUrl_);
    sessions_[id] = login;
    // Copied so that the listeners can run after the lock is released; the mutex is not recursive,
    // and a listener asking this market for a dealer would otherwise block on it.
    listeners = signInListeners_;
  }
  // They run before the id is returned, so what they make for the dealer exists before the client
  // can use the session.
  for (const auto& listener : listeners) listener(login);
  return id;
}

// Listeners run in the order they were added and there is no way to remove one. They are not part
// of the snapshot, so they have to be registered at every start.
void CoreMarket::onSignIn(std::function<void(const std::string& login)> listener) {
  std::lock_guard lock(mutex_);
  signInListeners_.push_back(std::move(listener));
}

void CoreMarket::expireSession(const std::string& sessionId) {
  std::lock_guard lock(mutex_);
  sessions_.erase(sessionId);
}

std::string CoreMarket::sessionIdOf(const Request& request) {
  std::string id;
  // The first spelling with a value wins; the later ones are then not looked at.
  for (const char* key : {"sessionId", "sessionid", "sessionID"}) {
    id = request.field(key);
    if (!id.empty()) break;
  }
  return id;
}

std::optional<Dealer> CoreMarket::sessionDealer(const Request& request) const {
  const std::string id = sessionIdOf(request);
  std::lock_guard lock(mutex_);
  auto session = sessions_.find(id);
  if (id.empty() || session == sessions_.end()) return std::nullopt;
  auto dealer = dealers_.find(session->second);
  if (dealer == dealers_.end()) return std::nullopt;
  return dealer->second;
}

Asker CoreMarket::askerOf(const Request& request, const std::string& vendorId) const {
  const auto dealer = sessionDealer(request);
  if (!dealer) return Asker::SignedOut;
  // Without the empty test a dealer whose profile lacks the id would own a request that names
  // nobody.
  return !vendorId.empty() && vendorIdOf(*dealer) == vendorId ? Asker::Owner : Asker::Other;
}

std::optional<Response> CoreMarket::ownerRefusal(const Request& request, const std::string& vendorId,
                                                 const std::function<Response(const std::string&)>& refusal) const {
  // Owner is a case of its own, not a default, so a compiler that checks enum switches can report
  // a new Asker value. Unanswered, such a value would reach nullopt, which lets the request
  // through.
  switch (askerOf(request, vendorId)) {
    case Asker::SignedOut: return refusal(kSignInEndedText);
    case Asker::Other: return refusal(kOthersDataText);
    case Asker::Owner: break;
  }
  return std::nullopt;
}

// Nothing is stored: the token can be made again from the same session id and subject, which is
// how pageTokenDealer checks it.
std::string CoreMarket::pageToken(const std::string& sessionId, const std::string& subject) {
  return platform::md5Lower(std::string(kTokenSalt) + "page|" + sessionId + "|" + subject);
}

std::optional<Dealer> CoreMarket::pageTokenDealer(const std::string& token, const std::string& subject) const {
  if (token.empty()) return std::nullopt;
  std::lock_guard lock(mutex_);
  // A dealer has one live session at a time, so this looks at a few.
  for (const auto& [id, login] : sessions_) {
    // The hash cannot be turned back into a session id, so the token of each live session is made
    // anew and compared. A token made for another subject matches none.
    if (pageToken(id, subject) != token) continue;
    const auto dealer = dealers_.find(login);
    if (dealer != dealers_.end()) return dealer->second;
  }
  return std::nullopt;
}

Response CoreMarket::sessionInvalidReply() {
  return Response::json({{"result", "2"}, {"message", "您的账号已在其他设备登录"}});
}

void CoreMarket::setUpdateForm(UpdateForm form) {
  std::lock_guard lock(mutex_);
  updateForm_ = form;
}

UpdateForm CoreMarket::updateForm() const {
  std::lock_guard lock(mutex_);
  return updateForm_;
}

namespace {

// One list serves both writing and reading, so the two cannot drift apart. A member added to
// Dealer has to be added here to survive a restore.
constexpr auto kDealerMembers = [](auto& dealer, auto&& member) {
  member("login", dealer.login);
  member("password", dealer.password);
  member("profile", dealer.profile);
};

}  // namespace

json CoreMarket::snapshot() const {
  std::lock_guard lock(mutex_);
  json dealers = json::array();
  for (const auto& [login, dealer] : dealers_) dealers.push_back(snapshot::write(dealer, kDealerMembers));
  // The form is stored as its enum number, so the order None, Optional, Forced must stay as it is
  // for kept states to read back right.
  return {{"dealers", dealers},
          {"sessions", sessions_},
          {"sessionCounter", sessionCounter_},
          {"updateForm", static_cast<int>(updateForm_)}};
}

// The state is read and checked into locals first, so one that fails a check throws before the
// market is touched.
void CoreMarket::restore(const json& state) {
  auto dealers = snapshot::readAll<Dealer>(state.at("dealers"), kDealerMembers);
  auto sessions = state.at("sessions").get<std::map<std::string, std::string>>();
  const auto counter = snapshot::counter(state.at("sessionCounter"), "session counter");
  // Read through the checks: a kind past the three is damaged, not taken as none.
  int form = 0;
  if (const auto stored = state.find("updateForm"); stored != state.end()) {
    form = snapshot::whole<int>(*stored, "update form");
    snapshot::within(form, 0, static_cast<int>(UpdateForm::Forced), "update form");
  }
  std::lock_guard lock(mutex_);
  for (auto& dealer : dealers) {
    // A seeded dealer's ids are the seed's: no request changes them, and a file kept before one was
    // mended would bring back an id another dealer has.
    if (const auto seeded = dealers_.find(dealer.login); seeded != dealers_.end()) {
      for (const char* key : {"userId", "vendorId"})
        if (const auto id = seeded->second.profile.find(key); id != seeded->second.profile.end()) dealer.profile[key] = *id;
    }
    dealers_[dealer.login] = std::move(dealer);
  }
  // Unlike the dealers, the sessions are replaced whole: one that is not in the state ends. The
  // counter comes back with them so that new ids do not repeat earlier ones.
  sessions_ = std::move(sessions);
  sessionCounter_ = counter;
  updateForm_ = form == 1 ? UpdateForm::Optional : form == 2 ? UpdateForm::Forced : UpdateForm::None;
}

std::shared_ptr<CoreMarket> installCoreEndpoints(Server& server) {
  auto market = std::make_shared<CoreMarket>(server.baseUrl());
  // Seeding comes before the state is registered, because restore takes the ids from the dealers
  // already in the map.
  for (auto& dealer : seededDealers()) market->addDealer(std::move(dealer));

  // Signing in reads no number: the random digits are hashed as they are written.
  server.route("POST", "/AuctionBid/Login.ashx", [market](const Request& r) { return login(*market, r); }, RouteShape{});
  server.route("POST", "/Orther/StartBanner.ashx", [market](const Request& r) { return startBanner(*market, r); },
               {{NumberField::decimal("width", 0, 100000, "1080.000000"), NumberField::decimal("height", 0, 100000, "1920.000000")},
                {},
                true,
                [](const Request&) { return badRequest("参数错误"); }});
  server.route("GET", "/Images/start_banner.png", [](const Request&) {
    Response picture;
    // The picture has zero bytes in it, so the length is given, less the literal's closing NUL;
    // assigned as a C string it would stop at the first zero.
    picture.body.assign(kStartBannerPng, sizeof(kStartBannerPng) - 1);
    picture.contentType = "image/png";
    return picture;
  }, RouteShape{{}, {}, true, {}});
  server.route("GET", "/ZoredUveze3/update.json", [market](const Request&) { return updateDescription(*market); },
               {{}, {}, true, {}});
  server.route("POST", "/demo/update-form", [market](const Request& r) {
    auto form = updateFormNamed(r.field("form"));
    if (!form) return Response::text("form must be none, optional or forced", 400);
    market->setUpdateForm(*form);
    return Response::json({{"result", "0"}});
  });
  // Every sign-up and sign-in adds a record: each is kept on its own.
  server.keepState({"core", [market] { return market->snapshot(); }, [market](const json& state) { market->restore(state); },
                    {}, {{"/dealers", "/login", /*ordered=*/false}, {"/sessions"}}});
  return market;
}

}  // namespace demo
