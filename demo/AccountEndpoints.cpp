/*
 * Answers a demo marketplace's account requests: sign-up, one-time codes, password reset and
 * change, feedback, dealer applications and picture upload. Each handler checks its input step by
 * step and returns a ready refusal at the first failure, so state changes only after the last
 * check. Dealers live in the shared CoreMarket, while codes, feedback, pictures and applications
 * live in AccountMarket behind one mutex. Requests build on each other: a code must be issued
 * before a registration or reset can quote it, and photos must be uploaded before an application
 * can name them.
 */
#include "demo/AccountEndpoints.h"

#include <cctype>
#include <iostream>
#include <optional>
#include <regex>
#include <variant>

#include "demo/Parsing.h"
#include "demo/Snapshot.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/Text.h"

namespace demo {

namespace {

using nlohmann::json;

// One table serves both the "city" reply and the check in "regist", so any city offered is also
// accepted. Ids are compared as text, and the reply keeps this order.
const std::vector<std::pair<const char*, const char*>> kRegistrationCities = {
    {"110100", "北京"}, {"310100", "上海"}, {"440100", "广州"}, {"440300", "深圳"},
    {"330100", "杭州"}, {"320100", "南京"}, {"420100", "武汉"}, {"510100", "成都"},
    {"120100", "天津"}, {"610100", "西安"}, {"500100", "重庆"}, {"370200", "青岛"}};

// A missing key and a value of another type both give "", so {"mobile": 5} reads like {}. A caller
// that must tell these from an empty text has to look at the object itself, as "regist" does.
std::string textOrEmpty(const json& object, const char* key) {
  auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return {};
  return found->get<std::string>();
}

// The length test runs first, so text[0] is read only when there are eleven digits.
bool isMobile(const std::string& text) { return isDigits(text, 11) && text[0] == '1'; }

// The marketplace's password rule, the one its sign-up, reset and change pages check before they
// send: six characters, counted as the pages count them (UTF-16 units, so six full-width digits are
// six, not eighteen bytes), not all blank. The refusal names what is wanted; none when it passes.
std::optional<std::string> passwordRefusal(const std::string& password) {
  // The length is settled first, so the blank test below only has to catch six blanks in a row.
  if (platform::utf16Length(password) != 6) return "密码须为6个字符";
  if (platform::trim(password).empty()) return "密码不能全为空格";
  return std::nullopt;
}

// A profile's id ("userId", "vendorId") as text, whether it is kept as a text or a number.
std::string idOf(const json& profile, const char* key) {
  // A number is dumped to its digits, so 10090 and "10090" compare equal when ids are checked for
  // clashes. A missing id or one of another type becomes "".
  const auto found = profile.find(key);
  if (found == profile.end()) return "";
  return found->is_string() ? found->get<std::string>() : found->is_number() ? found->dump() : "";
}

// Each dealer's user id ("userId") and vendor id ("vendorId"), with its login.
void eachDealerId(const CoreMarket& core, const std::function<void(const char* key, const std::string& id, const std::string& login)>& each) {
  // Walks a snapshot, not the live dealers. The callback gets two calls per dealer, user id first,
  // and the id may be "" when the profile has none. The references it receives last only for that
  // call, so it must copy what it keeps.
  const json state = core.snapshot();
  for (const auto& dealer : state.at("dealers")) {
    const std::string login = dealer.value("login", std::string());
    const json profile = dealer.value("profile", json::object());
    for (const char* key : {"userId", "vendorId"}) each(key, idOf(profile, key), login);
  }
}

// The first free pair of ids of a new dealer: `ids(n)` for n from `from`, counting on under `limit`
// (and round from 0), so that a new dealer never takes an id some dealer has.
std::pair<std::string, std::string> freeIds(const CoreMarket& core, long long from, long long limit,
                                            const std::function<std::pair<std::string, std::string>(long long)>& ids) {
  // User ids and vendor ids are collected apart, because the same digits may serve once as a user
  // id and once as a vendor id without a clash.
  std::set<std::string> users, vendors;
  eachDealerId(core, [&](const char* key, const std::string& id, const std::string&) {
    (std::string(key) == "userId" ? users : vendors).insert(id);
  });
  for (long long step = 0; step < limit; ++step) {
    // The remainder wraps the search: with `from` 69999 and `limit` 70000 the numbers tried are
    // 69999, 0, 1 and so on, each once.
    auto pair = ids((from + step) % limit);
    // A pair is passed over when either half is taken, since both ids go to the same dealer.
    if (!users.count(pair.first) && !vendors.count(pair.second)) return pair;
  }
  return ids(from);  // every id taken: no marketplace of the demo comes near
}

// Reads the phone whether the profile keeps it as a text or as a whole number; anything else
// counts as no phone, which verCode answers with result "2".
std::string phoneOf(const Dealer& dealer) {
  auto found = dealer.profile.find("userPhone");
  if (found == dealer.profile.end()) return {};
  if (found->is_string()) return found->get<std::string>();
  if (found->is_number_integer()) return std::to_string(found->get<long long>());
  return {};
}

// The CRM "sn": the sorted pairs "k=v" joined by "&", lower-case MD5.
std::string crmSn(const std::map<std::string, std::string>& fields) {
  // The map iterates in key order, so the order in which a caller lists its keys has no effect.
  // Fields b=2 and a=1 give "a=1&b=2&", and the last "&" is dropped before hashing.
  std::string text;
  for (auto& [key, value] : fields) text += key + "=" + value + "&";
  if (!text.empty()) text.pop_back();
  return platform::md5Lower(text);
}

// None means the signature matches; otherwise the value is the finished reply, which the handler
// returns at once. Only the fields named in `keys` enter the sum, so a field added to a request
// must be added to its key list to be covered.
std::optional<Response> refuseWrongSn(const Request& request, const std::vector<std::string>& keys) {
  std::map<std::string, std::string> fields;
  for (auto& key : keys) fields[key] = request.field(key);
  if (request.field("sn") == crmSn(fields)) return std::nullopt;
  return Response::json({{"code", "0"}, {"message", "签名错误"}});
}

// Refusals and successes alike carry result "0"; only the text in "Msg" tells them apart.
Response registMsg(const std::string& msg) { return Response::json({{"result", "0"}, {"data", {{"Msg", msg}}}}); }

// One address serves three operations, chosen by "op". "vcode" stores a code under the mobile
// number, and "regist" later looks it up under the same number, so the two must agree on it.
Response registService(AccountMarket& market, const Request& request) {
  const std::string op = request.field("op");
  if (op == "city") {
    json list = json::array();
    for (auto& [id, name] : kRegistrationCities) list.push_back({{"CityId", id}, {"CityName", name}});
    return Response::json({{"result", "0"}, {"data", {{"CityList", list}}}});
  }
  if (op == "vcode") {
    const std::string mobile = request.field("mobile");
    if (!isMobile(mobile)) return registMsg("手机号码格式不正确");
    if (market.core().dealerForLogin(mobile)) return registMsg("该手机号已注册");
    market.issueCode(mobile);
    return registMsg("发送成功");
  }
  if (op == "regist") {
    auto form = jsonObject(request.field("json"));
    if (!form) return registMsg("请求参数错误");
    const std::string mobile = textOrEmpty(*form, "mobile");
    const std::string pwd = textOrEmpty(*form, "pwd");
    const std::string name = textOrEmpty(*form, "realname");
    const std::string cityId = textOrEmpty(*form, "cityid");
    // All seven fields must be present as texts. This has to be asked of the form itself, because
    // textOrEmpty has already turned a missing or non-text field into "".
    for (const char* key : {"cityid", "mobile", "pwd", "rcode", "realname", "source", "vcode"}) {
      if (!form->contains(key) || !(*form)[key].is_string()) return registMsg("请求参数错误");
    }
    if (!isMobile(mobile)) return registMsg("手机号码格式不正确");
    if (market.core().dealerForLogin(mobile)) return registMsg("该手机号已注册");
    // Only the code issued last to this number counts, as issueCode overwrites the one before.
    // With none issued the test for an empty optional comes first, so it is never dereferenced.
    auto code = market.lastCode(mobile);
    if (!code || *code != textOrEmpty(*form, "vcode")) return registMsg("验证码错误");
    if (const auto refusal = passwordRefusal(pwd)) return registMsg(*refusal);
    if (name.empty()) return registMsg("请填写真实姓名");
    // Stays null when no listed city has the id. Otherwise it points at a literal in the table, so
    // it remains valid after the loop.
    const char* cityName = nullptr;
    for (auto& [id, cname] : kRegistrationCities)
      if (cityId == id) cityName = cname;
    if (!cityName) return registMsg("城市不存在");
    // Ids of their own: from the mobile number's, on to the first pair no dealer has.
    const auto [userId, vendorId] =
        freeIds(market.core(), static_cast<long long>(std::hash<std::string>{}(mobile) % 70000), 70000, [](long long n) {
          // With n from 0 to 69999 the user ids run from 20000 to 89999, and the vendor id puts a
          // 3 in place of the first digit. So n = 5 gives 20005 and 30005, while n = 10005 gives
          // 30005 and again 30005. Vendor ids repeat across n, which is why freeIds tests both
          // halves.
          const std::string user = std::to_string(20000 + n);
          return std::pair{user, "3" + user.substr(1)};
        });
    market.core().addDealer({mobile, pwd,
                             {{"userId", userId}, {"userName", name}, {"vendorId", vendorId},
                              {"userKey", platform::md5Lower(mobile).substr(0, 8)}, {"fund", "0"},
                              {"levelName", "新注册车商"}, {"currUCoins", "0"}, {"companyType", "1"},
                              {"cityId", cityId}, {"vendorName", name + "车行"}, {"cityName", cityName},
                              {"userPhone", mobile}}});
    return registMsg("注册成功");
  }
  return registMsg("未知操作");
}

// The code is stored under the login name, not under the phone the reply shows, and retrievePwd
// looks it up by that same login. The reply leaves "verCode" empty; the code itself goes out
// through the market's printer.
Response verCode(AccountMarket& market, const Request& request) {
  const std::string login = request.field("loginName");
  auto dealer = market.core().dealerForLogin(login);
  if (!dealer) return Response::json({{"result", "3"}, {"mesaage", "用户名不存在"}});
  // This login stands for a failing SMS channel and is answered before a code is issued, so none
  // is stored. The lookup above must find it first, which is why installAccountEndpoints adds such
  // a dealer.
  if (login == kDealerSmsDown) return Response::json({{"result", "99"}, {"mesaage", "短信通道繁忙"}});
  const std::string phone = phoneOf(*dealer);
  if (phone.empty()) return Response::json({{"result", "2"}, {"mesaage", "账户未绑定手机"}});
  market.issueCode(login);
  return Response::json({{"result", "0"}, {"data", {{"mobile", phone}, {"verCode", ""}, {"mesaage", "发送成功"}}}});
}

Response accountRefusal(const std::string& text) { return Response::json({{"result", "3"}, {"mesaage", text}}); }

// The new password of a "req" that carries it DES-encrypted under its "rand", or the refusal: one
// that cannot be read, or one the password rule refuses.
std::variant<std::string, Response> newPassword(const json& req) {
  // "rand" is the DES key, and DES takes an eight-byte key, so anything but eight digits is
  // refused before decryption is tried.
  const std::string rand = textOrEmpty(req, "rand");
  if (!isDigits(rand, 8)) return accountRefusal("新密码无法识别");
  auto plain = platform::decryptWithKey(textOrEmpty(req, "newPwd"), rand);
  if (!plain) return accountRefusal("新密码无法识别");
  // The rule is applied to the decrypted text, since the length of the encrypted one says nothing
  // about the password.
  if (const auto refusal = passwordRefusal(*plain)) return accountRefusal(*refusal);
  return *plain;
}

// Resets a password without a session: the code last issued to the login takes the place of the
// old password. The new one is decrypted and checked by newPassword before the dealer is touched.
Response retrievePwd(AccountMarket& market, const Request& request) {
  auto req = jsonObject(request.field("req"));
  if (!req) return accountRefusal("请求参数错误");
  const std::string login = textOrEmpty(*req, "userName");
  auto dealer = market.core().dealerForLogin(login);
  if (!dealer) return accountRefusal("用户名不存在");
  auto code = market.lastCode(login);
  if (!code || *code != textOrEmpty(*req, "verCode")) return accountRefusal("验证码错误");
  auto fresh = newPassword(*req);
  // The variant holds either the refusal or the password, so the refusal must be ruled out before
  // the std::get below, which would throw on the wrong alternative.
  if (auto* refusal = std::get_if<Response>(&fresh)) return *refusal;
  dealer->password = std::get<std::string>(fresh);
  // The changed dealer goes back to the core through addDealer, the same call that registration
  // uses.
  market.core().addDealer(*dealer);
  return Response::json({{"result", "0"}, {"data", {{"mesaage", "密码修改成功"}, {"msg", ""}}}});
}

Response changePwd(AccountMarket& market, const Request& request) {
  auto dealer = market.core().sessionDealer(request);
  if (!dealer) return CoreMarket::sessionInvalidReply();
  auto req = jsonObject(request.field("req"));
  if (!req) return accountRefusal("请求参数错误");
  const std::string rand = textOrEmpty(*req, "rand");
  // The old password arrives as the MD5 of password and "rand" joined: "abc123" with "12345678"
  // must hash "abc12312345678". The same "rand" then decrypts the new password, so a "rand" of the
  // wrong shape that gets past this line is still refused in newPassword.
  if (textOrEmpty(*req, "oldPwd") != platform::md5Lower(dealer->password + rand)) return accountRefusal("原始密码错误");
  auto fresh = newPassword(*req);
  if (auto* refusal = std::get_if<Response>(&fresh)) return *refusal;
  dealer->password = std::get<std::string>(fresh);
  market.core().addDealer(*dealer);
  // The page reads the record's own "result".
  return Response::json({{"result", "0"}, {"data", {{"result", "0"}, {"mesaage", "修改成功"}, {"msg", ""}}}});
}

// The session is checked before the body is parsed, so a request without one gets the session
// reply whatever it carries.
Response feedback(AccountMarket& market, const Request& request) {
  auto dealer = market.core().sessionDealer(request);
  if (!dealer) return CoreMarket::sessionInvalidReply();
  auto req = jsonObject(request.field("req"));
  if (!req || textOrEmpty(*req, "source") != "1") return Response::json({{"result", "3"}, {"message", "请求参数错误"}});
  const std::string content = textOrEmpty(*req, "content");
  if (content.empty()) return Response::json({{"result", "3"}, {"message", "反馈内容为空"}});
  market.addFeedback(dealer->login, content);
  return Response::json({{"result", "0"}, {"message", "提交成功"}});
}

// The signature is checked before the number, so a badly signed request learns nothing about its
// number's format. The code is stored under the mobile number, where crmRegistration looks for it.
Response crmCode(AccountMarket& market, const Request& request) {
  if (auto wrong = refuseWrongSn(request, {"mobilephone"})) return *wrong;
  const std::string mobile = request.field("mobilephone");
  if (!isMobile(mobile)) return Response::json({{"code", "0"}, {"message", "手机号码格式不正确"}});
  const std::string code = market.issueCode(mobile);
  // The code field is left empty and a digest of code and number is sent instead: code 123456 for
  // 13800138000 gives the MD5 of "12345613800138000". The registration has to send that digest
  // back.
  return Response::json({{"code", "1"},
                         {"message", "发送成功"},
                         {"data", {{"verification_code", ""}, {"verification_code_m", platform::md5Lower(code + mobile)}}}});
}

// The fields of a registration, all of them signed.
const std::vector<std::string>& registrationKeys() {
  // The handler, the route's signing rule and the route's own refusal all take this one list, so
  // they agree on what is signed. Being static, it outlives every reference handed out.
  static const std::vector<std::string> keys = {"name", "number", "kdm_password", "mobilephone", "verification_code",
                                                "verification_code_m", "source"};
  return keys;
}

// "msgtype" separates the outcomes: "2" is a refusal, "0" a number that already has a dealer and
// "1" a new registration. The last two both carry code "1".
Response registrationRefusal(const char* text) { return Response::json({{"code", "0"}, {"msgtype", "2"}, {"msg", text}}); }

Response crmRegistration(AccountMarket& market, const Request& request) {
  if (auto wrong = refuseWrongSn(request, registrationKeys())) return *wrong;
  const std::string mobile = request.field("mobilephone");
  if (!isMobile(mobile)) return registrationRefusal("手机号码格式不正确");
  if (market.core().dealerForLogin(mobile)) return Response::json({{"code", "1"}, {"msgtype", "0"}, {"msg", "手机号已经存在"}});
  auto code = market.lastCode(mobile);
  // Both the code and the digest from crmCode must match. The digest is worked out again from the
  // stored code and this number, so one issued for another number does not fit.
  if (!code || *code != request.field("verification_code") ||
      request.field("verification_code_m") != platform::md5Lower(*code + mobile)) {
    return registrationRefusal("验证码错误");
  }
  // The new ids start from the mobile number's last six digits.
  const long long from = wholeIn(mobile.substr(5), 0, 999'999).value_or(0);
  // The limit of a million keeps n within six digits. For 13800138000 the search starts at 138000
  // and first tries 4138000 and 5138000.
  const auto [userId, vendorId] = freeIds(market.core(), from, 1'000'000, [](long long n) {
    std::string digits = std::to_string(n);
    // Pads to six digits, so n = 42 becomes 000042 and the user id 4000042. The subtraction is
    // unsigned and would wrap if n ever had more than six digits, so the limit given to freeIds
    // must not grow without this line changing.
    digits.insert(0, 6 - digits.size(), '0');
    return std::pair{"4" + digits, "5" + digits};
  });
  market.core().addDealer({mobile, request.field("kdm_password"),
                           {{"userId", userId}, {"userName", request.field("name")}, {"vendorId", vendorId},
                            {"userKey", platform::md5Lower(mobile).substr(0, 8)}, {"fund", "0"}, {"userPhone", mobile}}});
  return Response::json({{"code", "1"}, {"msgtype", "1"}, {"msg", "注册成功"}});
}

// The fields of an application, all of them signed.
const std::vector<std::string>& applicationKeys() {
  // The photos of both application types are listed, so the signature covers all ten fields
  // whichever type is sent.
  static const std::vector<std::string> keys = {"type", "mobilephone", "number", "license_no", "pic_1_1",
                                                "pic_1_2", "pic_3_1", "pic_2_1", "pic_2_2", "pic_2_3"};
  return keys;
}

// "type" decides which three photos are required and whether a licence number is checked. An
// application is stored only after the signature, the type, the numbers and the photos have
// passed.
Response apply(AccountMarket& market, const Request& request) {
  const auto& keys = applicationKeys();
  if (auto wrong = refuseWrongSn(request, keys)) return *wrong;
  const std::string type = request.field("type");
  std::vector<std::string> photos;
  if (type == "1") {
    photos = {"pic_1_1", "pic_1_2", "pic_3_1"};
  } else if (type == "2") {
    photos = {"pic_2_1", "pic_2_2", "pic_2_3"};
    if (!std::regex_match(request.field("license_no"), std::regex("^[A-Za-z0-9]{15}$"))) {
      return Response::json({{"code", "0"}, {"message", "营业执照注册号有误"}});
    }
  } else {
    return Response::json({{"code", "0"}, {"message", "申请类型有误"}});
  }
  if (!isMobile(request.field("mobilephone"))) return Response::json({{"code", "0"}, {"message", "手机号码有误"}});
  // Eighteen characters: a first digit other than zero, sixteen more digits, then a digit or an x
  // in either case.
  if (!std::regex_match(request.field("number"), std::regex("^[1-9][0-9]{16}[0-9xX]$"))) {
    return Response::json({{"code", "0"}, {"message", "身份证号有误"}});
  }
  for (auto& key : photos) {
    // A photo field must hold a name that storePicture gave out, so uploads come before the
    // application.
    if (!market.hasPicture(request.field(key))) return Response::json({{"code", "0"}, {"message", "照片未上传"}});
  }
  json application = json::object();
  // Every signed field is kept, including the photo fields of the type that was not chosen.
  for (auto& key : keys) application[key] = request.field(key);
  market.addApplication(application);
  return Response::json({{"code", "1"}, {"message", "申请已提交，请等待审核"}});
}

Response upload(AccountMarket& market, const Request& request) {
  if (request.field("app") != "mobile" || request.field("key") != kUploadKey) {
    return Response::json({{"error", "key"}});
  }
  for (auto& part : request.parts) {
    // Other parts are skipped. The first part named "pic" with a file name settles the reply, so
    // one request stores at most one picture.
    if (part.name != "pic" || part.fileName.empty()) continue;
    // A JPEG starts with the bytes FF D8 FF. The size is tested first so the three reads stay in
    // bounds, and the casts matter because a signed char holding FF is -1 and would not equal
    // 0xFF.
    if (part.data.size() < 3 || static_cast<unsigned char>(part.data[0]) != 0xFF ||
        static_cast<unsigned char>(part.data[1]) != 0xD8 || static_cast<unsigned char>(part.data[2]) != 0xFF) {
      return Response::json({{"error", "not a jpeg"}});
    }
    return Response::json({{"pic", market.storePicture(part.data)}});
  }
  return Response::json({{"error", "no pic"}});
}

}  // namespace

// Until setCodePrinter replaces it, the printer writes each code to standard output, which is
// where someone running the demo reads it.
AccountMarket::AccountMarket(std::shared_ptr<CoreMarket> core)
    : core_(std::move(core)), printer_([](const std::string& to, const std::string& code) {
        std::cout << "demo SMS to " << to << ": code " << code << std::endl;
      }) {}

std::optional<std::string> AccountMarket::lastCode(const std::string& to) const {
  std::lock_guard lock(mutex_);
  auto found = codes_.find(to);
  if (found == codes_.end()) return std::nullopt;
  return found->second;
}

// A code is derived, not random: it depends on the recipient and a counter that rises with each
// call, so asking again hashes a new text. As the counter is part of the snapshot, a restored
// market carries on the same sequence.
std::string AccountMarket::issueCode(const std::string& to) {
  std::function<void(const std::string&, const std::string&)> printer;
  std::string code;
  {
    std::lock_guard lock(mutex_);
    const auto digest = platform::md5Lower(to + "#" + std::to_string(++codeCounter_));
    // Each hex digit is taken modulo 10, so a digest starting "3af" gives 3, 0 and 5. An MD5 has
    // 32 hex digits, so six are there to take.
    for (std::size_t i = 0; code.size() < 6 && i < digest.size(); ++i) {
      code += static_cast<char>('0' + std::stoi(digest.substr(i, 1), nullptr, 16) % 10);
    }
    codes_[to] = code;
    // The printer is copied under the lock and called after it is released, so a slow printer, or
    // one that calls back into the market, does not run while the mutex is held.
    printer = printer_;
  }
  if (printer) printer(to, code);
  return code;
}

// An empty function silences the output, as issueCode tests the printer before calling it. A call
// already past its lock still uses the copy it took.
void AccountMarket::setCodePrinter(std::function<void(const std::string&, const std::string&)> printer) {
  std::lock_guard lock(mutex_);
  printer_ = std::move(printer);
}

std::vector<std::string> AccountMarket::feedback() const {
  std::lock_guard lock(mutex_);
  return feedback_;
}

void AccountMarket::addFeedback(const std::string& login, const std::string& content) {
  std::lock_guard lock(mutex_);
  feedback_.push_back(login + ": " + content);
}

std::string AccountMarket::storePicture(std::string jpeg) {
  std::lock_guard lock(mutex_);
  // The number of pictures held goes into the hash, so the same bytes uploaded twice get two
  // names. The name must be built before the next line moves the bytes away.
  std::string name = "upload/" + platform::md5Lower(jpeg + std::to_string(pictures_.size())).substr(0, 16) + ".jpg";
  pictures_[name] = std::move(jpeg);
  return name;
}

bool AccountMarket::hasPicture(const std::string& name) const {
  std::lock_guard lock(mutex_);
  return !name.empty() && pictures_.count(name) > 0;
}

std::vector<json> AccountMarket::applications() const {
  std::lock_guard lock(mutex_);
  return applications_;
}

void AccountMarket::addApplication(json application) {
  std::lock_guard lock(mutex_);
  applications_.push_back(std::move(application));
}

// Picture bytes are written as hex because JSON text has to be valid UTF-8, which raw JPEG data is
// not. The keys here are the ones restore demands, so the two change together.
json AccountMarket::snapshot() const {
  std::lock_guard lock(mutex_);
  json pictures = json::object();
  for (const auto& [name, bytes] : pictures_) pictures[name] = snapshot::hexOf(bytes);
  return {{"codes", codes_},
          {"codeCounter", codeCounter_},
          {"feedback", feedback_},
          {"pictures", pictures},
          {"applications", applications_}};
}

// Everything is parsed into locals before the lock is taken. If a key is missing or has the wrong
// type, the exception leaves the present state as it was instead of half replaced.
void AccountMarket::restore(const json& state) {
  auto codes = state.at("codes").get<std::map<std::string, std::string>>();
  const auto counter = snapshot::counter(state.at("codeCounter"), "code counter");
  auto feedback = state.at("feedback").get<std::vector<std::string>>();
  std::map<std::string, std::string> pictures;
  for (const auto& [name, hex] : state.at("pictures").items()) pictures[name] = snapshot::bytesOfHex(hex.get<std::string>());
  auto applications = state.at("applications").get<std::vector<json>>();
  std::lock_guard lock(mutex_);
  codes_ = std::move(codes);
  codeCounter_ = counter;
  feedback_ = std::move(feedback);
  pictures_ = std::move(pictures);
  applications_ = std::move(applications);
}

// Returns a description of the first id two dealers share, or "" when there is none. The kind of
// id is part of the map key, so a user id equal to someone's vendor id does not count as a clash.
std::string sharedDealerId(const CoreMarket& core) {
  std::map<std::pair<std::string, std::string>, std::string> holders;  // by key and id
  std::string shared;
  eachDealerId(core, [&](const char* key, const std::string& id, const std::string& login) {
    // Profiles without an id would otherwise clash with each other on "". eachDealerId cannot be
    // stopped early, so once a clash is found the remaining calls return here.
    if (id.empty() || !shared.empty()) return;
    // When the key is already present, emplace inserts nothing and returns the existing entry, so
    // `held` names the earlier dealer and `login` the later one.
    const auto [held, added] = holders.emplace(std::pair{std::string(key), id}, login);
    if (!added) shared = (std::string(key) == "userId" ? "user id " : "vendor id ") + id + " of " + held->second + " and " + login;
  });
  return shared;
}

// Each route and the state hooks hold their own shared pointer to the market, so it lives as long
// as the server keeps them, even if the caller drops the returned one.
std::shared_ptr<AccountMarket> installAccountEndpoints(Server& server, std::shared_ptr<CoreMarket> core) {
  auto market = std::make_shared<AccountMarket>(core);
  // This dealer has no "userPhone", which lets verCode reach its reply for an account without a
  // phone.
  core->addDealer({kDealerWithoutPhone, "nophone1",
                   {{"userId", "10090"}, {"userName", "赵无机"}, {"vendorId", "2005"}, {"userKey", "Np2016xx"}, {"fund", "3000"}}});
  // This one has a phone, so it is the login alone that makes verCode answer with the busy SMS
  // channel.
  core->addDealer({kDealerSmsDown, "smsdown1",
                   {{"userId", "10091"}, {"userName", "钱短信"}, {"vendorId", "2006"}, {"userKey", "Sd2016xx"},
                    {"fund", "3000"}, {"userPhone", "13700137000"}}});
  // Signing up and a forgotten password come before any session; they read no number (a city,
  // a code and a mobile number are compared as they are written).
  server.route("POST", "/LogIn/RegistService.ashx", [market](const Request& r) { return registService(*market, r); },
               RouteShape{});
  server.route("POST", "/LogIn/GetVerCode.ashx", [market](const Request& r) { return verCode(*market, r); }, RouteShape{});
  server.route("GET", "/LogIn/RetrievePwd.ashx", [market](const Request& r) { return retrievePwd(*market, r); }, RouteShape{});
  // Shared by the two routes whose handlers ask the core for the session's dealer.
  const RouteShape inSession{{}, {Signing::Kind::Session, {}}, false, {}};
  server.route("GET", "/LogIn/ChangePwd.ashx", [market](const Request& r) { return changePwd(*market, r); }, inSession);
  server.route("POST", "/Orther/Feedback.ashx", [market](const Request& r) { return feedback(*market, r); }, inSession);
  server.route("POST", "/crm/api_mobile/verification_code", [market](const Request& r) { return crmCode(*market, r); },
               RouteShape{{}, {Signing::Kind::CrmSn, {"mobilephone"}}, false, {}});
  // The new dealer's ids are worked out from his mobile number.
  server.route("POST", "/crm/api_mobile/registration", [market](const Request& r) { return crmRegistration(*market, r); },
               RouteShape{{NumberField::whole("mobilephone", 10'000'000'000, 19'999'999'999, "13800138000")},
                          {Signing::Kind::CrmSn, registrationKeys()},
                          false,
                          [](const Request& r) {
                            // The signature is tested first here as in the handler, so a request
                            // with both a wrong signature and a bad number gets the same reply
                            // from either place.
                            if (auto wrong = refuseWrongSn(r, registrationKeys())) return *wrong;
                            return registrationRefusal("手机号码格式不正确");
                          }});
  server.route("POST", "/crm/api_mobile/apply", [market](const Request& r) { return apply(*market, r); },
               RouteShape{{NumberField::whole("type", 1, 2, "1")},
                          {Signing::Kind::CrmSn, applicationKeys()},
                          false,
                          [](const Request& r) {
                            // The order matches apply: signature first, then the type.
                            if (auto wrong = refuseWrongSn(r, applicationKeys())) return *wrong;
                            return Response::json({{"code", "0"}, {"message", "申请类型有误"}});
                          }});
  // The upload's key is the same for every dealer.
  server.route("POST", "/upload/", [market](const Request& r) { return upload(*market, r); }, RouteShape{});
  // Registers the market's state under the name "accounts". Dealers are not part of it, as they
  // belong to the core's own snapshot.
  server.keepState({"accounts", [market] { return market->snapshot(); },
                    [market](const json& state) { market->restore(state); }});
  return market;
}

}  // namespace demo
