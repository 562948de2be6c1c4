#include "demo/Server.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <algorithm>
#include <sstream>
#include <deque>
#include <future>
#include <optional>
#include <mutex>
#include <string_view>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "demo/Parsing.h"

namespace demo {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

namespace {

// Applies to one request's body; refusalOf shifts it right by 20 to print it, so 67108864 bytes
// read as 64 MB.
constexpr std::uint64_t kBodyLimit = 64 * 1024 * 1024;

// The probes are shared by every Server of the process and may be set while a server thread runs:
// the release store in the setter pairs with the acquire load before the call. Null means no probe
// is called.
std::atomic<Server::SendProbe> gChannelSendProbe{nullptr};
std::atomic<Server::FailureProbe> gFailureProbe{nullptr};
// One deadline for a whole request, the wait for it included: readRequest sets it once and does
// not renew it between head and body.
constexpr auto kIdleTimeout = std::chrono::seconds(60);
// How long a refused request's connection is read on after its answer (see closeAfterDraining).
constexpr auto kDrainTimeout = std::chrono::seconds(10);
const char* const kSocketPath = "/socket";
const char* const kFaultControlPath = "/demo/faults";

// Stands in until setSocketHandler gives another handler, so a channel can be opened and tried
// without one.
class EchoHandler : public SocketHandler {
 public:
  void onMessage(SocketSession& session, const std::string& text) override { session.send(text); }
};

}  // namespace

// What the server thread and the public methods share. Sessions hold a plain reference to it, so
// it has to outlive their last callback: ~Server stops and joins the thread before letting go of
// it.
struct Server::Impl {
  // Declared first, so destroyed last: the acceptors, the state timer and the work guard below all
  // refer to it.
  net::io_context io;
  tcp::acceptor acceptor{io};
  // Held by pointer so that each acceptor keeps its address: accept() holds a reference to it
  // across its asynchronous waits.
  std::vector<std::unique_ptr<tcp::acceptor>> alsoAcceptors;
  std::thread thread;
  // Empty as long as binding and listening have succeeded; isListening() is no more than this
  // test.
  std::string listenError;
  unsigned short port = 0;

  // Guards the routes, shapes, faults, log, log limit, socket handler and state parts. It is not
  // recursive, so it must not be held while a handler or the state writer runs: both may call
  // methods that take it.
  mutable std::mutex mutex;
  // Keyed by method and path. The method may be "*" for any method, and a path ending in '*' is a
  // prefix route.
  std::map<std::pair<std::string, std::string>, Handler> routes;
  // Under the same keys as `routes`; both route() and alsoServe() write the two together.
  std::map<std::pair<std::string, std::string>, RouteShape> shapes;
  // Keyed by path alone, so a fault strikes every method of its path. The key may also be a prefix
  // route's path, star included.
  std::map<std::string, Fault> faults;
  std::deque<Request> log;  // the last `logLimit` requests
  std::size_t logLimit = 0;
  // Read and set on the server thread only, which makes a second serve() harmless without a lock.
  bool serving = false;
  // Null until the first channel opens or a handler is set.
  std::shared_ptr<SocketHandler> socketHandler;
  std::vector<StatePart> stateParts;
  // Server thread only (set there by setStateWriter).
  std::function<std::string()> stateWriter;
  // Present only while a writer with a period is set. Its address also serves as its identity: a
  // wait compares it to see whether its timer is still the current one.
  std::unique_ptr<net::steady_timer> stateTimer;
  // Weak, so that this map keeps no channel alive; a session lives by the callbacks of its pending
  // operations.
  std::map<std::uint64_t, std::weak_ptr<SocketSession>> sockets;  // server thread only
  // Copy of sockets.size(), refreshed at each change of the map, so that other threads can read
  // the count without touching the map.
  std::atomic<std::size_t> socketCount{0};
  std::uint64_t nextSocketId = 1;

  void accept(tcp::acceptor& on);
  // The main port's acceptor comes first, then the further ports in the order they were given.
  std::vector<tcp::acceptor*> acceptors() {
    std::vector<tcp::acceptor*> all = {&acceptor};
    for (auto& also : alsoAcceptors) all.push_back(also.get());
    return all;
  }
  // Keeps the thread running while no connection is taken yet.
  std::optional<net::executor_work_guard<net::io_context::executor_type>> work;

  // Hands out shared ownership: a channel already open keeps the handler it started with when
  // setSocketHandler replaces it.
  std::shared_ptr<SocketHandler> currentSocketHandler() {
    std::lock_guard lock(mutex);
    if (!socketHandler) socketHandler = std::make_shared<EchoHandler>();
    return socketHandler;
  }

  // The registered path that serves the request: the path itself, else the longest prefix route
  // ("/images/*") it falls under, else the path (which then has no route). Caller holds `mutex`.
  std::string routeKeyFor(const Request& request) const {
    // An exact path wins over any prefix route, even when it is registered only for "*" and the
    // prefix route names the method.
    if (routes.count({request.method, request.path}) || routes.count({"*", request.path})) return request.path;
    std::string best;
    for (const auto& [route, handler] : routes) {
      const std::string& path = route.second;
      if (path.empty() || path.back() != '*' || (route.first != request.method && route.first != "*")) continue;
      const std::string_view prefix(path.data(), path.size() - 1);
      if (request.path.starts_with(prefix) && path.size() > best.size()) best = path;
    }
    return best.empty() ? request.path : best;
  }

