// The demo marketplace's server: HTTP routes and the auction channel's WebSocket on one loopback
// port, served by one thread.
//
// Endpoints are plain functions registered by method and path:
//
//   server.route("POST", "/AuctionBid/Login.ashx", [](const demo::Request& r) {
//     return demo::Response::json({{"result", "0"}, {"data", ...}});
//   });
//
// Handlers run on the server's thread. Each path can be given a fault (a 500, a body that is not
// JSON, a missing or mistyped key, a slow reply, a dropped connection, a cut-short body, an
// expired session) that the server applies to whatever the handler answers; a fault that stands
// for a refusal (an expired session, a page that is not JSON) answers in the handler's place, so
// the request acts on nothing (Fault::refusesBeforeActing).
//
// A request it cannot read is answered with why and its connection closed: 413 for a body over
// 64 MB (at its Content-Length or chunk size, before the body is read), 431 for a head over the
// parser's limit, 400 for a bad request line, Content-Length or other header.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "demo/Snapshot.h"

namespace demo {

struct Part {
  std::string name;
  std::string fileName;  // empty for a text field
  std::string contentType;
  std::string data;
};

struct Request {
  std::string method;
  std::string target;  // as sent: path and query
  std::string path;    // without the query
  std::string query;
  std::map<std::string, std::string> queryFields;
  std::map<std::string, std::string> formFields;  // url-encoded body, or the text parts of a multipart one
  std::vector<Part> parts;                        // every part of a multipart body
  std::map<std::string, std::string> headers;     // names in lower case
  std::string body;

  // The query field, else the form field, else "".
  std::string field(const std::string& name) const;
  std::string header(const std::string& name) const;  // any case; "" when absent
};

struct Response {
  int status = 200;
  std::string body;
  std::string contentType = "application/json; charset=utf-8";
  // A reply written while it is made: the head at once, then each piece after its pause, in
  // chunks, and the connection closed at the end. When there are pieces, `body` is not sent. The
  // CutShort fault sends the first `cutShortAfter` pieces (half of them when 0) and hangs up
  // without ending the reply.
  struct Piece {
    double pause = 0;  // seconds before the piece
    std::string text;
  };
  std::vector<Piece> pieces;
  std::size_t cutShortAfter = 0;

  static Response json(const nlohmann::json& value, int status = 200);
  static Response text(std::string body, int status = 200);
};

using Handler = std::function<Response(const Request&)>;

// One number a route reads and the range its arithmetic takes: a query or form field ("page"), or
// a member of the JSON object in the field "req" ("req.pageSize"), as a text or a JSON number.
struct NumberField {
  enum class Form { Whole, Hundredths, Decimal };
  std::string name;
  Form form = Form::Whole;
  long long low = 0, high = 0;  // Whole; Hundredths: the most hundredths (an amount of yuan with two decimals)
  double lowDecimal = 0, highDecimal = 0;  // Decimal
  bool orEmpty = false;                    // "" stands for none
  std::string sample;                      // a value the client sends, in range

  static NumberField whole(std::string name, long long low, long long high, std::string sample);
  static NumberField hundredths(std::string name, long long mostHundredths, std::string sample);
  static NumberField decimal(std::string name, double low, double high, std::string sample);
  NumberField orEmptyText() const;

  // Whether the request's value (absent: fine; the handler takes its default) is in range.
  bool takes(const Request& request) const;
};

// How the client signs a route's requests: what a test or a fuzz target that asks as the client
// does puts beside the fields.
struct Signing {
  enum class Kind {
    None,     // nothing
    Session,  // "sessionId", a live session of the dealer
    PhpSn,    // "sn": the PHP digest of the `fields` sent (all fields but "sn" when none are named)
    CrmSn,    // "sn": the CRM digest of the `fields`
    Token,    // "token": the salted MD5 of the `fields`' values, one after the other
    PageToken,  // "t": the page's token (CoreMarket::pageToken) of the live session and the first of `fields`
  };
  Kind kind = Kind::None;
  std::vector<std::string> fields;
};

// What the server knows of a route besides its handler: the numbers it reads, each read here
// before the handler runs (a number out of its range gets `refusal`, the handler is not run), how
// its requests are signed, and whether it only reads (a read stores nothing).
struct RouteShape {
  std::vector<NumberField> numbers;
  Signing signing;
  bool readsOnly = false;
  // The route's own answer to a request whose number it cannot take, as its handler answers one
  // (a request without a live session first gets what the handler gives it); default: a 400
  // saying which field.
  std::function<Response(const Request&)> refusal;
};

struct Fault {
  enum class Kind {
    Http500,         // status 500, plain text
    NotJson,         // status 200 with an HTML page
    JsonArray,       // the handler's JSON wrapped in an array
    MissingKey,      // `key` removed from the handler's JSON
    MistypedKey,     // `key` given another type (or `replacement`)
    Slow,            // the normal reply, `delay` seconds late
    Drop,            // the connection is closed without an answer
    CutShort,        // Content-Length promises more than is sent, then the connection closes
    SessionExpired,  // {"result":"2","message":`message`}
  };
  Kind kind = Kind::Http500;
  // For MissingKey/MistypedKey: a key of the top-level object, or a dotted path ("data.userId").
  std::string key;
  // For MistypedKey: the value to put there; by default a value of another type (a text or
  // number goes into an array, an array becomes an object).
  std::optional<nlohmann::json> replacement;
  double delay = 0;  // seconds before the reply; any kind
  std::string message = "session expired";

