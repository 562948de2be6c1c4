// The demo server over real loopback connections: routing, built-in endpoints, shutdown, and the
// demo-market program.
#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "demo/Server.h"
#include "tests/demo/DemoCall.h"

// Drives a server inside the test process and, for the last two tests, the demo-market binary as a
// child process. Ordinary requests go through call(), which returns status, body and content type;
// malformed and oversized ones go through exchangeRaw(), which writes the bytes exactly as given
// and also tells how the connection ended. In-process servers are addressed by the port they
// report, while the child's port is parsed from the first line it prints. environ is declared here
// because posix_spawn takes the child's environment explicitly.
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
  // Called before the first request, as the checks after the loop count the requests kept and look
  // one up by path.
  server.keepRequests();
  server.route("POST", "/a.ashx", [](const Request& r) { return Response::text("post " + r.field("k")); });
  server.route("*", "/a.ashx", [](const Request& r) { return Response::text("any " + r.method); });
  // The return type is spelled out because the body only throws: it would otherwise be deduced as
  // void, which does not fit a handler that returns a Response.
  server.route("GET", "/throws", [](const Request&) -> Response { throw std::runtime_error("boom"); });
  // A handler that throws answers its route's own refusal, not a 500.
  server.route("GET", "/throws-refused", [](const Request&) -> Response { throw std::runtime_error("boom"); },
               RouteShape{{}, {}, false, [](const Request&) { return Response::json({{"result", "-1"}}); }});

  struct Case {
    http::verb method;
    std::string target, body;
    int status;
    std::string reply;
  };
  // The first two rows find k in different places, the form body and the query. In the first,
  // %E8%BD%A6 decodes to the three UTF-8 bytes of one character, and the bare "?" after the path
  // does not stop the route from matching.
  const Case cases[] = {
      {http::verb::post, "/a.ashx?", "k=%E8%BD%A6", 200, "post 车"},
      {http::verb::post, "/a.ashx?k=q", "", 200, "post q"},
      {http::verb::get, "/a.ashx", "", 200, "any GET"},
      {http::verb::post, "/b.ashx", "", 404, "no endpoint /b.ashx"},
      {http::verb::get, "/throws", "", 400, "request refused\n"},
      {http::verb::get, "/throws-refused", "", 200, R"({"result":"-1"})"},
  };
  for (const auto& c : cases) {
    Reply reply = call(server.port(), c.method, c.target, c.body);
    EXPECT_EQ(reply.status, c.status) << c.target;
    EXPECT_EQ(reply.body, c.reply) << c.target;
  }
  // Six rows, six kept requests: the one with no endpoint and the two whose handlers throw count
  // too.
  EXPECT_EQ(server.requests().size(), std::size(cases));
  // The rows run in order and the third is the last to reach /a.ashx, so GET is expected although
  // two POSTs came before it.
  EXPECT_EQ(server.lastRequest("/a.ashx")->method, "GET");
}

TEST(DemoServer, TheChannelLookupAnswersTheChannelUrlAsText) {
  Server server;
  Reply reply = call(server.port(), http::verb::post, "/GetSocketPort.ashx");
  EXPECT_EQ(reply.status, 200);
  // The URL is checked against a literal as well as socketUrl(), so a mistake shared by the
  // endpoint and the accessor still fails.
  EXPECT_EQ(reply.body, "ws://127.0.0.1:" + std::to_string(server.port()) + "/socket");
  EXPECT_EQ(reply.body, server.socketUrl());
  EXPECT_EQ(reply.contentType, "text/plain; charset=utf-8");
}

TEST(DemoServer, AFaultHoldsForItsPathUntilCleared) {
  Server server;
  server.route("POST", "/x", [](const Request&) { return Response::json({{"result", "0"}}); });
  server.setFault("/x", Fault::of(Fault::Kind::Http500));
  EXPECT_EQ(call(server.port(), http::verb::post, "/x").status, 500);
  // Asked a second time because a fault is not used up by the request that meets it.
  EXPECT_EQ(call(server.port(), http::verb::post, "/x").status, 500);
  EXPECT_EQ(call(server.port(), http::verb::post, "/GetSocketPort.ashx").status, 200);
  // Replaces the fault already set on the path, with no clear in between.
  server.setFault("/x", Fault::of(Fault::Kind::Drop));
  // A dropped connection carries no status line, which shows up here as status 0.
  EXPECT_EQ(call(server.port(), http::verb::post, "/x").status, 0);
  server.clearFault("/x");
  EXPECT_EQ(call(server.port(), http::verb::post, "/x").body, R"({"result":"0"})");
}

