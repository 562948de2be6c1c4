/*
 * Runs the demo marketplace as a child Program and talks to it over plain HTTP on the loopback.
 * start() has to succeed before that child can answer. get() and post() are static and need no
 * instance: they only build the request text, and exchange() opens a fresh connection for each
 * one, reads until the peer closes and splits status from body. When no complete HTTP head
 * arrives, the Reply keeps status 0 and an empty body, which json() turns into a discarded value
 * instead of throwing.
 */
#include "tests/roads/DemoMarket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace app::roads {
namespace {

// Percent-encodes byte by byte, so each byte of a UTF-8 character gets its own escape: 京 (E4 BA
// AC) becomes %E4%BA%AC. A space becomes %20, not '+'.
std::string encoded(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // The unsigned type matters: a negative char would be out of range for isalnum and would index
  // before the start of hex.
  for (const unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// The body of a chunked reply, joined.
std::string unchunked(const std::string& body) {
  std::string out;
  std::size_t at = 0;
  while (at < body.size()) {
    const auto end = body.find("\r\n", at);
    if (end == std::string::npos) break;
    // The size is hexadecimal: a line "1a" announces 26 bytes. strtoul stops at the first
    // character that is no hex digit, so a chunk extension after ';' is ignored.
    const auto size = std::strtoul(body.substr(at, end - at).c_str(), nullptr, 16);
    if (size == 0) break;
    out += body.substr(end + 2, size);
    // Steps over the size line's CRLF, the data and the CRLF that closes the chunk.
    at = end + 2 + size + 2;
  }
  return out;
}

DemoMarket::Reply exchange(const std::string& request) {
  DemoMarket::Reply reply;
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return reply;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(8100);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  timeval limit{30, 0};
  // A silent peer makes recv fail after 30 seconds, which ends the read loop; whatever arrived by
  // then is still parsed.
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return reply;
  }
  for (std::size_t sent = 0; sent < request.size();) {
    const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  std::string text;
  char buffer[8192];
  // Reading to the end of the stream works as the length check only because get() and post() send
  // "Connection: close".
  for (;;) {
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  const auto head = text.find("\r\n\r\n");
  if (text.rfind("HTTP/1.", 0) != 0 || head == std::string::npos) return reply;
  // "HTTP/1.1 " is nine characters, so the code starts at offset 9; atoi stops at the space after
  // it.
  reply.status = std::atoi(text.c_str() + 9);
  reply.body = text.substr(head + 4);
  std::string headers = text.substr(0, head);
  // Header names are case-insensitive, so the search below runs on a lowered copy; the body was
  // cut out before and keeps its case.
  for (auto& c : headers) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (headers.find("transfer-encoding: chunked") != std::string::npos) reply.body = unchunked(reply.body);
  return reply;
}

}  // namespace

nlohmann::json DemoMarket::Reply::json() const { return nlohmann::json::parse(body, nullptr, false); }

DemoMarket::DemoMarket(std::string stateFile) : stateFile_(std::move(stateFile)) {}

bool DemoMarket::start(std::string* error) {
  program_ = std::make_unique<Program>(DEMO_MARKET,
                                       std::vector<std::string>{"--port", "8100", "--channel-port", "8001", "--seed",
                                                                "default", "--state", stateFile_},
                                       std::map<std::string, std::string>{{"ASAN_OPTIONS", "detect_leaks=0"}});
  // Both texts must have been printed, since Road::startMarket reads the credentials from this
  // output as soon as start() returns.
  const bool listening = program_->awaitOutput(120, [](const std::string& out) {
    return out.find("demo-market listening on ") != std::string::npos && out.find("\nscan codes") != std::string::npos;
  });
  if (!listening && error) *error = "the demo marketplace did not start:\n" + program_->output();
  return listening;
}

int DemoMarket::stop() {
  // This is the raw wait status, to be read with WIFEXITED and WEXITSTATUS; -1 when start() was
  // never called.
  const int status = program_ ? program_->stop() : -1;
  return status;
}

DemoMarket::Reply DemoMarket::get(const std::string& path) {
  return exchange("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:8100\r\nConnection: close\r\n\r\n");
}

DemoMarket::Reply DemoMarket::post(const std::string& path, const std::map<std::string, std::string>& form) {
  std::string body;
  for (const auto& [key, value] : form) body += (body.empty() ? "" : "&") + encoded(key) + "=" + encoded(value);
  return exchange("POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1:8100\r\nConnection: close\r\n" +
                  "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(body.size()) +
                  "\r\n\r\n" + body);
}

nlohmann::json DemoMarket::liveCar(const std::string& publishId) {
  const auto all = get("/demo/live-auction").json();
  if (all.is_object() && all.contains("cars"))
    for (const auto& car : all["cars"])
      if (car.value("publishId", "") == publishId) return car;
  return nullptr;
}

}  // namespace app::roads