  // Runs the route's handler and looks up the fault of the path, or else of its prefix route.
  std::pair<Response, std::optional<Fault>> answer(const Request& request) {
    // Copies of what the route holds, made under the lock and used after it is released. The fault
    // control's handler takes the same mutex, so calling it with the lock held would hang the
    // server thread.
    Handler handler;
    std::optional<Fault> fault;
    std::optional<RouteShape> shape;
    {
      std::lock_guard lock(mutex);
      // Logged before the route is looked up, so requests for unknown paths are kept too. A limit
      // of 0 keeps none.
      if (logLimit > 0) {
        if (log.size() >= logLimit) log.pop_front();
        log.push_back(request);
      }
      const std::string key = routeKeyFor(request);
      // For the same path a route of the request's own method goes before one for "*".
      auto it = routes.find({request.method, key});
      if (it == routes.end()) it = routes.find({"*", key});
      if (it != routes.end()) {
        handler = it->second;
        // Looked up by the key of the route found, not by the request's method, so a "*" route
        // gets its own shape.
        if (auto found = shapes.find(it->first); found != shapes.end()) shape = found->second;
      }
      // The control route itself never fails: it is how a fault is switched off again.
      auto f = faults.find(request.path);
      if (f == faults.end()) f = faults.find(key);
      if (f != faults.end() && request.path != kFaultControlPath) fault = f->second;
    }
    // The fault goes back with the 404, so a path without any route can still be made slow,
    // dropped or reshaped.
    if (!handler) return {Response::text("no endpoint " + request.path, 404), fault};
    // A fault that stands for a refusal answers in the handler's place: the request acts on
    // nothing, as a server that refuses it before acting would.
    if (fault && fault->refusesBeforeActing()) return {applyFault(*fault, Response()), fault};
    Response response;
    // Each number the route reads is read here first: one out of its range never reaches the
    // handler's arithmetic.
    const NumberField* refused = nullptr;
    // Stops at the first number refused, whose name goes into the plain refusal when the route has
    // no refusal of its own.
    if (shape) {
      for (const auto& number : shape->numbers) {
        if (!number.takes(request)) {
          refused = &number;
          break;
        }
      }
    }
    try {
      // Within the try as well: a refusal that throws is handled like a handler that throws.
      if (refused) {
        response = shape->refusal ? shape->refusal(request) : Response::text(refused->name + " is out of range\n", 400);
      } else {
        response = handler(request);
      }
    } catch (const std::exception& e) {
      // A handler that throws has met a request it did not expect: the asker gets the route's own
      // refusal, the log keeps why.
      std::fprintf(stderr, "demo: %s %s: handler failed: %s\n", request.method.c_str(), request.path.c_str(), e.what());
      if (auto probe = gFailureProbe.load(std::memory_order_acquire)) probe(request.path, e.what());
      // Set before the route's refusal is tried, so this plain answer stands if that one throws as
      // well.
      response = Response::text("request refused\n", 400);
      if (shape && shape->refusal) {
        try {
          response = shape->refusal(request);
        } catch (const std::exception&) {
        }
      }
    }
    // A picture changes nothing (and a car list asks for dozens at once). A change that could not
    // be kept is no success, whatever the handler answered.
    if (stateWriter && !response.contentType.starts_with("image/")) {
      // Runs after the handler and before the reply is sent, so a client told of success has its
      // change kept. An empty text means kept; anything else is the reason it was not. `mutex` is
      // free here, so the writer can call stateParts().
      if (const std::string lost = stateWriter(); !lost.empty()) {
        response = Response::text("the marketplace could not keep this change: " + lost + "\n", 500);
      }
    }
    return {std::move(response), fault};
  }

  // Writes the state once per period. The wait is armed again only after the write has finished,
  // so two periodic writes never overlap, and a long one pushes the next back.
  void writeStateLater(double periodSeconds) {
    stateTimer->expires_after(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(periodSeconds)));
    // A cancel cannot call back a completion that is already queued, hence the check of the
    // timer's address and of the writer besides the error code.
    stateTimer->async_wait([this, periodSeconds, timer = stateTimer.get()](beast::error_code ec) {
      if (ec || timer != stateTimer.get() || !stateWriter) return;
      // No request waits on this write, so its result goes nowhere; the next period or the next
      // request writes again.
      stateWriter();
      writeStateLater(periodSeconds);
    });
  }
};

namespace {

// One open channel. Its queue and flags are touched on the server thread only: send, close and
// drop post there, so a handler or any other thread may call them. It must be owned by a
// shared_ptr, since each pending operation holds one to keep it alive.
class WsSession : public SocketSession, public std::enable_shared_from_this<WsSession> {
 public:
  WsSession(tcp::socket socket, Server::Impl& server, std::uint64_t id)
      : ws_(std::move(socket)), server_(server), id_(id) {}

  std::uint64_t id() const override { return id_; }

  void start(http::request<http::string_body> request) {
    // Chosen once, so the same handler sees this channel's opening, messages and closing.
    handler_ = server_.currentSocketHandler();
    ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    ws_.async_accept(request, [self = shared_from_this()](beast::error_code ec) {
      if (ec) return;
      // Entered only after the handshake has succeeded, so the count and dropSockets() know no
      // half-open channel. Reading starts after onOpen, so the handler meets no message of a
      // channel it has not seen open.
      self->server_.sockets[self->id_] = self;
      self->server_.socketCount = self->server_.sockets.size();
      self->handler_->onOpen(*self);
      self->read();
    });
  }

  // The text is copied into the posted task, and messages leave in the order they were posted.
  // Nothing is reported back: a message for a channel that has ended simply stays unsent.
  void send(const std::string& text) override {
    net::post(ws_.get_executor(), [self = shared_from_this(), text] {
      self->outbox_.push_back(text);
      self->flush();
    });
  }

  // Only notes the reason. flush() acts on it once the queue is empty, so messages sent before the
  // close still go out.
  void close(int code, const std::string& reason) override {
    net::post(ws_.get_executor(), [self = shared_from_this(), code, reason] {
      self->closeRequested_ = websocket::close_reason(static_cast<websocket::close_code>(code), reason);
      self->flush();
    });
  }

  // Cuts the connection without a closing frame or the queued messages. The pending read then
  // fails, and through it ended() tells the handler.
  void drop() override {
    net::post(ws_.get_executor(), [self = shared_from_this()] {
      beast::error_code ignored;
      beast::get_lowest_layer(self->ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
      beast::get_lowest_layer(self->ws_).close();
    });
  }

 private:
  // One read at a time, each started after the handler has had the message before it, so messages
  // arrive whole and in order.
  void read() {
    ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return self->ended();
      std::string text = beast::buffers_to_string(self->buffer_.data());
      // Emptied before the next read, which appends to the buffer: otherwise the next text would
      // begin with this one.
      self->buffer_.consume(self->buffer_.size());
      self->handler_->onMessage(*self, text);
      self->read();
    });
  }

  void ended() {
    // Lets the handler hear of the end once. The flag also stops flush() from starting further
    // writes.
    if (done_) return;
    done_ = true;
    server_.sockets.erase(id_);
    server_.socketCount = server_.sockets.size();
    // Last, so a handler that asks for the number of open channels no longer finds this one in it.
    handler_->onClose(*this);
  }