  // Whether the fault stands for a refusal given before the endpoint acts (an expired session, a
  // gateway's page in place of the service): the request's handler is not run at all. The others
  // stand for a reply lost or spoilt after the endpoint acted (a 500, a drop, a cut-short or slow
  // reply, a misshapen body), as a real server's may be: the handler runs, its change stands.
  bool refusesBeforeActing() const { return kind == Kind::SessionExpired || kind == Kind::NotJson; }

  static Fault of(Kind kind) { return Fault{kind}; }
  static Fault missing(std::string key);
  static Fault mistyped(std::string key);
  static Fault slow(double seconds);
};

// Applies a fault's change to a JSON body (the part of the faults that needs no connection).
// Bodies that are not JSON pass unchanged through the key faults; a streamed reply whose pieces
// make JSON together is reshaped and goes out whole.
Response applyFault(const Fault& fault, Response response);

class SocketSession {
 public:
  virtual ~SocketSession() = default;
  virtual std::uint64_t id() const = 0;
  // Thread-safe: queued on the server's thread, sent in order.
  virtual void send(const std::string& text) = 0;
  // A clean close with a close frame.
  virtual void close(int code = 1000, const std::string& reason = "") = 0;
  // Closes the TCP connection without a close frame.
  virtual void drop() = 0;
};

// What the "/socket" endpoint does with its connections; runs on the server's thread. The
// default echoes every text frame.
class SocketHandler {
 public:
  virtual ~SocketHandler() = default;
  virtual void onOpen(SocketSession&) {}
  virtual void onMessage(SocketSession& session, const std::string& text) = 0;
  virtual void onClose(SocketSession&) {}
};

// One part of the marketplace's state that a run can leave to the next (see MarketStore): how the
// endpoints that keep it write it out and read it back. `save` and `load` may be called from any
// thread; each takes its own part's lock.
struct StatePart {
  std::string name;
  std::function<nlohmann::json()> save;
  std::function<void(const nlohmann::json&)> load;
  // For a part that is costly to write out: a number that changes whenever what `save` writes
  // does (but for the clock); while it stays the same, the part is not written again.
  std::function<std::uint64_t()> version = {};
  // The lists in what `save` writes that grow with time (the cars ever kept, the sessions): each
  // record of such a list is kept on its own, so that a save writes only the records that
  // changed. `list` is the list's JSON pointer within the part. A list that is an array keys its
  // records by the text at the JSON pointer `key` within each (and keeps their order when
  // `ordered`); a list that is an object keys them by their names.
  struct Rows {
    std::string list;
    std::string key = "";
    bool ordered = true;
  };
  std::vector<Rows> rows = {};
  // For a part whose rows are costly to write out: writes what `save` writes, but a record of a
  // rows list that the store still holds (`unchanged` answers true for its list, key and digest)
  // may stand as snapshot::heldRecord(key). The store uses it in place of `save` when set.
  std::function<nlohmann::json(const snapshot::Unchanged& unchanged)> saveChanged = {};
};

// Always present: POST "/GetSocketPort.ashx" answers socketUrl() as plain text, "/socket" is
// the channel (echo unless a SocketHandler is set), and "/demo/faults" switches faults at run
// time: GET lists them as {"faults":[{"path","kind",...}]}; POST with action=set (the default),
// path, kind (500|notjson|array|missing|mistyped|slow|drop|cutshort|session) and, as the kind
// needs, key, replacement (JSON), delay (seconds) and message sets one; action=clear with path
// or action=clearall clears. Every POST answers the new list; a bad one answers 400 and why.
class Server {
 public:
  struct Options {
    unsigned short port = 0;  // 0: a free port
    // More ports that serve the same routes and channel (the channel's own well-known port).
    std::vector<unsigned short> alsoPorts;
    // False: the ports are taken (baseUrl() is known) but no connection is taken until serve(),
    // so that a marketplace restoring its state answers no one before it is whole.
    bool serveAtOnce = true;
  };
  Server();
  explicit Server(Options options);
  ~Server();  // stops the thread; open connections are closed
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  bool isListening() const;  // false when the port could not be bound
  // Starts taking connections on a server made with `serveAtOnce` false (else nothing).
  void serve();
  const std::string& listenError() const;
  unsigned short port() const;
  std::string baseUrl() const;    // "http://127.0.0.1:<port>"
  std::string socketUrl() const;  // "ws://127.0.0.1:<port>/socket"

