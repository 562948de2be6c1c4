// Redirects with the real HTTP client: followed on the host that was asked, never to another one.
#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/CurlHttpClient.h"
#include "tests/support/LiveServerTestBase.h"

namespace app::test {
using namespace ::platform;
namespace {

namespace http = boost::beast::http;

// A plain HTTP listener on 127.0.0.1 that answers each path with a fixed status and Location
// headers, in order (a path it does not know gets 200 "arrived"), and keeps what it was sent. It counts every
// connection, even one that sends nothing.
class Listener {
 public:
  struct Seen {
    std::string method;
    std::string target;
    std::string body;
    std::string signature;  // the "X-Sign" header
  };
  struct Answer {
    int status;
    std::vector<std::string> locations;
  };

  Listener() : acceptor_(io_, {boost::asio::ip::make_address("127.0.0.1"), 0}) {
    thread_ = std::thread([this] { serve(); });
  }
  ~Listener() {
    stopping_ = true;
    boost::system::error_code ec;
    boost::asio::ip::tcp::socket wake(io_);
    wake.connect(acceptor_.local_endpoint(), ec);  // ends the blocking accept
    thread_.join();
  }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  int port() const { return acceptor_.local_endpoint().port(); }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port()); }
  void answer(const std::string& path, Answer a) {
    std::lock_guard lock(mutex_);
    answers_[path] = std::move(a);
  }
  int connections() const { return connections_; }
  std::vector<Seen> seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  void forget() {
    std::lock_guard lock(mutex_);
    seen_.clear();
    connections_ = 0;
  }

 private:
  void serve() {
    for (;;) {
      boost::asio::ip::tcp::socket socket(io_);
      boost::system::error_code ec;
      acceptor_.accept(socket, ec);
      if (stopping_ || ec) return;
      ++connections_;
      // One request a connection ("Connection: close"), so no idle connection holds the thread.
      boost::beast::flat_buffer buffer;
      http::request<http::string_body> request;
      http::read(socket, buffer, request, ec);
      if (ec) continue;
      std::string path(request.target());
      path = path.substr(0, path.find('?'));
      http::response<http::string_body> response{http::status::ok, request.version()};
      {
        std::lock_guard lock(mutex_);
        seen_.push_back({std::string(request.method_string()), std::string(request.target()), request.body(),
                         std::string(request["X-Sign"])});
        if (auto it = answers_.find(path); it != answers_.end()) {
          response.result(it->second.status);
          for (const auto& location : it->second.locations) response.insert(http::field::location, location);
        } else {
          response.body() = "arrived";
        }
      }
      response.keep_alive(false);
      response.prepare_payload();
      http::write(socket, response, ec);
    }
  }

  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  std::atomic<bool> stopping_ = false;
  std::atomic<int> connections_ = 0;
  mutable std::mutex mutex_;
  std::map<std::string, Answer> answers_;
  std::vector<Seen> seen_;
  std::thread thread_;
};

class HttpRedirectTest : public LiveServerTestBase {
 protected:
  void SetUp() override {
    LiveServerTestBase::SetUp();
    client_ = std::make_unique<CurlHttpClient>();
  }
  void TearDown() override { client_.reset(); }

  struct Outcome {
    std::optional<HttpResponse> response;
    std::optional<HttpError> error;
  };
  Outcome fetch(HttpRequest request) {
    Outcome outcome;
    client_->start(std::move(request), {.completion = [&](const HttpResponse& r) { outcome.response = r; },
                                        .error = [&](const HttpError& e) { outcome.error = e; }});
    EXPECT_TRUE(runMainUntil([&] { return outcome.response || outcome.error; })) << "no reply in time";
    return outcome;
  }

  // The three kinds of request the app sends, each with a password and a signature header.
  std::vector<std::pair<std::string, HttpRequest>> requestKinds(const std::string& url) const {
    HttpRequest get;
    get.method = "GET";
    get.url = url;
    get.fields = {{"userName", "dealer"}, {"password", "secret"}};
    get.headers = {{"X-Sign", "signed"}};
    HttpRequest form = get;
    form.method = "POST";
    HttpRequest multipart = form;
    multipart.files = {{"imgUpload", "image.jpeg", "image/jpeg", "\xFF\xD8 picture"}};
    return {{"GET", get}, {"form", form}, {"multipart", multipart}};
  }

