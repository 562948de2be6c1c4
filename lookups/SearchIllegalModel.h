// One traffic-violation query: the plate (province character and number), the query city, the
// identification and engine numbers, what the plate lookup said, and the last answer. It makes
// every request of the violation lookup and is the city picker's data source; it shows nothing
// and reports through completion blocks, all on the main queue.
//
// It keeps its own city-list, plate-lookup and violation-query requests and cancels them when it
// goes; the follow count is left to finish (its answer then reaches nobody).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lookups/CitySelectViewModelProtocol.h"
#include "lookups/KDMCityListAPI.h"
#include "lookups/KDMEngineVinQueryAPI.h"
#include "lookups/KDMFollowedCarCountAPI.h"
#include "lookups/KDMIllegalCityRecords.h"
#include "lookups/KDMIllegalQueryAPI.h"

namespace app {

class SearchIllegalModel : public CitySelectViewModelProtocol,
                           public std::enable_shared_from_this<SearchIllegalModel> {
 public:
  using Text = std::optional<std::string>;
  static constexpr char kTipsTitle[] = "已隐藏暂不支持违章查询的城市。";
  static constexpr char kNoDataText[] = "暂无数据";

  // The entries of the form, and who filled each: the dealer (typed or picked it, or took it from
  // a followed car or the history) or the plate's lookup. The plate is always the dealer's.
  enum class Entry { PlateArea, PlateNumber, City, RecognizeNumber, EngineNumber };
  enum class Filler { Nobody, Dealer, Lookup };

  SearchIllegalModel();
  ~SearchIllegalModel() override;

  // Every entry the dealer gives passes here. A number is taken without the blanks a keyboard
  // leaves around it. A plate whose province or number changes empties what the lookup filled for
  // the plate before (the city, the numbers and what it said about them), never what the dealer
  // gave; answers whether it changed. An emptied entry is nobody's: the lookup may fill it.
  bool takeFromDealer(Entry entry, const Text& value);
  // The query city the dealer picked; it is supported, whatever the lookup said.
  void takeCityFromDealer(const Text& name, const Text& code);
  // Empties every entry for a new query, the plate's province set back to `area`.
  void clearQueryFields(const std::string& area);
  // A number a stored query kept without noting what went out: it counts as the lookup's, so the
  // city's rule decides again whether it goes out.
  void takeFromOldRecord(Entry entry, const Text& value);
  // Nobody for an empty entry; the lookup while the entry holds what the lookup put there and
  // nobody gave it since; else the dealer (also for a value written into the field directly).
  Filler filledBy(Entry entry) const;

  // The picker asks for the lists: at once when they are there, else the city list is loaded
  // (so a picker opened after a failed first load can retry).
  void requestProvincesAndCitiesWithCompletion(std::function<void()> completion) override;
  // The city list; the block runs after the picker lists are set, or at once on failure.
  void requestCityListWithCompletion(std::function<void()> completion);
  // The plate lookup; the block runs after the model took the answer, or at once on failure. An
  // answer that comes when the plate is no longer the one asked is not taken; one that comes for
  // it fills the numbers and the city only where the dealer gave none.
  void searchCarRecognizeAndEngineNumberWithCompletion(std::function<void()> completion);
  // The violation query; the block gets none on success, else the failure text. Each number goes
  // out as the form shows it: without blanks around it, whoever filled it, and as the empty text
  // while its row is hidden (it stays in its entry).
  void requestIllegalRecordsWithCompletion(std::function<void(const Text& message)> completion);
  // The follow count; the block runs only after a successful count.
  void requestAttentionCarCountWithCompletion(std::function<void()> completion);

  bool isNeedRecognizeNumber() const;
  bool isNeedEngineNumber() const;
  // Whether the form shows a number's row (RecognizeNumber, EngineNumber): the city needs the
  // number, or the dealer gave one of his own there, which stays in sight whatever the city needs.
  bool isNumberShown(Entry entry) const;
  // A number as the violation query sends it: without blanks while its row shows, else "".
  Text numberToSend(Entry entry) const;

  std::vector<std::shared_ptr<KDMIllegalProvince>> provinceAndCityList;
  Text carPlateArea, carPlateNumber, city, cityCode;
  bool isCitySupported = false;
  Text carRecognizeNumber, engineNumber;
  Text retCity, retCarRecognizeNumber, retEngineNumber;
  bool retIsCityNeedRecognizeNumber = false;
  bool retIsCityNeedEngineNumber = false;
  // The answer of the latest query, none while it runs or after it failed.
  std::optional<KDMIllegalCityRecords> cityRecords;
  Text totalCutScore, totalFine, isAttention;
  int64_t attentionCarCount = 0;

  // The running requests (none when idle), for tests and for going away.
  const std::shared_ptr<KDMCityListAPI>& cityListApi() const { return cityListApi_; }
  const std::shared_ptr<KDMEngineVinQueryAPI>& engineVinApi() const { return engineVinApi_; }
  const std::shared_ptr<KDMIllegalQueryAPI>& illegalQueryApi() const { return illegalQueryApi_; }

 private:
  // The city's need flag: the plate lookup's when it returned this city, else the list's first
  // city of that name, else yes.
  bool isNeeded(bool lookupFlag, const std::optional<std::string> KDMIllegalCity::*listFlag) const;
  Text& valueOf(Entry entry);
  const Text& valueOf(Entry entry) const;
  // Empties the entries the lookup filled and what it said about the plate.
  void emptyWhatTheLookupFilled();
  // Takes the lookup's answer into an entry the dealer has not filled.
  bool fillFromLookup(Entry entry, const Text& found);

  // What the plate's lookup put into each entry (none where it put nothing or the entry was given
  // since), by Entry.
  std::array<Text, 5> fromLookup_;

  std::shared_ptr<KDMCityListAPI> cityListApi_;
  std::shared_ptr<KDMEngineVinQueryAPI> engineVinApi_;
  std::shared_ptr<KDMIllegalQueryAPI> illegalQueryApi_;
  std::shared_ptr<KDMFollowedCarCountAPI> countApi_;
};

}  // namespace app
