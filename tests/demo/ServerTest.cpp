// The demo server over real loopback connections: routing, built-in endpoints, shutdown, and the
// demo-market program.
#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "demo/Server.h"
#include "tests/demo/DemoCall.h"

extern char** environ;

namespace app::test {
using namespace ::demo;
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

TEST(DemoServer, RoutesByMethodAndPathWithAnyMethodAsFallback) {
  Server server;
  ASSERT_TRUE(server.isListening());
  server.keepRequests();
  server.route("POST", "/a.ashx", [](const Request& r) { return Response::text("post " + r.field("k")); });
  server.route("*", "/a.ashx", [](const Request& r) { return Response::text("any " + r.method); });
  server.route("GET", "/throws", [](const Request&) -> Response { throw std::runtime_error("boom"); });

  struct Case {
    http::verb method;
    std::string target, body;
    int status;
    std::string reply;
  };
  const Case cases[] = {
      {http::verb::post, "/a.ashx?", "k=%E8%BD%A6", 200, "post 车"},
      {http::verb::post, "/a.ashx?k=q", "", 200, "post q"},
      {http::verb::get, "/a.ashx", "", 200, "any GET"},
      {http::verb::post, "/b.ashx", "", 404, "no endpoint /b.ashx"},
      {http::verb::get, "/throws", "", 500, "handler failed: boom"},
  };
  for (const auto& c : cases) {
    Reply reply = call(server.port(), c.method, c.target, c.body);
    EXPECT_EQ(reply.status, c.status) << c.target;
    EXPECT_EQ(reply.body, c.reply) << c.target;
  }
  EXPECT_EQ(server.requests().size(), std::size(cases));
  EXPECT_EQ(server.lastRequest("/a.ashx")->method, "GET");
}

TEST(DemoServer, TheChannelLookupAnswersTheChannelUrlAsText) {
  Server server;
  Reply reply = call(server.port(), http::verb::post, "/GetSocketPort.ashx");
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, "ws://127.0.0.1:" + std::to_string(server.port()) + "/socket");
  EXPECT_EQ(reply.body, server.socketUrl());
  EXPECT_EQ(reply.contentType, "text/plain; charset=utf-8");
}

TEST(DemoServer, AFaultHoldsForItsPathUntilCleared) {
  Server server;
  server.route("POST", "/x", [](const Request&) { return Response::json({{"result", "0"}}); });
  server.setFault("/x", Fault::of(Fault::Kind::Http500));
  EXPECT_EQ(call(server.port(), http::verb::post, "/x").status, 500);
  EXPECT_EQ(call(server.port(), http::verb::post, "/x").status, 500);
  EXPECT_EQ(call(server.port(), http::verb::post, "/GetSocketPort.ashx").status, 200);
  server.setFault("/x", Fault::of(Fault::Kind::Drop));
  EXPECT_EQ(call(server.port(), http::verb::post, "/x").status, 0);
  server.clearFault("/x");
  EXPECT_EQ(call(server.port(), http::verb::post, "/x").body, R"({"result":"0"})");
}

