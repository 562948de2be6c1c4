/*
 * Drives one WebSocket and turns its events into owner callbacks. Outgoing calls update the send
 * type or callbacks at once under the mutex, then post the socket action to the main queue. An
 * incoming text is either the heartbeat echo, which only marks the current round as answered, or
 * is decoded by the send type in force when it arrives. Opening starts the heartbeat timer; a
 * close, a failure or an unanswered round stops it. Callbacks are copied under the lock and run
 * after it is released, so they may call the setters, which take the same non-recursive mutex.
 */
#include "auction/channel/KDMSocketConnection.h"

#include "auction/channel/BidFinishDealModel.h"
#include "auction/channel/BidReturnModel.h"
#include "core/net/ReplyDecoding.h"

namespace app {

namespace {

// The JSON object or array of a received text; none for anything else, for text that is not
// JSON and for text nested deeper than any reply may be.
std::optional<nlohmann::json> frameJson(const std::string& text) {
  auto value = decodeReplyValue(text);
  if (!value || !(value->is_object() || value->is_array())) return std::nullopt;
  return value;
}

}  // namespace

std::shared_ptr<KDMSocketConnection> KDMSocketConnection::initWithHost(const std::string& url) {
  // The delegate is attached here rather than in the constructor because it needs the owning
  // shared_ptr, which also makes weak_from_this() usable.
  std::shared_ptr<KDMSocketConnection> connection(new KDMSocketConnection(url));
  connection->srWebSocket_->setDelegate(connection);
  connection->srWebSocket_->setMessagesOnArrival(true);
  return connection;
}

// The client is built from the member url_, since the parameter has been moved from; this relies
// on url_ being declared before srWebSocket_.
KDMSocketConnection::KDMSocketConnection(std::string url)
    : url_(std::move(url)), srWebSocket_(platform::makeWebSocketClient(url_)) {}

KDMSocketConnection::~KDMSocketConnection() {
  // The timer holds the connection only weakly; it must not tick for a connection that is gone.
  if (timer_) timer_->invalidate();
}

void KDMSocketConnection::onSocket(std::function<void(platform::WebSocketClient&)> operation) {
  // The client, not the connection, is kept: a leave frame and a close issued just before the
  // owner drops the connection still go out.
  platform::mainQueue().async([socket = srWebSocket_, operation = std::move(operation)] { operation(*socket); });
}

void KDMSocketConnection::open(OpenCallback didSocketOpen) {
  setDidSocketOpen(std::move(didSocketOpen));
  onSocket([](platform::WebSocketClient& socket) { socket.open(); });
}

void KDMSocketConnection::sendMessage(const std::string& text, unsigned messageType,
                                      ReceiveCallback didSocketReceiveData) {
  {
    // Type and callback change before the frame is queued, so its reply cannot be read with the
    // previous pair. Texts that arrive in between are already read with the new one.
    std::lock_guard lock(mutex_);
    sendType_ = messageType;
    didSocketReceiveData_ = std::move(didSocketReceiveData);
  }
  sendMessage(text);
}

void KDMSocketConnection::sendMessage(const std::string& text) {
  onSocket([text](platform::WebSocketClient& socket) { socket.send(text); });
}

void KDMSocketConnection::closeSocket(CloseCallback didSocketClose) {
  setDidSocketClose(std::move(didSocketClose));
  onSocket([](platform::WebSocketClient& socket) { socket.close(); });
}

void KDMSocketConnection::setDidSocketOpen(OpenCallback callback) {
  std::lock_guard lock(mutex_);
  didSocketOpen_ = std::move(callback);
}

void KDMSocketConnection::setDidSocketReceiveData(ReceiveCallback callback) {
  std::lock_guard lock(mutex_);
  didSocketReceiveData_ = std::move(callback);
}

void KDMSocketConnection::setDidSocketError(ErrorCallback callback) {
  std::lock_guard lock(mutex_);
  didSocketError_ = std::move(callback);
}

void KDMSocketConnection::setDidSocketClose(CloseCallback callback) {
  std::lock_guard lock(mutex_);
  didSocketClose_ = std::move(callback);
}

void KDMSocketConnection::setDidSocketUnstable(CloseCallback callback) {
  std::lock_guard lock(mutex_);
  didSocketUnstable_ = std::move(callback);
}

unsigned KDMSocketConnection::sendType() const {
  std::lock_guard lock(mutex_);
  return sendType_;
}

void KDMSocketConnection::stopHeartbeat() {
  if (!timer_) return;
  timer_->invalidate();
  timer_.reset();
}

// A round takes five ticks. The first finds 3, sends the frame and sets 2; the next three count 2,
// 1 and 0 down to -1; the fifth finds -1, judges the round and restores 3. A frame therefore goes
// out on every fifth tick.
void KDMSocketConnection::checkSocketHeartBeat() {
  const int t = timeOut_;
  if (t == 3) {
    if (state_ == kStateOpen) sendMessage(kHeartbeatFrame);
    timeOut_ = 2;
  } else if (t < 0) {
    // Set at the start of each round and cleared only by an echo, so true here means none was
    // counted. The timer stops before the owner is told.
    if (isTimeout_) {
      CloseCallback close;
      {
        std::lock_guard lock(mutex_);
        close = didSocketClose_;
      }
      stopHeartbeat();
      if (close) close();
    }
    timeOut_ = 3;
    isTimeout_ = true;
  } else {
    timeOut_ = t - 1;
  }
}

void KDMSocketConnection::didOpen(platform::WebSocketClient&) {
  state_ = kStateOpen;
  // Drops an earlier timer, so a repeated open cannot leave two of them ticking through the same
  // counter.
  stopHeartbeat();
  std::weak_ptr<KDMSocketConnection> weak = weak_from_this();
  timer_ = platform::Timer::scheduled(
      kHeartbeatInterval, true,
      [weak](platform::Timer&) {
        // The locked pointer keeps the connection alive for the whole tick, even if the close
        // callback drops the owner's last reference; the tick still writes members after that
        // callback.
        if (auto self = weak.lock()) self->checkSocketHeartBeat();
      },
      platform::TimerModes::Common);
  OpenCallback callback;
  {
    std::lock_guard lock(mutex_);
    callback = didSocketOpen_;
  }
  // Posted rather than called, so the owner's code runs after this handler has returned.
  if (callback) platform::mainQueue().async(std::move(callback));
}

std::shared_ptr<const KDMSocketResponseBase> KDMSocketConnection::recordForText(const std::string& text,
                                                                                 unsigned sendType) {
  const auto json = frameJson(text);
  // After a login any text yields a record, even one that is not JSON: it then has login status 1.
  if (sendType == kSendTypeLogin) return std::make_shared<KDMSocketResponseBase>(json);
  if (sendType != kSendTypeSubscription) return nullptr;
  // A temporary base record classifies the push before the full one is built. Unreadable text and
  // arrays have no keys, so they end as kStatusOther and give nothing.
  switch (KDMSocketResponseBase(json).responseStatus()) {
    case KDMSocketResponseBase::kStatusSessionInvalid:
    case KDMSocketResponseBase::kStatusAdd:
    case KDMSocketResponseBase::kStatusUpdate:
      return std::make_shared<BidReturnModel>(json);
    case KDMSocketResponseBase::kStatusDeal:
      return std::make_shared<BidFinishDealModel>(json);
    default:
      return nullptr;
  }
}

void KDMSocketConnection::noteHeartbeatEcho() {
  // At -1 the counting is over and the next tick judges the round, so a later echo is ignored.
  if (timeOut_ >= 0) isTimeout_ = false;
}

void KDMSocketConnection::didReceiveMessage(platform::WebSocketClient&, const std::string& text) {
  if (text == kHeartbeatEcho) {
    if (platform::mainQueue().isCurrent()) {
      noteHeartbeatEcho();
    } else {
      platform::mainQueue().async([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->noteHeartbeatEcho();
      });
    }
    return;
  }
  unsigned type;
  ReceiveCallback callback;
  {
    // One lock for both reads, so a text is never decoded for one request and handed to another's
    // receiver.
    std::lock_guard lock(mutex_);
    type = sendType_;
    callback = didSocketReceiveData_;
  }
  if (!callback) return;
  // Read and checked where it arrived; the record crosses to the main queue once, behind the
  // ones read before it.
  auto record = recordForText(text, type);
  if (!record) return;
  if (platform::mainQueue().isCurrent()) {
    callback(record);
  } else {
    // The task owns the callback and the record, not the connection, so a queued record is still
    // delivered after the connection is gone.
    platform::mainQueue().async([callback = std::move(callback), record = std::move(record)] { callback(record); });
  }
}

void KDMSocketConnection::didFail(platform::WebSocketClient&, const std::string& error) {
  state_ = kStateClosed;
  stopHeartbeat();
  ErrorCallback callback;
  {
    std::lock_guard lock(mutex_);
    callback = didSocketError_;
  }
  if (callback) callback(error);
}

void KDMSocketConnection::didClose(platform::WebSocketClient&, int, const std::string&) {
  state_ = kStateClosed;
  stopHeartbeat();
  CloseCallback callback;
  {
    std::lock_guard lock(mutex_);
    callback = didSocketClose_;
  }
  if (callback) callback();
}

}  // namespace app
