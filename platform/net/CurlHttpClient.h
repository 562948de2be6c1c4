// The real HTTP client: libcurl's multi interface driven by one network thread.
//
// Redirects (301, 302, 303, 307, 308; any other 3xx is a reply, an HttpStatus error of its
// status) are followed (at most 5) only to the scheme, host and port that were asked; one that
// leads elsewhere ends the request with an HttpStatus error of the redirect's status, so nothing of
// the request (body, headers, signature) reaches another host. Only http and https are spoken, and
// loopback addresses never go through a proxy. Destroying the client cancels what still runs (no callback comes
// afterwards) and joins its thread.
#pragma once

#include <memory>

#include "platform/net/HttpClient.h"

namespace platform {

class CurlHttpClient : public HttpClient {
 public:
  CurlHttpClient();
  ~CurlHttpClient() override;
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  struct Engine;

 protected:
  void enqueue(const std::shared_ptr<HttpOperation>& operation) override;

 private:
  std::shared_ptr<Engine> engine_;
};

}  // namespace platform
