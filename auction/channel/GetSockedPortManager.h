// The lookup of the auction channel's address. The channel host answers a bare POST of
// "/GetSocketPort.ashx" on its port 8100 with the whole channel URL as plain text; that text,
// unchanged, becomes the channel address of the moment, which each new channel connection reads.
// No answer, an empty one or an error give the default address "ws://<channel host>:8001/socket",
// which is also the address until the first lookup ends.
//
// The lookup is not a request of the request layer: no parameters, session id, result codes or
// JSON, on an HTTP engine of its own. Main queue only.
//
// The channel address is kept here and nowhere else, below every page that opens a channel; the
// application delegate's socketUrl reads and writes this value.
#pragma once

#include <memory>
#include <string>

#include "core/net/NetworkAPIEngine.h"
#include "platform/net/HttpClient.h"

namespace app {

class GetSockedPortManager {
 public:
  static constexpr char kLookupPath[] = "/GetSocketPort.ashx";

  // The one instance, made on first use for the configured channel host (through the server
  // authority override when one is set).
  static GetSockedPortManager& sharedInstance();
  // Starts a lookup on the shared instance.
  static void gettingSockedPort();

  // `lookupHost` is where the engine sends the lookup ("http://host:8100"); `defaultSocketUrl`
  // the address used without an answer.
  GetSockedPortManager(std::string lookupHost, std::string defaultSocketUrl);
  // Cancels the lookup still running: its handlers never run for a manager that is gone.
  ~GetSockedPortManager();
  GetSockedPortManager(const GetSockedPortManager&) = delete;
  GetSockedPortManager& operator=(const GetSockedPortManager&) = delete;

  // Cancels the lookup still running, if any (its handlers no longer run), and starts a new one.
  void requestForSockedPort();

  // The channel address of the moment.
  const std::string& socketUrl() const { return socketUrl_; }
  void setSocketUrl(std::string url) { socketUrl_ = std::move(url); }
  const std::string& defaultSocketUrl() const { return defaultSocketUrl_; }

  const std::shared_ptr<KDMNetworkAPIEngine>& enginForSocked() const { return enginForSocked_; }
  const std::shared_ptr<platform::HttpOperation>& operation() const { return operation_; }

 private:
  std::shared_ptr<KDMNetworkAPIEngine> enginForSocked_;
  std::shared_ptr<platform::HttpOperation> operation_;
  const std::string defaultSocketUrl_;
  std::string socketUrl_;
};

}  // namespace app