  std::unique_ptr<CurlHttpClient> client_;
};

TEST_F(HttpRedirectTest, ARedirectToAnotherHostIsNotFollowedAndThatHostGetsNothing) {
  Listener asked;
  Listener elsewhere;
  const std::string sameHostOtherScheme = "https://127.0.0.1:" + std::to_string(asked.port()) + "/took";
  const struct {
    int status;
    std::string location;
  } redirects[] = {
      {302, elsewhere.base() + "/took"},
      {301, elsewhere.base() + "/took?x=1"},
      {303, elsewhere.base() + "/took"},
      {307, elsewhere.base() + "/took"},
      {308, elsewhere.base() + "/took"},
      {302, "//127.0.0.1:" + std::to_string(elsewhere.port()) + "/took"},  // the scheme of the page
      {307, sameHostOtherScheme},
  };
  for (const auto& r : redirects) {
    for (const auto& [kind, request] : requestKinds(asked.base() + "/login")) {
      SCOPED_TRACE(std::to_string(r.status) + " " + r.location + " " + kind);
      asked.forget();
      asked.answer("/login", {r.status, {r.location}});
      auto outcome = fetch(request);
      ASSERT_TRUE(outcome.error) << "followed to " << (outcome.response ? outcome.response->body : "");
      EXPECT_EQ(outcome.error->kind, HttpError::Kind::HttpStatus);
      EXPECT_EQ(outcome.error->code, r.status);
      EXPECT_NE(outcome.error->text.find("redirect to another host not followed"), std::string::npos)
          << outcome.error->text;
      EXPECT_EQ(outcome.error->response.header("Location"), r.location);
      EXPECT_EQ(elsewhere.connections(), 0);
      EXPECT_EQ(asked.seen().size(), 1u) << "the request went out again";
    }
  }
}

// Only 301, 302, 303, 307 and 308 are redirects; any other 3xx with a Location (a choice, not
// modified, use a proxy) is the reply itself and ends the request with its status, sending
// nothing again (a form or an upload would go out twice).
TEST_F(HttpRedirectTest, ARedirectOnTheSameHostIsFollowed) {
  Listener asked;
  const std::string upperCase = "HTTP://127.0.0.1:" + std::to_string(asked.port()) + "/arrive";
  enum Then { Get, Again, Ends };  // followed with a GET, followed as it was, not followed
  const struct {
    int status;
    std::string location;
    Then then;
  } redirects[] = {
      {301, "/arrive", Get},
      {302, "/arrive", Get},
      {303, "arrive", Get},
      {307, asked.base() + "/arrive", Again},
      {308, upperCase, Again},
      {300, "/arrive", Ends},
      {304, "/arrive", Ends},
      {305, asked.base() + "/arrive", Ends},
  };
  for (const auto& r : redirects) {
    for (const auto& [kind, request] : requestKinds(asked.base() + "/login")) {
      SCOPED_TRACE(std::to_string(r.status) + " " + r.location + " " + kind);
      asked.forget();
      asked.answer("/login", {r.status, {r.location}});
      auto outcome = fetch(request);
      if (r.then == Ends) {
        ASSERT_TRUE(outcome.error) << "followed to " << (outcome.response ? outcome.response->body : "");
        EXPECT_EQ(outcome.error->kind, HttpError::Kind::HttpStatus) << outcome.error->text;
        EXPECT_EQ(outcome.error->code, r.status);
        EXPECT_EQ(asked.seen().size(), 1u) << "the request went out again";
        continue;
      }
      ASSERT_TRUE(outcome.response) << outcome.error->text;
      EXPECT_EQ(outcome.response->status, 200);
      EXPECT_EQ(outcome.response->body, "arrived");
      const auto seen = asked.seen();
      ASSERT_EQ(seen.size(), 2u);
      EXPECT_EQ(seen[1].target.substr(0, 7), "/arrive");
      EXPECT_EQ(seen[1].signature, "signed");
      if (kind != "GET") {
        EXPECT_EQ(seen[1].method, r.then == Again ? "POST" : "GET");
        EXPECT_EQ(seen[1].body.empty(), r.then != Again);
      }
    }
  }
}