TEST(DemoServer, PrefixRoutesServeTheirPathsAndTakeFaultsAsAWholeOrPerPath) {
  Server server;
  // The three routes overlap and the broadest is registered first, so the answers below depend on
  // the most specific match and not on registration order.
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

  // A fault is keyed by the text it is set on: here the route's own pattern, next a single path
  // under it. For /img/ok.jpg the path's own fault wins, seen by its HTML content type in place of
  // a 500.
  server.setFault("/img/*", Fault::of(Fault::Kind::Http500));
  server.setFault("/img/ok.jpg", Fault::of(Fault::Kind::NotJson));
  EXPECT_EQ(call(server.port(), http::verb::get, "/img/a.jpg").status, 500);
  EXPECT_EQ(call(server.port(), http::verb::get, "/img/ok.jpg").contentType, "text/html; charset=utf-8");
  EXPECT_EQ(call(server.port(), http::verb::get, "/img/logo/b.png").status, 200);  // its own route, no fault
  server.clearFault("/img/*");
  EXPECT_EQ(call(server.port(), http::verb::get, "/img/a.jpg").status, 200);
}

TEST(DemoServer, ATakenPortIsReportedAndStoppingWithOpenConnectionsIsClean) {
  // Held by pointer so that it can be destroyed at a chosen moment, while the client connections
  // declared further down are still open.
  auto first = std::make_unique<Server>();
  Server second(Server::Options{first->port()});
  EXPECT_FALSE(second.isListening());
  EXPECT_FALSE(second.listenError().empty());
  // A server that never got its port has no channel connections to drop.
  EXPECT_EQ(second.dropSockets(), 0u);

  // An idle keep-alive connection and an open channel connection do not hold the server up.
  net::io_context io;
  beast::tcp_stream idle(io);
  // Connects and sends nothing, so the server is left waiting for a request that does not come.
  idle.connect(tcp::endpoint(net::ip::make_address_v4("127.0.0.1"), first->port()));
  beast::websocket::stream<tcp::socket> channel(io);
  net::connect(channel.next_layer(), tcp::resolver(io).resolve("127.0.0.1", std::to_string(first->port())));
  channel.handshake("127.0.0.1", "/socket");
  channel.write(net::buffer(std::string("ping")));
  beast::flat_buffer buffer;
  // Waiting for the echo proves that the server is really serving the channel before it is
  // destroyed.
  channel.read(buffer);
  EXPECT_EQ(beast::buffers_to_string(buffer.data()), "ping");
  // Neither client closes before this point, so a destructor that waited for them to leave would
  // hang the test here.
  first.reset();
}

// What a raw connection read until the server closed it, having sent `head` and then `filler`
// bytes of "x" (all of them, or until an answer came or the server stopped reading).
struct RawExchange {
  std::string reply;
  bool closed = false;  // by the server, cleanly
  // Head and filler together, counted as the kernel accepted them; the server may have read less.
  std::size_t sent = 0;
};

