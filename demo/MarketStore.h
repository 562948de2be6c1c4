// The demo marketplace's memory between runs: one SQLite file holding each part of its state
// (Server::keepState) as JSON text, one row a part.
//
//   std::string error;
//   auto store = demo::MarketStore::open(path, error);   // null and `error` when it cannot
//   demo::applySeed(server, "default");
//   error = store->restore(server);                       // the stored marketplace, if any
//   store->keep(server);                                  // writes each change from now on
//
// The parts that changed are written in one transaction after every request the server answers
// (before its reply goes out) and a few times a second between requests (the live sales change on
// their own), so a run that is killed loses nothing a reply told. The file is held by one
// marketplace at a time: another open of it, in this process or another, is refused. A file that
// is not such a store, or cannot be read or written, is refused with what is wrong, and left as it
// is.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "demo/Server.h"

struct sqlite3;

namespace demo {

class MarketStore : public std::enable_shared_from_this<MarketStore> {
 public:
  static std::shared_ptr<MarketStore> open(const std::string& path, std::string& error);
  ~MarketStore();
  MarketStore(const MarketStore&) = delete;
  MarketStore& operator=(const MarketStore&) = delete;

  const std::string& path() const { return path_; }

  // Reads every stored part back into the server's part of that name (a new file has none, and
  // the seed stays as it is). "" or what is wrong; then the server is only partly restored and
  // should not serve.
  std::string restore(Server& server);
  // Writes every part whose state differs from what the file holds, in one transaction. "" or
  // what went wrong (a full disk): then nothing of it is written, and the next save tries again.
  std::string save(Server& server);
  // Saves now and then after each request and every `periodSeconds`, on the server's thread; a
  // failing save is reported on stderr (once until it succeeds again). Not from a handler.
  void keep(Server& server, double periodSeconds = 0.25);

 private:
  explicit MarketStore(std::string path);

  const std::string path_;
  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  std::map<std::string, std::string> written_;  // each part's text as the file holds it
  std::map<std::string, std::uint64_t> versions_;  // the version of each part written with one
  std::string lastError_;
};

}  // namespace demo