  // Starts the next write if none is under way. A WebSocket stream takes one write at a time, so
  // send() and close() may call this freely: `writing_` turns them away, and the finished write
  // calls again for what was queued meanwhile.
  void flush() {
    if (writing_ || done_) return;
    if (!outbox_.empty()) {
      writing_ = true;
      ws_.text(true);
      if (auto probe = gChannelSendProbe.load(std::memory_order_acquire)) probe(id_, outbox_.front());
      // The buffer points into the queue's first text, which therefore stays there until the write
      // is done. Appending to a deque leaves references to its elements valid, so send() can queue
      // more in the meantime.
      ws_.async_write(net::buffer(outbox_.front()),
                      [self = shared_from_this()](beast::error_code ec, std::size_t) {
                        self->writing_ = false;
                        self->outbox_.pop_front();
                        // After a failed write nothing more is tried.
                        if (!ec) self->flush();
                      });
    } else if (closeRequested_) {
      // The closing handshake holds the write slot too, so no message is started beside it.
      writing_ = true;
      auto reason = *closeRequested_;
      closeRequested_.reset();
      ws_.async_close(reason, [self = shared_from_this()](beast::error_code) { self->writing_ = false; });
    }
  }

  websocket::stream<beast::tcp_stream> ws_;
  Server::Impl& server_;
  std::uint64_t id_;
  std::shared_ptr<SocketHandler> handler_;
  beast::flat_buffer buffer_;
  std::deque<std::string> outbox_;
  std::optional<websocket::close_reason> closeRequested_;
  bool writing_ = false;
  bool done_ = false;
};