// Sends and receives in one non-blocking loop, so that an answer given in the middle of the body
// is noticed at once. If the socket cannot be made or connected, the result is empty with closed
// false, which fails the callers' checks.
RawExchange exchangeRaw(unsigned short port, const std::string& head, std::size_t filler = 0) {
  RawExchange result;
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return result;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return result;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  const std::string block(1 << 20, 'x');
  const std::size_t total = head.size() + filler;
  bool sending = true;
  // Bounds the whole exchange: a server that neither answers nor closes leaves closed false after
  // about 20 seconds instead of hanging the test.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    // POLLOUT is asked for only while there is something to send; an idle socket is nearly always
    // writable, and poll would return at once and spin the loop.
    pollfd waiting{fd, static_cast<short>(POLLIN | (sending ? POLLOUT : 0)), 0};
    if (::poll(&waiting, 1, 1000) <= 0) continue;
    // Reading comes before writing, so an early answer stops the upload. Hang-ups and errors come
    // here too, since recv tells an orderly close (0) from a reset (-1).
    if (waiting.revents & (POLLIN | POLLHUP | POLLERR)) {
      char chunk[4096];
      const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
      if (n == 0) {
        result.closed = true;
        break;
      }
      // A reset ends the exchange with closed still false, so it does not pass for a clean close.
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) break;
      if (n > 0) {
        result.reply.append(chunk, static_cast<std::size_t>(n));
        sending = false;  // answered: the rest would not be read
      }
    } else if (sending && (waiting.revents & POLLOUT)) {
      const bool inHead = result.sent < head.size();
      // A partly sent head resumes where it stopped. The filler needs no offset, because its bytes
      // are all the same and a piece can start at the front of the block.
      const char* from = inHead ? head.data() + result.sent : block.data();
      const std::size_t piece = inHead ? head.size() - result.sent : std::min(block.size(), total - result.sent);
      // Without MSG_NOSIGNAL, writing to a connection the server has closed would raise SIGPIPE
      // and end the test program.
      const ssize_t n = ::send(fd, from, piece, MSG_NOSIGNAL);
      if (n > 0) result.sent += static_cast<std::size_t>(n);
      // A failed send stops only the sending; the loop goes on, to read an answer that may already
      // be waiting.
      if ((n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) || result.sent == total) sending = false;
    }
  }
  ::close(fd);
  return result;
}

