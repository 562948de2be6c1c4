// The demo marketplace's memory between runs: one SQLite file holding each part of its state
// (Server::keepState) as JSON text, one row a part, and each record of a list that grows with time
// (StatePart::rows) as a row of its own.
//
//   std::string error;
//   auto store = demo::MarketStore::open(path, error);   // null and `error` when it cannot
//   demo::applySeed(server, "default");
//   error = store->restore(server);                       // the stored marketplace, if any
//   store->keep(server);                                  // writes each change from now on
//   ...
//   store->save(server);                                  // at the stop: what the sales did since
//
// The parts that changed are written in one transaction after every request the server answers
// (before its reply goes out), so a run that is killed loses nothing a reply told; of a part kept
// in rows, only the rows that changed are written, and nothing at all while nothing changed (a
// part that tells its records' digests, StatePart::saveChanged, writes out only those; one that
// keeps track of its changes tells only them while the file holds what it told last, and is asked
// for its whole list again after a save that failed). An
// idle marketplace writes nothing: what the live sales do on their own is written with the next
// request or at the stop (a run killed meanwhile goes on from the last request, its clock running
// on and the rounds that ended meanwhile settled at its start). The file is held by one
// marketplace at a time: another open of it, in this process or another, is refused. The file is
// the marketplace's alone: a new file is made readable by its owner only (it holds the dealers'
// passwords and sessions), and a file holding anything but the store's own tables, or that is not
// such a store (a table of the store's name with other columns), or cannot be read or written, is
// refused with what is wrong, and left as it is. A save after which most of the file is free pages
// compacts it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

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
  // Writes every part and record whose state differs from what the file holds, in one
  // transaction. "" or what went wrong (a full disk): then nothing of it is written, and the next
  // save tries again.
  std::string save(Server& server);
  // Saves now and then after each request, on the server's thread (and every `periodSeconds`
  // between requests when above 0). A save that fails there loses a change a request made: that
  // request gets no success (see Server::setStateWriter), `lost` is told why, once, and from then on
  // nothing more is written (the file stays at its last good save, never taking the lost change
  // later) and every request is answered with why. Without `lost`, why is written on stderr. Not
  // from a handler.
  void keep(Server& server, double periodSeconds = 0, std::function<void(const std::string& why)> lost = {});

 private:
  explicit MarketStore(std::string path);

  // A record as the file holds it, with the digest the part told for it (if it did), and the
  // saves that last asked the part for it and last found it in the part.
  struct Record {
    std::string text;
    std::optional<std::uint64_t> digest;
    std::uint64_t askedIn = 0;
    std::uint64_t metIn = 0;
  };
  using Records = std::map<std::string, std::map<std::string, Record>>;  // by list and key
  // What the file holds of a part: its text without the lists kept in rows, and those lists'
  // records.
  struct Written {
    bool inFile = false;
    std::string text;
    Records records;
    // The order row of each ordered list, by list, as the file holds it.
    std::map<std::string, std::string> orders;
    // By list: the save in which the part last told the list as the file holds it (see
    // snapshot::Unchanged).
    std::map<std::string, std::uint64_t> toldIn;
  };
  // A record to write: its list, key and text.
  using Row = std::tuple<std::string, std::string, std::string>;
  // What a part's lists change in the file.
  struct Taken {
    std::vector<Row> fresh;                                 // records written anew
    std::vector<std::pair<std::string, std::string>> orders;  // the order rows written anew: list, keys
    std::vector<std::pair<std::string, std::string>> gone;  // list, key of the records told gone
    std::set<std::string> accounted;                        // the lists whose records went are in `gone`
  };

  // Takes the lists of `rows` out of `whole`, leaving in each list's place the mark that stands
  // for it. Each record the file holds is marked met in `save`; those whose text differs from the
  // file's, or that it does not hold, are taken as fresh. A list written as its changes is taken as
  // they say. Throws std::logic_error for a record written as held that the file does not hold, or
  // that stands twice, or a change that does not fit what the file holds.
  static Taken takeRows(nlohmann::json& whole, const std::vector<StatePart::Rows>& rows, Written& held, std::uint64_t save);
  // Compacts the file (VACUUM) when most of its pages are free.
  void compactIfMostlyFree();

  const std::string path_;
  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  bool tablesMade_ = false;
  std::map<std::string, Written> written_;         // each part as the file holds it
  std::map<std::string, std::uint64_t> versions_;  // the version of each part written with one
  std::uint64_t saves_ = 0;                        // the saves begun
  std::string lost_;  // why a change could not be kept; "" while every save under keep() succeeded
};

}  // namespace demo