// One HTTP connection, serving its requests one after another: the next is read only when the last
// reply is written, so replies keep the order of the requests. Pending callbacks own the session,
// and it goes away when none is left.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(tcp::socket socket, Server::Impl& server)
      : stream_(std::move(socket)), server_(server), timer_(stream_.get_executor()) {}

  // The head first: a body whose length cannot be told from it is refused before a byte of it is
  // read, since whatever follows would otherwise be taken for the next request.
  void readRequest() {
    // A parser serves a single message, so each request gets a new one. The buffer is kept
    // instead: it may already hold the start of the next request.
    parser_.emplace();
    parser_->body_limit(kBodyLimit);
    stream_.expires_after(kIdleTimeout);
    http::async_read_header(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return self->refuse(ec);
      if (auto answer = framingRefusal(self->parser_->get())) return self->sendRefusal(std::move(*answer));
      // With no body to come the head is the whole request, and no second read is started.
      if (self->parser_->is_done()) return self->onRequest(self->parser_->release());
      http::async_read(self->stream_, self->buffer_, *self->parser_,
                       [self](beast::error_code ec2, std::size_t) {
                         if (ec2) return self->refuse(ec2);
                         self->onRequest(self->parser_->release());
                       });
    });
  }

 private:
  using Refusal = std::pair<http::status, std::string>;

  // How a request's body is delimited, judged from its head: a Transfer-Encoding other than a lone
  // "chunked" (chunked not last or given twice: 400; a coding the server does not take: 501), one
  // beside a Content-Length, or a body-carrying method with neither, leaves no trustworthy end.
  static std::optional<Refusal> framingRefusal(const http::request_header<>& head) {
    // Gathers the codings over repeated Transfer-Encoding fields, in order, since HTTP takes those
    // as one list.
    std::vector<std::string> codings;
    bool anyEncodingField = false;
    for (const auto& field : head) {
      if (field.name() != http::field::transfer_encoding) continue;
      anyEncodingField = true;
      for (const auto& token : http::token_list{field.value()}) codings.emplace_back(token);
    }
    const bool hasLength = head.count(http::field::content_length) > 0;
    if (anyEncodingField) {
      const auto bad = [](std::string why) { return Refusal(http::status::bad_request, "bad request: " + why); };
      if (codings.empty()) return bad("an empty Transfer-Encoding");
      // Without chunked last nothing tells where the body ends (the HTTP rule: 400 and close).
      if (!beast::iequals(codings.back(), "chunked")) return bad("chunked is not the last transfer coding");
      // Either branch returns, so the first coding decides as soon as there are two: "chunked,
      // chunked" is refused with 400 and "gzip, chunked" with 501. A lone "chunked" skips the
      // loop.
      for (std::size_t i = 0; i + 1 < codings.size(); ++i) {
        if (beast::iequals(codings[i], "chunked")) return bad("chunked given more than once");
        return Refusal(http::status::not_implemented, "transfer coding not implemented: " + codings[i]);
      }
      if (hasLength) return bad("both Transfer-Encoding and Content-Length");
      return std::nullopt;
    }
    const auto method = head.method();
    // An empty POST must say so too, with a Content-Length of 0. Other methods with neither field
    // count as having no body.
    if (!hasLength && (method == http::verb::post || method == http::verb::put || method == http::verb::patch)) {
      return Refusal(http::status::bad_request, "bad request: a " + std::string(head.method_string()) +
                                                    " body needs a Content-Length");
    }
    return std::nullopt;
  }

  // A request the parser gave up on is answered with why, as soon as it is known (a body over the
  // limit at its Content-Length), and the connection closed: nothing after it can be read. A
  // connection that just ended (closed between requests or within one, idle too long, reset)
  // gets no answer.
  void refuse(beast::error_code ec) {
    auto answer = refusalOf(ec);
    if (!answer) return closeConnection();
    sendRefusal(std::move(*answer));
  }

  // Such a request never reaches answer(): it is not logged, and no fault applies to it.
  void sendRefusal(Refusal answer) {
    auto message = std::make_shared<http::response<http::string_body>>(answer.first, 11);
    message->set(http::field::server, "demo-market");
    message->set(http::field::content_type, "text/plain; charset=utf-8");
    message->keep_alive(false);
    message->body() = answer.second + "\n";
    // Works out the Content-Length from the body, so it comes after the body is set.
    message->prepare_payload();
    // The callback holds the message because the write reads from it until it ends.
    http::async_write(stream_, *message,
                      [self = shared_from_this(), message](beast::error_code wrote, std::size_t) {
                        if (wrote) return self->closeConnection();
                        self->closeAfterDraining();
                      });
  }

  static std::optional<Refusal> refusalOf(const beast::error_code& ec) {
    using E = http::error;
    if (ec == E::body_limit) {
      return std::pair(http::status::payload_too_large,
                       "request body over " + std::to_string(kBodyLimit >> 20) + " MB");
    }
    if (ec == E::header_limit) {
      return std::pair(http::status::request_header_fields_too_large, std::string("request head too large"));
    }
    // The parser's complaints about malformed text. An error outside this list, such as the end of
    // the stream or a timeout, gives no refusal, and refuse() then just closes.
    for (const E bad : {E::bad_line_ending, E::bad_method, E::bad_target, E::bad_version, E::bad_field, E::bad_value,
                        E::bad_content_length, E::bad_transfer_encoding, E::bad_chunk, E::bad_chunk_extension,
                        E::bad_obs_fold}) {
      if (ec == bad) return std::pair(http::status::bad_request, "bad request: " + ec.message());
    }
    return std::nullopt;
  }

  // Stops sending and reads on until the client closes: closing with what it sent still unread
  // would reset the connection, and a reset can throw the answer away before the client reads it.
  // A client that goes on sending is cut off after a while.
  void closeAfterDraining() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    // Set once and not renewed by drainMore(), so a client that keeps sending gets ten seconds in
    // all, not ten after each read.
    stream_.expires_after(kDrainTimeout);
    drain_.resize(64 * 1024);
    drainMore();
  }

  // Reads into the same buffer over and over, discarding the content. The client's close and the
  // deadline both arrive as an error, which ends the loop.
  void drainMore() {
    stream_.async_read_some(net::buffer(drain_), [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return self->closeConnection();
      self->drainMore();
    });
  }

  void onRequest(http::request<http::string_body> message) {
    Request request;
    request.method = std::string(message.method_string());
    request.target = std::string(message.target());
    for (const auto& field : message) {
      std::string name(field.name_string());
      // Names are stored in lower case because Request::header looks them up that way. The cast to
      // unsigned char is needed: tolower is undefined for negative values.
      std::transform(name.begin(), name.end(), name.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      // A field given more than once keeps its last value.
      request.headers[name] = std::string(field.value());
    }
    request.body = message.body();
    // Must come before the path is used: only the method, target, headers and body have been
    // filled in so far.
    decodeRequest(request);

    // Upgrades are taken on the channel path alone and leave here, before answer(), so they are
    // neither logged nor subject to faults. An upgrade asked for elsewhere is answered as an
    // ordinary request.
    if (websocket::is_upgrade(message) && request.path == kSocketPath) {
      std::uint64_t id = server_.nextSocketId++;
      // The request's deadline must not follow the connection into the channel, which sets
      // timeouts of its own.
      stream_.expires_never();
      std::make_shared<WsSession>(stream_.release_socket(), server_, id)->start(std::move(message));
      return;
    }

    keepAlive_ = message.keep_alive();
    auto [response, fault] = server_.answer(request);
    // A delay counts for every kind of fault, not just the slow one. The handler has already run
    // by now, so only the reply is late, and waiting on a timer leaves the thread free for other
    // connections.
    if (fault && fault->delay > 0) {
      timer_.expires_after(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::duration<double>(fault->delay)));
      timer_.async_wait([self = shared_from_this(), response = std::move(response),
                         fault = *fault](beast::error_code ec) mutable {
        if (ec) return;
        self->reply(std::move(response), fault);
      });
      return;
    }
    reply(std::move(response), fault);
  }

  void reply(Response response, const std::optional<Fault>& fault) {
    // Checked first: a dropped reply sends no byte, whatever the handler answered.
    if (fault && fault->kind == Fault::Kind::Drop) return closeConnection();
    // A fault that replaces or reshapes the reply does so to a streamed one too (which then goes
    // out whole); cutting short a streamed reply stops it after some of its chunks.
    if (fault) response = applyFault(*fault, std::move(response));
    if (!response.pieces.empty()) {
      return sendStreamed(std::move(response), fault && fault->kind == Fault::Kind::CutShort);
    }
    if (fault && fault->kind == Fault::Kind::CutShort) return sendCutShort(response);

    auto message = std::make_shared<http::response<http::string_body>>();
    message->result(static_cast<unsigned>(response.status));
    message->version(11);
    message->set(http::field::server, "demo-market");
    message->set(http::field::content_type, response.contentType);
    // Repeats what the request asked for, and the callback below follows it: either the connection
    // closes or the next request is read.
    message->keep_alive(keepAlive_);
    message->body() = std::move(response.body);
    message->prepare_payload();
    http::async_write(stream_, *message, [self = shared_from_this(), message](beast::error_code ec, std::size_t) {
      if (ec || !self->keepAlive_) return self->closeConnection();
      self->readRequest();
    });
  }

  // Promises more than it sends, then hangs up.
  void sendCutShort(const Response& response) {
    // A body of 200 bytes is announced as 300 and sent as 100. The extra 100 leave even an empty
    // body short of its promise.
    std::string sent = response.body.substr(0, response.body.size() / 2);
    auto raw = std::make_shared<std::string>(
        "HTTP/1.1 " + std::to_string(response.status) + " OK\r\nContent-Type: " + response.contentType +
        "\r\nContent-Length: " + std::to_string(response.body.size() + 100) + "\r\n\r\n" + sent);
    net::async_write(stream_.socket(), net::buffer(*raw), [self = shared_from_this(), raw](beast::error_code, std::size_t) {
      self->closeConnection();
    });
  }

  // The head, then one chunk per piece after its pause; `cut`: half the pieces, then a hang-up.
  void sendStreamed(Response response, bool cut) {
    // Shared by the callbacks, which take the pieces off the front one by one.
    auto pieces = std::make_shared<std::deque<Response::Piece>>(response.pieces.begin(), response.pieces.end());
    // Of 10 pieces, 5 are kept when cutShortAfter is 0 and 3 when it is 3. The min keeps a larger
    // number, say 50, from making resize add empty pieces.
    if (cut) pieces->resize(std::min(pieces->size(), response.cutShortAfter ? response.cutShortAfter : pieces->size() / 2));
    // Announces the close because a streamed reply always ends its connection, even when the
    // client asked to keep it.
    auto head = std::make_shared<std::string>("HTTP/1.1 " + std::to_string(response.status) +
                                              " OK\r\nServer: demo-market\r\nContent-Type: " + response.contentType +
                                              "\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
    // Written to the plain socket, past the stream's deadline, so long pauses between the pieces
    // do not end the reply.
    net::async_write(stream_.socket(), net::buffer(*head),
                     [self = shared_from_this(), head, pieces, cut](beast::error_code ec, std::size_t) {
                       if (ec) return self->closeConnection();
                       self->sendNextPiece(pieces, cut);
                     });
  }

  void sendNextPiece(std::shared_ptr<std::deque<Response::Piece>> pieces, bool cut) {
    if (pieces->empty()) {
      // Hanging up without the closing chunk is what shows the client that the reply is
      // incomplete.
      if (cut) return closeConnection();
      auto end = std::make_shared<std::string>("0\r\n\r\n");
      net::async_write(stream_.socket(), net::buffer(*end),
                       [self = shared_from_this(), end](beast::error_code, std::size_t) { self->closeConnection(); });
      return;
    }
    // The pause comes before its piece, so the first piece can be held back as well, after the
    // head has gone out.
    timer_.expires_after(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(pieces->front().pause)));
    timer_.async_wait([self = shared_from_this(), pieces, cut](beast::error_code ec) {
      if (ec) return self->closeConnection();
      Response::Piece piece = std::move(pieces->front());
      pieces->pop_front();
      // A piece without text is only a pause. Sent as a chunk it would have size 0, which ends a
      // chunked body.
      if (piece.text.empty()) return self->sendNextPiece(pieces, cut);
      std::ostringstream size;
      // Chunk sizes are hexadecimal byte counts: 26 bytes are announced as "1a".
      size << std::hex << piece.text.size();
      auto chunk = std::make_shared<std::string>(size.str() + "\r\n" + piece.text + "\r\n");
      net::async_write(self->stream_.socket(), net::buffer(*chunk),
                       [self, chunk, pieces, cut](beast::error_code wrote, std::size_t) {
                         if (wrote) return self->closeConnection();
                         self->sendNextPiece(pieces, cut);
                       });
    });
  }

  // Errors are ignored because the client may already be gone. Operations still pending on the
  // stream end with an error, which lets the session go.
  void closeConnection() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream_.close();
  }

  beast::tcp_stream stream_;
  Server::Impl& server_;
  // For the delay of a fault and the pauses of a streamed reply; the stream's own deadline is kept
  // apart from it.
  net::steady_timer timer_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  bool keepAlive_ = true;
  std::vector<char> drain_;  // what a refused request still sends, read and thrown away
};

}  // namespace