TEST(DemoServer, PrefixRoutesServeTheirPathsAndTakeFaultsAsAWholeOrPerPath) {
  Server server;
  server.route("GET", "/img/*", [](const Request& r) { return Response::text("any " + r.path); });
  server.route("GET", "/img/logo/*", [](const Request& r) { return Response::text("logo " + r.path); });
  server.route("GET", "/img/fixed", [](const Request&) { return Response::text("fixed"); });
  struct Case {
    std::string target;
    int status;
    std::string body;
  };
  const Case plain[] = {
      {"/img/a.jpg?x=1", 200, "any /img/a.jpg"},
      {"/img/logo/b.png", 200, "logo /img/logo/b.png"},
      {"/img/fixed", 200, "fixed"},
      {"/img", 404, "no endpoint /img"},
      {"/other/img/a.jpg", 404, "no endpoint /other/img/a.jpg"},
  };
  for (const auto& c : plain) {
    Reply reply = call(server.port(), http::verb::get, c.target);
    EXPECT_EQ(reply.status, c.status) << c.target;
    EXPECT_EQ(reply.body, c.body) << c.target;
  }
  EXPECT_EQ(call(server.port(), http::verb::post, "/img/a.jpg").status, 404);  // the route is GET only

  server.setFault("/img/*", Fault::of(Fault::Kind::Http500));
  server.setFault("/img/ok.jpg", Fault::of(Fault::Kind::NotJson));
  EXPECT_EQ(call(server.port(), http::verb::get, "/img/a.jpg").status, 500);
  EXPECT_EQ(call(server.port(), http::verb::get, "/img/ok.jpg").contentType, "text/html; charset=utf-8");
  EXPECT_EQ(call(server.port(), http::verb::get, "/img/logo/b.png").status, 200);  // its own route, no fault
  server.clearFault("/img/*");
  EXPECT_EQ(call(server.port(), http::verb::get, "/img/a.jpg").status, 200);
}

TEST(DemoServer, ATakenPortIsReportedAndStoppingWithOpenConnectionsIsClean) {
  auto first = std::make_unique<Server>();
  Server second(Server::Options{first->port()});
  EXPECT_FALSE(second.isListening());
  EXPECT_FALSE(second.listenError().empty());
  EXPECT_EQ(second.dropSockets(), 0u);

  // An idle keep-alive connection and an open channel connection do not hold the server up.
  net::io_context io;
  beast::tcp_stream idle(io);
  idle.connect(tcp::endpoint(net::ip::make_address_v4("127.0.0.1"), first->port()));
  beast::websocket::stream<tcp::socket> channel(io);
  net::connect(channel.next_layer(), tcp::resolver(io).resolve("127.0.0.1", std::to_string(first->port())));
  channel.handshake("127.0.0.1", "/socket");
  channel.write(net::buffer(std::string("ping")));
  beast::flat_buffer buffer;
  channel.read(buffer);
  EXPECT_EQ(beast::buffers_to_string(buffer.data()), "ping");
  first.reset();
}

// Starts the program, reads its first line, and stops it with SIGTERM.
TEST(DemoMarketProgram, PrintsItsAddressServesAndStopsOnSigterm) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const char* argv[] = {DEMO_MARKET_BINARY, "--port", "0", "--seed", "default", nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, DEMO_MARKET_BINARY, &actions, nullptr, const_cast<char**>(argv), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);

  std::string line;
  pollfd waiting{out[0], POLLIN, 0};
  while (line.find('\n') == std::string::npos && poll(&waiting, 1, 10000) == 1) {
    char chunk[256];
    ssize_t n = read(out[0], chunk, sizeof chunk);
    if (n <= 0) break;
    line.append(chunk, static_cast<std::size_t>(n));
  }
  line = line.substr(0, line.find('\n'));  // the later lines may already be in the same read
  auto colon = line.rfind(':');
  ASSERT_NE(colon, std::string::npos) << line;
  auto port = static_cast<unsigned short>(std::stoi(line.substr(colon + 1)));
  EXPECT_EQ(call(port, http::verb::post, "/GetSocketPort.ashx").body,
            "ws://127.0.0.1:" + std::to_string(port) + "/socket");

  kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  close(out[0]);
}

TEST(DemoMarketProgram, RefusesAnUnknownSeedOrBadArguments) {
  for (auto args : {std::vector<const char*>{"--seed", "nonesuch", "--port", "0"},
                    std::vector<const char*>{"--port", "70000"}, std::vector<const char*>{"--bogus"}}) {
    std::vector<const char*> argv = {DEMO_MARKET_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, DEMO_MARKET_BINARY, &actions, nullptr, const_cast<char**>(argv.data()), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << args[0];
  }
}

}  // namespace
}  // namespace app::test