// A request the server cannot read is answered with why, and the connection closed; the server
// answers as soon as it knows, without reading a body it will not take.
TEST(DemoServer, ARequestItCannotReadIsAnsweredAndTheConnectionClosed) {
  Server server;
  // Takes any method, so a request that wrongly got through would show up as a 200 with "read".
  server.route("*", "/x", [](const Request&) { return Response::text("read"); });
  const std::string post = "POST /x HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  // 70 * 1048576 = 73400320 bytes, which is 4600000 in hexadecimal, the chunk size given in the
  // chunked row below.
  const std::size_t seventyMegabytes = 70u << 20;
  const std::string next = "GET /x HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  struct Case {
    std::string what, head;
    std::size_t filler;  // bytes of body after the head
    std::string status;
  };
  const Case cases[] = {
      {"a Content-Length over the limit", post + "Content-Length: 70000000\r\n\r\n", 0, "413"},
      {"a 70 MB body", post + "Content-Length: " + std::to_string(seventyMegabytes) + "\r\n\r\n",
       seventyMegabytes, "413"},
      {"a 70 MB chunk", post + "Transfer-Encoding: chunked\r\n\r\n4600000\r\n", seventyMegabytes, "413"},
      {"a negative Content-Length", post + "Content-Length: -5\r\n\r\n", 0, "400"},
      {"a Content-Length given twice", post + "Content-Length: 3\r\nContent-Length: 4\r\n\r\nabcd", 0, "400"},
      {"a garbage request line", "\x01\x02 what\r\n\r\n", 0, "400"},
      {"a request line without a version", "GET /x\r\nHost: 127.0.0.1\r\n\r\n", 0, "400"},
      {"a 2 MB header", "GET /x HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Long: " + std::string(2u << 20, 'a') + "\r\n\r\n",
       0, "431"},
      // Framings whose body has no length the server can trust: whatever follows the head would
      // otherwise be read as a request of its own (the valid one after it must not be answered).
      {"a gzip transfer coding", post + "Transfer-Encoding: gzip\r\n\r\nk=v" + next, 0, "400"},
      {"a coding it does not know", post + "Transfer-Encoding: rot13\r\n\r\nk=v" + next, 0, "400"},
      {"a coding it does not take before chunked", post + "Transfer-Encoding: rot13\r\nTransfer-Encoding: chunked\r\n\r\n" + next, 0, "501"},
      {"a list of codings, chunked last", post + "Transfer-Encoding: gzip, chunked\r\n\r\n3\r\nk=v\r\n0\r\n\r\n" + next, 0,
       "501"},
      {"chunked not last", post + "Transfer-Encoding: chunked, gzip\r\n\r\n3\r\nk=v\r\n0\r\n\r\n" + next, 0, "400"},
      {"chunked twice", post + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n" + next, 0,
       "400"},
      {"a coding beside a length", post + "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n" + next,
       0, "400"},
      {"an empty coding", post + "Transfer-Encoding: \r\n\r\nk=v" + next, 0, "400"},
      {"a POST body without a length", post + "\r\nk=v" + next, 0, "400"},
      {"a PUT body without a length", "PUT /x HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\nk=v" + next, 0, "400"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const RawExchange exchange = exchangeRaw(server.port(), c.head, c.filler);
    EXPECT_TRUE(exchange.reply.starts_with("HTTP/1.1 " + c.status + " ")) << exchange.reply.substr(0, 200);
    // The line breaks on both sides make this match a whole header line and not part of another.
    EXPECT_NE(exchange.reply.find("\r\nConnection: close\r\n"), std::string::npos) << exchange.reply.substr(0, 200);
    EXPECT_TRUE(exchange.closed);
    // The search starts at 1 to skip the reply's own status line at 0; a further one would mean
    // that the bytes after the head were answered as a request.
    EXPECT_EQ(exchange.reply.find("HTTP/1.1", 1), std::string::npos) << "a second answer: " << exchange.reply;
    if (c.filler > 0) {
      // Socket buffers take in some of the body even if the server reads none of it, so the bound
      // is half the filler, 36700160 bytes, and not zero.
      EXPECT_LT(exchange.sent, c.head.size() + c.filler / 2) << "the server read the body";
    }
  }
  // The server goes on serving; a request it can read is read whatever came before.
  EXPECT_EQ(call(server.port(), http::verb::post, "/x", "k=v").body, "read");
  // Asks for the close itself, because exchangeRaw reads until the server closes and a kept-alive
  // connection would run on towards its deadline.
  const RawExchange fine = exchangeRaw(server.port(), post + "Content-Length: 3\r\nConnection: close\r\n\r\nk=v");
  EXPECT_TRUE(fine.reply.starts_with("HTTP/1.1 200 ")) << fine.reply;
  EXPECT_TRUE(fine.closed);
}

// Starts the program, reads its first line, and stops it with SIGTERM.
TEST(DemoMarketProgram, PrintsItsAddressServesAndStopsOnSigterm) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  // Port 0 lets the system pick a free port, so the real one has to be read from the program's
  // output.
  const char* argv[] = {DEMO_MARKET_BINARY, "--port", "0", "--seed", "default", nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, DEMO_MARKET_BINARY, &actions, nullptr, const_cast<char**>(argv), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the write end must go, or read would never see the end of the pipe if the
  // child exited early.
  close(out[1]);

  std::string line;
  pollfd waiting{out[0], POLLIN, 0};
  // A pipe may deliver the line in pieces, so reading goes on until a newline, waiting up to 10
  // seconds for each piece.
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
  // A program killed by the signal's default action fails WIFEXITED, so this passes only if it
  // handled SIGTERM and returned 0.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  close(out[0]);
}

TEST(DemoMarketProgram, RefusesAnUnknownSeedOrBadArguments) {
  // An unknown seed, a port above 65535 and an unknown option.
  for (auto args : {std::vector<const char*>{"--seed", "nonesuch", "--port", "0"},
                    std::vector<const char*>{"--port", "70000"}, std::vector<const char*>{"--bogus"}}) {
    std::vector<const char*> argv = {DEMO_MARKET_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Output and error both go to /dev/null, to keep the refusals out of the test's own output.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, DEMO_MARKET_BINARY, &actions, nullptr, const_cast<char**>(argv.data()), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Exactly 2 is expected, so a crash, or the 127 of a program that could not be started, does
    // not pass for a refusal.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << args[0];
  }
}

}  // namespace
}  // namespace app::test