// Arms itself again after each connection, and after a failed accept too, so one bad connection
// does not close the port. Only a cancelled wait ends the loop.
void Server::Impl::accept(tcp::acceptor& on) {
  on.async_accept([this, &on](beast::error_code ec, tcp::socket socket) {
    if (ec == net::error::operation_aborted) return;
    if (!ec) {
      // Replies and channel frames are small writes; without this each waits for the client's
      // delayed acknowledgement (tens of milliseconds on loopback).
      beast::error_code ignored;
      socket.set_option(tcp::no_delay(true), ignored);
      std::make_shared<HttpSession>(std::move(socket), *this)->readRequest();
    }
    accept(on);
  });
}

// ---------------------------------------------------------------------------------------------

void Server::setFailureProbe(FailureProbe probe) { gFailureProbe.store(probe, std::memory_order_release); }

void Server::setSendProbe(SendProbe probe) { gChannelSendProbe.store(probe, std::memory_order_release); }

// A query field hides a form field of the same name. An absent field and an empty one both give an
// empty text; whoever must tell them apart looks in the maps, as NumberField::takes does.
std::string Request::field(const std::string& name) const {
  if (auto it = queryFields.find(name); it != queryFields.end()) return it->second;
  if (auto it = formFields.find(name); it != formFields.end()) return it->second;
  return {};
}