// Redirects end: a loop after a few, and a 3xx without a Location is the reply itself, also after
// a redirect that was followed.
TEST_F(HttpRedirectTest, ALoopOrA3xxWithoutLocationEndsInTheErrorCallback) {
  Listener asked;
  for (const auto& [kind, request] : requestKinds(asked.base() + "/login")) {
    SCOPED_TRACE(kind);
    asked.forget();
    asked.answer("/login", {307, {"/login"}});
    auto outcome = fetch(request);
    ASSERT_TRUE(outcome.error) << "a loop ended in a reply";
    EXPECT_EQ(outcome.error->kind, HttpError::Kind::BadRequest) << outcome.error->text;
    EXPECT_EQ(asked.seen().size(), 6u) << "the request and five redirects";

    asked.forget();
    asked.answer("/login", {302, {"/moved"}});
    asked.answer("/moved", {300, {}});
    outcome = fetch(request);
    ASSERT_TRUE(outcome.error) << "a 300 ended in the completion";
    EXPECT_EQ(outcome.error->kind, HttpError::Kind::HttpStatus) << outcome.error->text;
    EXPECT_EQ(outcome.error->code, 300);
    EXPECT_EQ(asked.seen().size(), 2u);
  }
}

// A reply may carry Location more than once; what is judged is the one the transfer would follow
// (the first that is not empty), never another. Each case names where the request ends up.
TEST_F(HttpRedirectTest, WithSeveralLocationsTheOneThatWouldBeFollowedIsJudged) {
  Listener asked;
  Listener elsewhere;
  const std::string away = elsewhere.base() + "/took";
  const std::string here = asked.base() + "/arrive";
  const struct {
    int status;
    std::vector<std::string> locations;
    bool followed;  // to the asked host; otherwise refused
  } cases[] = {
      {302, {"", away}, false},
      {307, {"", away}, false},
      {308, {"", away}, false},
      {307, {" ", away}, false},
      {303, {"", "", away}, false},
      {307, {away, here}, false},
      {308, {here, away}, true},
      {302, {"/arrive", away}, true},
      {307, {"/arrive", away}, true},
      {308, {away, "/arrive"}, false},
  };
  for (const auto& c : cases) {
    std::string locations;
    for (const auto& l : c.locations) locations += " [" + l + "]";
    for (const auto& [kind, request] : requestKinds(asked.base() + "/login")) {
      SCOPED_TRACE(std::to_string(c.status) + locations + " " + kind);
      asked.forget();
      asked.answer("/login", {c.status, c.locations});
      auto outcome = fetch(request);
      EXPECT_EQ(elsewhere.connections(), 0) << "the other host was reached";
      for (const auto& seen : elsewhere.seen()) ADD_FAILURE() << "the other host got " << seen.method << " " << seen.body;
      elsewhere.forget();
      if (c.followed) {
        if (!outcome.response) {
          ADD_FAILURE() << "not followed: " << (outcome.error ? outcome.error->text : "");
          continue;
        }
        EXPECT_EQ(outcome.response->body, "arrived");
        const auto seen = asked.seen();
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[1].target.substr(0, 7), "/arrive");
      } else {
        if (!outcome.error) {
          ADD_FAILURE() << "reported as a success: " << (outcome.response ? outcome.response->body : "");
          continue;
        }
        EXPECT_EQ(outcome.error->kind, HttpError::Kind::HttpStatus);
        EXPECT_EQ(outcome.error->code, c.status);
        EXPECT_NE(outcome.error->text.find("redirect to another host not followed: " + away), std::string::npos)
            << outcome.error->text;
        EXPECT_EQ(asked.seen().size(), 1u) << "the request went out again";
      }
    }
  }
}

}  // namespace
}  // namespace app::test
