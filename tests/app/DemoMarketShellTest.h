// The app shell's tests on the demo marketplace's data: the marketplace runs in-process with its
// default seed on a clock of the test's own, each request is answered from it at once (a blocking
// call on loopback, whatever host the app names), so the pages run on the simulated clock; the
// demo dealer signs in on the login page as a person does, and a console over the window is lent
// the app's pages.
#pragma once

#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>

#include "app/MainNavigator.h"
#include "core/session/UserManager.h"
#include "demo/CoreEndpoints.h"
#include "demo/Server.h"
#include "discovery/GuessLikePopManager.h"
#include "discovery/LocationManager.h"
#include "discovery/LocationSelectViewController.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ScriptedWebSocketClient.h"
#include "platform/net/WebSocketClient.h"
#include "platform/shell/Shell.h"
#include "platform/ui/TextInput.h"
#include "tests/app/SignedInShellTest.h"

namespace app::test {

// Answers each request from the demo marketplace at once, whatever host the app names.
class DemoHttpClient : public platform::HttpClient {
 public:
  explicit DemoHttpClient(unsigned short port) : port_(port) {}
  std::size_t sent() const { return sent_; }

 protected:
  void enqueue(const std::shared_ptr<platform::HttpOperation>& operation) override {
    namespace beast = boost::beast;
    namespace http = beast::http;
    ++sent_;
    const auto& request = operation->request();
    std::string target = operation->absoluteUrl();
    if (auto scheme = target.find("://"); scheme != std::string::npos) {
      const auto path = target.find('/', scheme + 3);
      target = path == std::string::npos ? "/" : target.substr(path);
    }
    boost::asio::io_context io;
    beast::tcp_stream stream(io);
    beast::error_code ec;
    stream.expires_after(std::chrono::seconds(10));
    stream.connect(boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address_v4("127.0.0.1"), port_), ec);
    http::request<http::string_body> out(request.method == "GET" ? http::verb::get : http::verb::post, target, 11);
    out.set(http::field::host, "127.0.0.1");
    for (const auto& [name, value] : request.headers) out.set(name, value);
    if (request.method != "GET") {
      out.set(http::field::content_type, "application/x-www-form-urlencoded");
      out.body() = platform::formEncode(request.fields);
    }
    out.prepare_payload();
    if (!ec) http::write(stream, out, ec);
    beast::flat_buffer buffer;
    http::response<http::string_body> in;
    if (!ec) http::read(stream, buffer, in, ec);
    if (ec) return operation->postError({platform::HttpError::Kind::CannotConnect, 0, ec.message()});
    platform::HttpResponse response;
    response.status = static_cast<int>(in.result_int());
    for (const auto& field : in) response.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    response.body = in.body();
    operation->postResponse(std::move(response));
  }

 private:
  unsigned short port_;
  std::size_t sent_ = 0;
};

class DemoMarketShellTest : public SignedInShellTest {
 protected:
  DemoMarketShellTest() = default;
  explicit DemoMarketShellTest(platform::ScreenMetrics screen) : SignedInShellTest(screen) {}

  void SetUp() override {
    client_ = std::make_shared<DemoHttpClient>(port());
    programHttp_ = client_;
    SignedInShellTest::SetUp();
    ASSERT_TRUE(server_.isListening()) << server_.listenError();
    ASSERT_TRUE(demo::applySeed(server_, "default", [this] { return demoClock_.load(); }));
    previousSockets_ = platform::setWebSocketFactory(
        [](const std::string& url) -> std::shared_ptr<platform::WebSocketClient> { return platform::ScriptedWebSocketClient::make(url); });
    GuessLikePopManager::sharedInstance().setIsGuessLikeEnabled(false);
    LocationManager::saveSelectedCityNames({"北京"});
    MainNavigator::sharedInstance().setWindow(window_);
    signIn();
    lendPagesAsTheProgramDoes(*shell_);
  }
  void TearDown() override {
    shell_.reset();
    SignedInShellTest::TearDown();
    platform::setWebSocketFactory(previousSockets_);
  }

  // The handle ("b3") of the console screen's first line with a handle that shows `text`; empty
  // when no such line shows it.
  static std::string handleShowing(const std::string& screen, const std::string& text) {
    std::istringstream lines(screen);
    for (std::string line; std::getline(lines, line);) {
      const auto open = line.find('[');
      if (open == std::string::npos || line.find(text) == std::string::npos) continue;
      return line.substr(open + 1, line.find(']', open) - open - 1);
    }
    return {};
  }

  unsigned short port() const {
    const std::string base = server_.baseUrl();
    return static_cast<unsigned short>(std::stoi(base.substr(base.rfind(':') + 1)));
  }

  // The demo dealer signs in on the login page, as a person does.
  void signIn() {
    UserManager::sharedInstance().setUser(nullptr);
    MainNavigator::sharedInstance().showLogin();
    advance(2);
    auto fields = driver_->findAll<platform::TextField>();
    ASSERT_EQ(fields.size(), 2u);
    auto name = fields[0]->isSecureTextEntry() ? fields[1] : fields[0];
    auto password = fields[0]->isSecureTextEntry() ? fields[0] : fields[1];
    driver_->clear(*name);
    ASSERT_TRUE(driver_->type(*name, demo::kDemoDealerLogin));
    ASSERT_TRUE(driver_->type(*password, demo::kDemoDealerPassword));
    ASSERT_TRUE(driver_->tapText("登录"));
    advance(3);
    ASSERT_EQ(MainNavigator::sharedInstance().currentPageType(), kMainPageTypeHome);
    if (auto chooser = LocationSelectViewController::showing()) chooser->clickDismissButton();
    advance(2);
  }

  // The marketplace's clock, in seconds: it stands still unless the test moves it, so the cars on
  // sale (and so the lists and brands the pages show) are the same however slowly the test runs.
  std::atomic<double> demoClock_{0};
  demo::Server server_;
  std::shared_ptr<DemoHttpClient> client_;
  platform::WebSocketFactory previousSockets_;
  std::istringstream in_;
  std::ostringstream out_;
  std::unique_ptr<platform::Shell> shell_ = std::make_unique<platform::Shell>(window_, in_, out_);
};

}  // namespace app::test