// Finds the header in whatever case it is asked for, since onRequest stores the names in lower
// case. An absent header gives an empty text.
std::string Request::header(const std::string& name) const {
  std::string key = name;
  std::transform(key.begin(), key.end(), key.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  auto it = headers.find(key);
  return it == headers.end() ? std::string() : it->second;
}

// The base of the other two builders, which start from it and then change the form.
NumberField NumberField::whole(std::string name, long long low, long long high, std::string sample) {
  NumberField field;
  field.name = std::move(name);
  field.low = low;
  field.high = high;
  field.sample = std::move(sample);
  return field;
}

// Only `high` counts for this form: takes() does not read `low`, which stays 0.
NumberField NumberField::hundredths(std::string name, long long mostHundredths, std::string sample) {
  NumberField field = whole(std::move(name), 0, mostHundredths, std::move(sample));
  field.form = Form::Hundredths;
  return field;
}

// Keeps its limits in the decimal pair. The whole-number limits stay 0 and are not read for this
// form.
NumberField NumberField::decimal(std::string name, double low, double high, std::string sample) {
  NumberField field = whole(std::move(name), 0, 0, std::move(sample));
  field.form = Form::Decimal;
  field.lowDecimal = low;
  field.highDecimal = high;
  return field;
}

// Gives a changed copy and leaves the field it is called on alone, so it can be chained onto a
// builder.
NumberField NumberField::orEmptyText() const {
  NumberField field = *this;
  field.orEmpty = true;
  return field;
}

// Whether the request's value for this number may reach the handler. An absent value passes,
// because missing fields are the handler's business; only a value that is there and does not fit
// is refused.
bool NumberField::takes(const Request& request) const {
  std::string text;
  // A name like "req.page" means the member "page" of the JSON object in the field "req"; the 4
  // below is the length of "req.".
  if (name.starts_with("req.")) {
    auto req = jsonObject(request.field("req"));
    if (!req) return true;  // no "req" object: the handler refuses it as it does
    auto member = req->find(name.substr(4));
    if (member == req->end()) return true;
    // A member that is not a string can fit a whole-number field only; for the other two forms the
    // number has to come as text.
    if (!member->is_string()) return form == Form::Whole && wholeIn(*member, low, high).has_value();
    text = member->get<std::string>();
  } else {
    // Asks the maps rather than field(), which gives an empty text for an absent field as well:
    // absent passes here, while empty depends on `orEmpty`.
    if (!request.queryFields.count(name) && !request.formFields.count(name)) return true;
    text = request.field(name);
  }
  if (text.empty()) return orEmpty;
  switch (form) {
    case Form::Whole:
      return wholeIn(text, low, high).has_value();
    case Form::Hundredths:
      return hundredthsIn(text, high).has_value();
    case Form::Decimal:
      return decimalIn(text, lowDecimal, highDecimal).has_value();
  }
  return false;
}

Response Response::json(const nlohmann::json& value, int status) {
  Response response;
  response.status = status;
  // Bytes that are not valid UTF-8 become replacement characters. By default dump() throws on
  // them, and one bad text would cost the whole reply.
  response.body = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return response;
}

Response Response::text(std::string body, int status) {
  Response response;
  response.status = status;
  response.body = std::move(body);
  response.contentType = "text/plain; charset=utf-8";
  return response;
}

// The key may be a dotted path such as "data.list", which applyFault follows with locate().
Fault Fault::missing(std::string key) {
  Fault fault{Kind::MissingKey};
  fault.key = std::move(key);
  return fault;
}

// Leaves the replacement unset, so applyFault picks a value of another type through otherType().
Fault Fault::mistyped(std::string key) {
  Fault fault{Kind::MistypedKey};
  fault.key = std::move(key);
  return fault;
}

// The wait itself is made in HttpSession::onRequest; applyFault passes such a reply through
// unchanged.
Fault Fault::slow(double seconds) {
  Fault fault{Kind::Slow};
  fault.delay = seconds;
  return fault;
}

namespace {

// The object holding the last key of a dotted path, and that key; null when the path is absent.
std::pair<nlohmann::json*, std::string> locate(nlohmann::json& root, const std::string& path) {
  // For "data.list" the first turn finds "data" in the root and moves into it, with `start` at 5;
  // the second finds "list" there and returns that object with "list". The pointer leads into the
  // caller's document, so changes through it land there.
  nlohmann::json* node = &root;
  std::size_t start = 0;
  for (;;) {
    auto dot = path.find('.', start);
    std::string key = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    // Checked before the step down, since operator[] would create a missing key. Only objects can
    // be walked: a path that leads through an array counts as absent.
    if (!node->is_object() || !node->contains(key)) return {nullptr, {}};
    if (dot == std::string::npos) return {node, key};
    node = &(*node)[key];
    start = dot + 1;
  }
}

// An array becomes an empty object, and anything else is wrapped in an array: "3" turns into
// ["3"]. The type therefore always differs from the original one.
nlohmann::json otherType(const nlohmann::json& value) {
  if (value.is_array()) return nlohmann::json::object();
  return nlohmann::json::array({value});
}

}  // namespace

// Reshapes the reply's content only. Delays, dropped connections and cut replies concern the
// connection, so HttpSession carries those out and they pass through here unchanged.
Response applyFault(const Fault& fault, Response response) {
  using Kind = Fault::Kind;
  switch (fault.kind) {
    case Kind::Http500:
      return Response::text("Internal Server Error", 500);
    case Kind::NotJson: {
      Response page = Response::text("<html><body><h1>Service Unavailable</h1></body></html>");
      page.contentType = "text/html; charset=utf-8";
      return page;
    }
    case Kind::SessionExpired:
      return Response::json({{"result", "2"}, {"message", fault.message}});
    case Kind::JsonArray:
    case Kind::MissingKey:
    case Kind::MistypedKey: {
      // A streamed reply has its text in the pieces, which are joined because a single piece need
      // not be valid JSON.
      std::string whole = response.body;
      if (!response.pieces.empty()) {
        whole.clear();
        for (const auto& piece : response.pieces) whole += piece.text;
      }
      auto value = nlohmann::json::parse(whole, nullptr, false);
      // A reply that is not JSON goes out as it was, still streamed if it was streamed: its pieces
      // are cleared only after this check.
      if (value.is_discarded()) return response;
      // Without its pieces the reply is sent whole from the body set below; left in place, they
      // would make reply() stream the old text.
      response.pieces.clear();
      if (fault.kind == Kind::JsonArray) {
        value = nlohmann::json::array({value});
      } else if (auto [holder, key] = locate(value, fault.key); holder) {
        // Reached only when the key was found. A path that is absent leaves the value as it is.
        if (fault.kind == Kind::MissingKey) {
          holder->erase(key);
        } else {
          (*holder)[key] = fault.replacement ? *fault.replacement : otherType((*holder)[key]);
        }
      }
      response.body = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      return response;
    }
    case Kind::Slow:
    case Kind::Drop:
    case Kind::CutShort:
      return response;
  }
  return response;
}

// ---------------------------------------------------------------------------------------------

namespace {

struct FaultName {
  Fault::Kind kind;
  const char* name;
};
// The control route's names for the kinds, read both ways: from name to kind when a fault is set,
// from kind to name when the faults are listed. A new kind needs a row here, or it can neither be
// set by name nor shown with one.
constexpr FaultName kFaultNames[] = {
    {Fault::Kind::Http500, "500"},          {Fault::Kind::NotJson, "notjson"},
    {Fault::Kind::JsonArray, "array"},      {Fault::Kind::MissingKey, "missing"},
    {Fault::Kind::MistypedKey, "mistyped"}, {Fault::Kind::Slow, "slow"},
    {Fault::Kind::Drop, "drop"},            {Fault::Kind::CutShort, "cutshort"},
    {Fault::Kind::SessionExpired, "session"},
};

// Joins the names in table order, "500|notjson|array|" and so on, for the refusal of an unknown
// kind.
std::string kindNames() {
  std::string names;
  for (const auto& n : kFaultNames) names += (names.empty() ? "" : "|") + std::string(n.name);
  return names;
}

// Optional members appear only where they are set. The caller holds the mutex, as the map passed
// in is the live one.
nlohmann::json faultList(const std::map<std::string, Fault>& faults) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& [path, fault] : faults) {
    nlohmann::json entry = {{"path", path}};
    for (const auto& n : kFaultNames) {
      if (n.kind == fault.kind) entry["kind"] = n.name;
    }
    if (!fault.key.empty()) entry["key"] = fault.key;
    if (fault.replacement) entry["replacement"] = *fault.replacement;
    if (fault.delay > 0) entry["delay"] = fault.delay;
    if (fault.kind == Fault::Kind::SessionExpired) entry["message"] = fault.message;
    list.push_back(std::move(entry));
  }
  return {{"faults", list}};
}

}  // namespace

