// The messaging app's share SDK: registration with the application id, the installed and
// interface-supported checks, sending a web page to the timeline, and the links by which the
// messaging app returns to this app carrying its answer.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/CallLog.h"

namespace platform {

struct WebPageMessage {
  std::string title;
  std::string description;
  // The picture shown with the message, as the bytes of its file; empty for none.
  std::vector<std::uint8_t> thumbnail;
  std::string link;          // the page being shared
};

// An answer of the messaging app. Only answers to a sent message carry a meaning for this app.
struct MessagingResponse {
  enum class Kind { SendMessage, Other };
  Kind kind = Kind::SendMessage;
  int errCode = 0;  // 0: the message went out
};

class MessagingShareDelegate {
 public:
  virtual ~MessagingShareDelegate() = default;
  virtual void onResponse(const MessagingResponse& response) = 0;
};

class MessagingShareSdk {
 public:
  virtual ~MessagingShareSdk() = default;
  virtual void registerApp(const std::string& appId) = 0;
  virtual bool isInstalled() const = 0;
  virtual bool isApiSupported() const = 0;
  virtual void sendWebPageToTimeline(const WebPageMessage& message) = 0;
  // Reads a link that opened this app. When the link carries an answer it goes to `delegate`
  // (may be null) before this returns. Answers whether the link was the messaging app's.
  virtual bool handleOpenURL(const std::string& url, MessagingShareDelegate* delegate) = 0;
};

// Records every call ("share"; a sent message as its title, description, the thumbnail's size
// in bytes and link), keeps the most recent messages sent with their pictures, and answers as
// scripted. Until scripted, the messaging app is neither installed nor supported and no link is
// recognised.
class ScriptedMessagingShareSdk : public MessagingShareSdk, public CallRecorder {
 public:
  // What the next handleOpenURL answers, and the answer the link carries (none: no callback).
  struct OpenURLAnswer {
    bool handled = false;
    std::optional<MessagingResponse> response;
  };

  // How many of the most recent messages are kept, as many as a call log keeps of its calls.
  static constexpr std::size_t kKeptMessages = CallLog::kKeptCalls;

  ScriptedMessagingShareSdk() : CallRecorder("share") {}
  void registerApp(const std::string& appId) override;
  bool isInstalled() const override;
  bool isApiSupported() const override;
  void sendWebPageToTimeline(const WebPageMessage& message) override;
  bool handleOpenURL(const std::string& url, MessagingShareDelegate* delegate) override;

  void setInstalled(bool installed);
  void setApiSupported(bool supported);
  // Queued: each handleOpenURL takes the oldest; with none left a link is not recognised.
  void scriptOpenURL(OpenURLAnswer answer);
  std::vector<WebPageMessage> sentMessages() const;

 private:
  mutable std::mutex mutex_;
  bool installed_ = false;
  bool supported_ = false;
  std::deque<OpenURLAnswer> openURLAnswers_;
  std::deque<WebPageMessage> sent_;
};

MessagingShareSdk& messagingShareSdk();
// Installs `sdk` (empty: a fresh stand-in on next use); returns the previous one.
std::shared_ptr<MessagingShareSdk> setMessagingShareSdk(std::shared_ptr<MessagingShareSdk> sdk);

}  // namespace platform
