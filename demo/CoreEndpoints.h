// The app core's endpoints of the demo marketplace: login, the start-up picture and the update
// description, with the dealers and sessions they share with the other endpoints.
//
// The server checks what it gets as the real one does: the login's "req" must be the JSON the
// client writes, and its password must be the salted hash of the dealer's password with the
// random digits sent beside it. Each login opens a new session for the dealer and ends the
// dealer's earlier one, so a client still holding the old session id is told its session is no
// longer valid (result "2").
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "demo/Server.h"

namespace demo {

// The default demo dealer, printed by the demo binary.
inline constexpr char kDemoDealerLogin[] = "demo";
inline constexpr char kDemoDealerPassword[] = "kdm2016";

// The refusal text of a login with an unknown name or a wrong password.
inline constexpr char kLoginRefusedText[] = "用户名或密码错误";

// One dealer account: the login name and password, and the members of the login reply.
struct Dealer {
  std::string login;
  std::string password;
  nlohmann::json profile;  // "userId", "userName", "vendorId", "userKey", "fund", ...
};

// The dealer's "userId" as text ("" when the profile has none).
std::string userIdOf(const Dealer& dealer);
// The dealer's "vendorId" as text, whether stored as a text or a number ("" when none).
std::string vendorIdOf(const Dealer& dealer);

// What an order's web page, or a route of one dealer's data, says to a request of no live session.
inline constexpr char kSignInEndedText[] = "登录已失效，请重新登录";
// What a route of one dealer's data says to a signed-in dealer naming another.
inline constexpr char kOthersDataText[] = "无权查看其他车商的信息";

// Who asks for one dealer's data by naming his id: no one signed in (no session, or one that
// ended), a signed-in dealer naming another dealer (or no dealer), or the dealer himself.
enum class Asker { SignedOut, Other, Owner };

// The server's copy of the salt every "token" starts with.
inline constexpr char kTokenSalt[] = "dorvantel_#!QWZKP%S";

enum class UpdateForm { None, Optional, Forced };

class CoreMarket {
 public:
  explicit CoreMarket(std::string baseUrl);

  const std::string& baseUrl() const { return baseUrl_; }

  void addDealer(Dealer dealer);
  std::optional<Dealer> dealerForLogin(const std::string& login) const;
  // The dealer whose profile's "vendorId" (a text or a number) is this one.
  std::optional<Dealer> dealerForVendorId(const std::string& vendorId) const;
  // The dealer whose "userId" is this one (an order names its buyer so).
  std::optional<Dealer> dealerForUserId(const std::string& userId) const;

  // A new session for the dealer; the dealer's earlier session ends.
  std::string openSession(const std::string& login);
  // Called with the dealer's login after each sign-in opens his session (outside the market's
  // lock): what a dealer's records start from is made when he signs in, not by a read.
  void onSignIn(std::function<void(const std::string& login)> listener);
  void expireSession(const std::string& sessionId);
  // The dealer of a live session, read from the request's "sessionId" field (or its other
  // spellings "sessionid" and "sessionID").
  std::optional<Dealer> sessionDealer(const Request& request) const;
  // How the request's asker stands to the dealer it names by `vendorId`: only the dealer of the
  // live session may read or change his own data, whatever else signs the request.
  Asker askerOf(const Request& request, const std::string& vendorId) const;
  // The refusal of a request for the data of the dealer `vendorId` by anyone but that dealer in his
  // live session, in the route's own envelope (`refusal` of the text); none for the dealer himself.
  std::optional<Response> ownerRefusal(const Request& request, const std::string& vendorId,
                                       const std::function<Response(const std::string&)>& refusal) const;
  // The session id the request names, as sessionDealer reads it ("" none).
  static std::string sessionIdOf(const Request& request);
  // The reply to a request whose session is missing, unknown or ended.
  static Response sessionInvalidReply();
  // A token for a web page about `subject` (an order) that the dealer of the live session
  // `sessionId` is sent to: bound to that session, so it ends with it, and not the session id (an
  // address is seen by more than the app).
  static std::string pageToken(const std::string& sessionId, const std::string& subject);
  // The dealer of the live session the token was made for with `subject`; none when no live
  // session has it (none given, a guess, or the session ended).
  std::optional<Dealer> pageTokenDealer(const std::string& token, const std::string& subject) const;

  // The release the update description announces: None announces the installed release
  // ("3.0.1"), Optional and Forced a newer one, forced only in the Forced form.
  void setUpdateForm(UpdateForm form);
  UpdateForm updateForm() const;

  // The dealers, the sessions and their counter, and the update form, as the marketplace's store
  // keeps them. A restored dealer replaces the seeded one of the same login but for its ids, which
  // stay the seed's; a dealer seeded since the state was saved stays.
  nlohmann::json snapshot() const;
  void restore(const nlohmann::json& state);

 private:
  const std::string baseUrl_;
  mutable std::mutex mutex_;
  std::map<std::string, Dealer> dealers_;         // by login
  std::map<std::string, std::string> sessions_;   // session id -> login
  std::uint64_t sessionCounter_ = 0;
  std::vector<std::function<void(const std::string&)>> signInListeners_;
  UpdateForm updateForm_ = UpdateForm::None;
};

// Seeds the dealers and registers:
//   POST "/AuctionBid/Login.ashx"       login
//   POST "/Orther/StartBanner.ashx"     the start-up picture's address ("width", "height")
//   GET  "/Images/start_banner.png"     the picture
//   GET  "/ZoredUveze3/update.json"     the update description in the current form
//   POST "/demo/update-form"            switches the form ("form" = none, optional, forced)
std::shared_ptr<CoreMarket> installCoreEndpoints(Server& server);

}  // namespace demo