  // Method "GET", "POST", or "*" for any. A later registration replaces an earlier one. A path
  // ending in "*" serves every path that begins with what comes before it, unless a longer
  // prefix route or the exact path is registered too.
  void route(const std::string& method, const std::string& path, Handler handler);
  void route(const std::string& method, const std::string& path, Handler handler, RouteShape shape);
  // The shape a route was registered with (an empty one by default).
  RouteShape shapeOf(const std::string& method, const std::string& path) const;
  // Answers a request as a connection's would be (its fields read from its target, headers and
  // body, the route's numbers checked, its fault applied and the state written), on the server's
  // thread; for tests and fuzz targets that ask in process. A dropped reply answers status 0.
  Response answerHere(Request request);
  // Serves `alias` with the handler registered for the exact `path` (same method) from now on;
  // false, and nothing served, when `path` has none.
  bool alsoServe(const std::string& method, const std::string& path, const std::string& alias);
  // Every route served, as (method, path) in path order: a rule every route must keep is tested
  // over this list.
  std::vector<std::pair<std::string, std::string>> routes() const;

  // A fault for one path, or for a prefix route ("/images/*": every path it serves). The exact
  // path's fault wins over its prefix route's.
  void setFault(const std::string& path, Fault fault);
  void clearFault(const std::string& path);
  void clearFaults();

  void setSocketHandler(std::shared_ptr<SocketHandler> handler);  // null: echo again
  // Drops every open channel connection (no close frame). Returns how many there were.
  // Waits for the server's thread (at most 10 s), or runs at once when called from a handler.
  std::size_t dropSockets();
  std::size_t socketCount() const;

  // For measurements: called on the server's thread with each channel text just before it is
  // written to its connection (none by default).
  using SendProbe = void (*)(std::uint64_t session, const std::string& text);
  static void setSendProbe(SendProbe probe);
  // For the fuzz target: called on the server's thread with what a handler threw (it then answers
  // the route's refusal), so a throw is found even though the asker sees a plain refusal.
  using FailureProbe = void (*)(const std::string& path, const std::string& what);
  static void setFailureProbe(FailureProbe probe);

  // The parts of the state, as the seed's endpoints register them (none by default). A later
  // registration of a name replaces the earlier one.
  void keepState(StatePart part);
  std::vector<StatePart> stateParts() const;
  // `writer` runs on the server's thread after each request's handler, before the reply goes out
  // (so what a reply tells is written first; not after a picture), and, when `periodSeconds` is
  // above 0, that often between requests. It answers "" or why what the request changed could not
  // be kept: then the request gets no success but a 500 saying why. Null stops it.
  void setStateWriter(std::function<std::string()> writer, double periodSeconds);

  // For tests: from now on the last `count` HTTP requests received are kept for requests() and
  // lastRequest(). None is kept otherwise: a marketplace that runs for weeks keeps no copies.
  void keepRequests(std::size_t count = 1000);
  // The kept requests, oldest first.
  std::vector<Request> requests() const;
  std::optional<Request> lastRequest(const std::string& path) const;

  struct Impl;

 private:
  // The fault control route ("/demo/faults"), for a person trying the client against faults.
  static Response controlFaults(Server& server, const Request& request);

  std::shared_ptr<Impl> impl_;
};

// Fills the server with the named seed; false for an unknown name. The marketplace's clock is the
// steady time since the seed was applied, or `clock` (seconds) when given: a test that must see
// the same cars on sale however slowly it runs holds it still.
bool applySeed(Server& server, const std::string& name, std::function<double()> clock = {});

}  // namespace demo