// GET lists the faults; POST action=set (path, kind, key, replacement, delay, message), clear
// (path) or clearall changes them and answers the new list.
Response Server::controlFaults(Server& server, const Request& request) {
  auto bad = [](const std::string& why) { return Response::text(why + "\n", 400); };
  if (request.method == "POST") {
    // A POST without an action sets a fault.
    const std::string action = request.field("action").empty() ? "set" : request.field("action");
    const std::string path = request.field("path");
    // Comes before the check of the path because it needs none.
    if (action == "clearall") {
      server.clearFaults();
    } else if (action != "set" && action != "clear") {
      return bad("action is set, clear or clearall");
    } else if (path.empty() || path.front() != '/') {
      return bad("path is the endpoint's path, e.g. /AuctionBid/Login.ashx or /images/*");
    } else if (action == "clear") {
      server.clearFault(path);
    } else {
      const std::string kindName = request.field("kind");
      const auto* named = std::find_if(std::begin(kFaultNames), std::end(kFaultNames),
                                       [&](const FaultName& n) { return kindName == n.name; });
      if (named == std::end(kFaultNames)) return bad("kind is one of " + kindNames());
      Fault fault{named->kind};
      fault.key = request.field("key");
      // Refused here because with an empty key the fault would be accepted and then, as a rule,
      // find nothing to change.
      if ((fault.kind == Fault::Kind::MissingKey || fault.kind == Fault::Kind::MistypedKey) && fault.key.empty()) {
        return bad("kind " + kindName + " needs a key (a top-level key or a dotted path)");
      }
      if (const auto text = request.field("replacement"); !text.empty()) {
        // Must be JSON, so a text needs its quotes: "abc" with them is a string, without them it
        // is refused. The text null is valid and replaces the value with null.
        auto value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
        if (value.is_discarded()) return bad("replacement is JSON text");
        fault.replacement = std::move(value);
      }
      if (const auto text = request.field("delay"); !text.empty()) {
        char* end = nullptr;
        fault.delay = std::strtod(text.c_str(), &end);
        // The whole text has to be a number, so "2s" is refused at the 's'. Writing the range as a
        // negated condition refuses "nan" as well, since every comparison with it is false.
        if (*end != '\0' || !(fault.delay >= 0 && fault.delay <= 600)) return bad("delay is seconds from 0 to 600");
      }
      // A slow fault without a delay, or with 0, would change nothing, so it gets 5 seconds.
      if (fault.kind == Fault::Kind::Slow && fault.delay <= 0) fault.delay = 5;
      if (const auto text = request.field("message"); !text.empty()) fault.message = text;
      // Takes the place of any fault the path already had; a path has one at a time.
      server.setFault(path, std::move(fault));
    }
  } else if (request.method != "GET") {
    return bad("GET lists the faults, POST changes them");
  }
  // Taken only now, since setFault, clearFault and clearFaults above lock the same mutex
  // themselves.
  std::lock_guard lock(server.impl_->mutex);
  return Response::json(faultList(server.impl_->faults));
}

Server::Server() : Server(Options{}) {}

// Binds the ports, registers the built-in routes and starts the thread, in that order. If a port
// cannot be bound it stops before the thread starts and leaves the reason in listenError.
Server::Server(Options options) : impl_(std::make_shared<Impl>()) {
  beast::error_code ec;
  // Bound at once (the port is known from here on), listened on when it serves: until then a
  // client is refused, as by a marketplace not yet started.
  auto listen = [&ec](tcp::acceptor& acceptor, unsigned short port) {
    // The loopback address only: the server cannot be reached from another machine.
    tcp::endpoint endpoint(net::ip::make_address_v4("127.0.0.1"), port);
    acceptor.open(endpoint.protocol(), ec);
    if (!ec) acceptor.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
  };
  listen(impl_->acceptor, options.port);
  for (unsigned short port : options.alsoPorts) {
    // The first failure ends it, the main port's included, so `ec` still holds that error
    // afterwards.
    if (ec) break;
    impl_->alsoAcceptors.push_back(std::make_unique<tcp::acceptor>(impl_->io));
    listen(*impl_->alsoAcceptors.back(), port);
    if (ec) impl_->listenError = "port " + std::to_string(port) + ": ";
  }
  if (ec) {
    impl_->listenError += ec.message();
    return;
  }
  // Read back from the socket, because with port 0 the system picks one. It must be set before
  // socketUrl() is called for the route below.
  impl_->port = impl_->acceptor.local_endpoint().port();
  // The channel address lookup answers with the whole channel URL as plain text.
  route("POST", "/GetSocketPort.ashx", [url = socketUrl()](const Request&) { return Response::text(url); });
  route("*", kFaultControlPath, [this](const Request& request) { return controlFaults(*this, request); });
  // The thread runs from the start (the live sales' channel and timers use it); connections are
  // taken once the server serves.
  impl_->work.emplace(net::make_work_guard(impl_->io));
  // The plain pointer is enough, as the destructor joins the thread before it releases Impl.
  impl_->thread = std::thread([impl = impl_.get()] { impl->io.run(); });
  if (options.serveAtOnce) serve();
}

// Returns once the ports listen or one has failed, so a client may connect right after it. It
// waits for the server thread and so must be called from another one.
void Server::serve() {
  // There is no thread when binding failed, and a task posted then would never run.
  if (!impl_->thread.joinable()) return;
  std::promise<std::string> done;
  net::post(impl_->io, [impl = impl_.get(), &done] {
    std::string error;
    if (!impl->serving) {
      impl->serving = true;
      beast::error_code ec;
      // Stops at the first port that cannot listen; those before it already take connections.
      for (tcp::acceptor* acceptor : impl->acceptors()) {
        acceptor->listen(net::socket_base::max_listen_connections, ec);
        if (ec) {
          error = ec.message();
          break;
        }
        impl->accept(*acceptor);
      }
    }
    done.set_value(error);
  });
  if (const std::string error = done.get_future().get(); !error.empty()) impl_->listenError = error;
}

