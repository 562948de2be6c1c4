// One blocking HTTP request to a demo server on loopback, for the demo's own tests.
#pragma once

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "platform/foundation/Crypto.h"

namespace app::test {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

struct Reply {
  int status = 0;
  std::string body;
  std::string contentType;
};

// The sign-in form of a dealer, as the client sends it: the password hashed with the random text.
inline std::map<std::string, std::string> loginForm(const std::string& login, const std::string& password,
                                                    const std::string& random = "123456") {
  const nlohmann::json req = {{"userName", login},
                              {"password", platform::md5Lower(password + random)},
                              {"randomNum", random},
                              {"networkingMode", "1"},
                              {"mobileType", "2"}};
  return {{"req", req.dump()}};
}

// A form body of `fields`, each value percent-encoded but for letters, digits and "-_.".
inline std::string formEncode(const std::map<std::string, std::string>& fields) {
  std::string body;
  for (const auto& [key, value] : fields) {
    if (!body.empty()) body += "&";
    body += key + "=";
    for (unsigned char c : value) {
      if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
        body += static_cast<char>(c);
      } else {
        char escaped[4];
        std::snprintf(escaped, sizeof escaped, "%%%02X", c);
        body += escaped;
      }
    }
  }
  return body;
}

// One blocking request; status 0 when the connection failed.
inline Reply call(unsigned short port, http::verb method, const std::string& target, const std::string& body = "",
                   const std::string& contentType = "application/x-www-form-urlencoded") {
  net::io_context io;
  beast::tcp_stream stream(io);
  beast::error_code ec;
  stream.expires_after(std::chrono::seconds(10));
  stream.connect(tcp::endpoint(net::ip::make_address_v4("127.0.0.1"), port), ec);
  if (ec) return {};
  http::request<http::string_body> request(method, target, 11);
  request.set(http::field::host, "127.0.0.1");
  request.set(http::field::content_type, contentType);
  request.body() = body;
  request.prepare_payload();
  http::write(stream, request, ec);
  beast::flat_buffer buffer;
  http::response<http::string_body> response;
  http::read(stream, buffer, response, ec);
  if (ec) return {};
  return {static_cast<int>(response.result_int()), response.body(),
          std::string(response[http::field::content_type])};
}

}  // namespace app::test