// Stopping leaves the pending work undone, and after the join nothing runs that could still touch
// Impl or a handler's data.
Server::~Server() {
  impl_->io.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

// Also true between a successful bind and serve(): it tells that nothing has failed, not that
// connections are taken already.
bool Server::isListening() const { return impl_->listenError.empty(); }
const std::string& Server::listenError() const { return impl_->listenError; }
unsigned short Server::port() const { return impl_->port; }
std::string Server::baseUrl() const { return "http://127.0.0.1:" + std::to_string(impl_->port); }
std::string Server::socketUrl() const {
  return "ws://127.0.0.1:" + std::to_string(impl_->port) + kSocketPath;
}

void Server::route(const std::string& method, const std::string& path, Handler handler) {
  // The empty shape also clears that of an earlier route under the same key.
  route(method, path, std::move(handler), RouteShape{});
}

// Registering a key again replaces its handler and shape under one lock, so no request meets the
// new handler with the old shape.
void Server::route(const std::string& method, const std::string& path, Handler handler, RouteShape shape) {
  std::lock_guard lock(impl_->mutex);
  impl_->routes[{method, path}] = std::move(handler);
  impl_->shapes[{method, path}] = std::move(shape);
}

// Looks up the exact key only: neither "*" as a method nor a prefix route stands in for it.
RouteShape Server::shapeOf(const std::string& method, const std::string& path) const {
  std::lock_guard lock(impl_->mutex);
  auto found = impl_->shapes.find({method, path});
  return found == impl_->shapes.end() ? RouteShape{} : found->second;
}

// Answers a request as if it had come over a connection: logged, routed and with its fault
// applied. Delays are not waited for, and a cut reply comes back whole.
Response Server::answerHere(Request request) {
  decodeRequest(request);
  auto answered = [impl = impl_.get(), &request] {
    auto [response, fault] = impl->answer(request);
    // No connection exists to be dropped, so status 0 stands for having no answer.
    if (fault && fault->kind == Fault::Kind::Drop) return Response::text("", 0);
    return fault ? applyFault(*fault, std::move(response)) : std::move(response);
  };
  // On the server thread itself it answers directly, since waiting there for a posted task would
  // never end. Without a thread nothing else is serving, and the caller's thread does.
  if (!impl_->thread.joinable() || std::this_thread::get_id() == impl_->thread.get_id()) return answered();
  std::promise<Response> done;
  net::post(impl_->io, [&done, &answered] { done.set_value(answered()); });
  return done.get_future().get();
}

// The alias gets copies: registering the original path again later leaves the alias as it was.
// False when that exact method and path have no route.
bool Server::alsoServe(const std::string& method, const std::string& path, const std::string& alias) {
  std::lock_guard lock(impl_->mutex);
  auto found = impl_->routes.find({method, path});
  if (found == impl_->routes.end()) return false;
  impl_->routes[{method, alias}] = found->second;
  if (auto shape = impl_->shapes.find({method, path}); shape != impl_->shapes.end()) {
    impl_->shapes[{method, alias}] = shape->second;
  }
  return true;
}

std::vector<std::pair<std::string, std::string>> Server::routes() const {
  std::lock_guard lock(impl_->mutex);
  std::vector<std::pair<std::string, std::string>> all;
  for (const auto& [route, handler] : impl_->routes) all.push_back(route);
  // By path, then by method; the map itself orders by method first.
  std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return std::tie(a.second, a.first) < std::tie(b.second, b.first); });
  return all;
}

void Server::setFault(const std::string& path, Fault fault) {
  std::lock_guard lock(impl_->mutex);
  impl_->faults[path] = std::move(fault);
}

void Server::clearFault(const std::string& path) {
  std::lock_guard lock(impl_->mutex);
  impl_->faults.erase(path);
}

void Server::clearFaults() {
  std::lock_guard lock(impl_->mutex);
  impl_->faults.clear();
}

// Counts for channels opened from now on. Null brings the echoing handler back at the next one.
void Server::setSocketHandler(std::shared_ptr<SocketHandler> handler) {
  std::lock_guard lock(impl_->mutex);
  impl_->socketHandler = std::move(handler);
}

// Gives the number of channels told to drop. They leave the map only when their reads fail, so
// socketCount() may still include them right afterwards.
std::size_t Server::dropSockets() {
  if (!impl_->thread.joinable()) return 0;
  auto dropAll = [impl = impl_.get()] {
    std::size_t count = 0;
    for (auto& [id, weak] : impl->sockets) {
      if (auto session = weak.lock()) {
        // Only posts its work, so no session leaves the map while this loop walks it.
        session->drop();
        ++count;
      }
    }
    return count;
  };
  if (std::this_thread::get_id() == impl_->thread.get_id()) return dropAll();
  std::promise<std::size_t> done;
  auto result = done.get_future();
  net::post(impl_->io, [&done, &dropAll] { done.set_value(dropAll()); });
  if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return 0;
  return result.get();
}

// A part of the same name is replaced where it stands, so the order of the parts stays that of
// their first registration.
void Server::keepState(StatePart part) {
  std::lock_guard lock(impl_->mutex);
  auto& parts = impl_->stateParts;
  auto same = std::find_if(parts.begin(), parts.end(), [&](const StatePart& p) { return p.name == part.name; });
  if (same != parts.end()) {
    *same = std::move(part);
  } else {
    parts.push_back(std::move(part));
  }
}

// A copy, so the caller can run the parts' functions without holding the mutex.
std::vector<StatePart> Server::stateParts() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->stateParts;
}

// Swaps the writer on the server thread, where it is also called, so it never changes in the
// middle of a request. A null writer turns saving off; a period of 0 or less writes after requests
// only. Without a server thread the call does nothing.
void Server::setStateWriter(std::function<std::string()> writer, double periodSeconds) {
  if (!impl_->thread.joinable()) return;
  std::promise<void> done;
  net::post(impl_->io, [impl = impl_.get(), &done, writer = std::move(writer), periodSeconds]() mutable {
    // The old timer goes first, or its period would run on beside the new one.
    if (impl->stateTimer) impl->stateTimer->cancel();
    impl->stateTimer.reset();
    impl->stateWriter = std::move(writer);
    if (impl->stateWriter && periodSeconds > 0) {
      impl->stateTimer = std::make_unique<net::steady_timer>(impl->io);
      impl->writeStateLater(periodSeconds);
    }
    done.set_value();
  });
  // Once this returns the old writer is no longer in use, and what it refers to may be released.
  // Like serve(), it must not be called on the server thread.
  done.get_future().wait();
}

std::size_t Server::socketCount() const { return impl_->socketCount; }

// A smaller count drops the oldest requests at once; 0 empties the log and stops it.
void Server::keepRequests(std::size_t count) {
  std::lock_guard lock(impl_->mutex);
  impl_->logLimit = count;
  while (impl_->log.size() > count) impl_->log.pop_front();
}

std::vector<Request> Server::requests() const {
  std::lock_guard lock(impl_->mutex);
  return {impl_->log.begin(), impl_->log.end()};
}

std::optional<Request> Server::lastRequest(const std::string& path) const {
  std::lock_guard lock(impl_->mutex);
  // From the newest back. Only requests still in the log can be found, so keepRequests() has to
  // come before the request looked for.
  for (auto it = impl_->log.rbegin(); it != impl_->log.rend(); ++it) {
    if (it->path == path) return *it;
  }
  return std::nullopt;
}

}  // namespace demo
