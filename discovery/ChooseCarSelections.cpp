/*
 * Holds the option tables of the car filters and converts between option names, server codes and
 * display positions; it also turns a selection into its search keys and back. Each table is
 * written once as an ordered list: the display names are read straight from it, while the lookup
 * maps are built from it when the helper is constructed. Code "0" or the list ["0"] stands for no
 * restriction throughout, and unknown names fall back to it.
 */
#include "core/util/AppContext.h"
#include "discovery/ChooseCarHelper.h"
#include "discovery/ChooseCarSelectionsModel.h"
#include "discovery/LocationManager.h"

namespace app {

namespace {

struct Option {
  const char* name;
  const char* code;
};

// The order of entries in these lists is the display order, and positions returned by the indexOf
// methods count along it. Names must stay unique within a list because they become map keys, and
// codes must too, or the reverse lookup finds just one of the names.
const std::vector<Option> kAuctionTypes = {{"现场车辆", "2"}, {"在线车辆", "1"}};
const std::vector<Option> kBidPrices = {{"0-3万", "1"}, {"3-5万", "2"}, {"5-10万", "3"}, {"10-20万", "4"}, {"20万以上", "5"}};
const std::vector<Option> kAges = {{"0-2年(国5,国4)", "1"}, {"2-6年(约国4)", "2"}, {"6-10年(约国3)", "3"}, {"10年以上(约国2,国1)", "4"}};
const std::vector<Option> kConditions = {{"A级", "A"}, {"B级", "B"}, {"C级", "C"}, {"D级", "D"}, {"需看车", "需看车"}};
const std::vector<Option> kSorts = {{"竞价最快开始", "10"}, {"优惠由多到少", "8"}, {"车价由低到高", "2"},
                                    {"车价由高到低", "3"}, {"车龄由短到长", "4"}, {"车况由好到坏", "6"}};

std::vector<std::string> namesOf(const std::vector<Option>& options) {
  std::vector<std::string> names;
  for (const auto& option : options) names.emplace_back(option.name);
  return names;
}

// The map sorts by name, so the display order is lost here; anything that needs positions has to
// use namesOf on the same list.
ChooseCarHelper::Table tableOf(const std::vector<Option>& options) {
  ChooseCarHelper::Table table;
  for (const auto& option : options) table.emplace(option.name, option.code);
  return table;
}

// An unknown name yields the same "0" that the selection lists use for any, so it ends up as no
// restriction instead of an error.
std::string codeIn(const ChooseCarHelper::Table& table, const std::string& name) {
  auto found = table.find(name);
  return found == table.end() ? "0" : found->second;
}

}  // namespace

ChooseCarSelectionsModel::ChooseCarSelectionsModel() = default;

ChooseCarSelectionsModel::ChooseCarSelectionsModel(const platform::Json& dictionary) : KDMNetworkModelBase(dictionary) {
  // The lookup runs just for a JSON object; for anything else each list gets none, which
  // arrayOfSelectionsString turns into an empty list, not into ["0"].
  auto list = [&](const char* key) {
    return arrayOfSelectionsString(dictionary.is_object() ? platform::arrayForKey(dictionary, key) : std::nullopt);
  };
  cityArr = list("citySearch");
  brandArr = list("brandSearch");
  seriesArr = list("serialSearch");
  auctionTypeArr = list("onLineSearch");
  priceArr = list("moneySearch");
  ageArr = list("yearSearch");
  conditionArr = list("conditionSearch");
  brandAndSeriesString = "";
}

ChooseCarSelectionsModel::Codes ChooseCarSelectionsModel::arrayOfSelectionsString(
    const std::optional<platform::Json>& array) {
  Codes codes;
  if (!array || !array->is_array()) return codes;
  // Elements are converted to text one by one, so the result has as many codes as the array, in
  // the same order.
  for (const auto& element : *array) codes.push_back(platform::jsonValueText(element));
  return codes;
}

// Several keys differ from their fields: sortArr goes out as "orderNum", ageArr as "yearSearch",
// priceArr as "moneySearch" and auctionTypeArr as "onLineSearch". The constructor reads the same
// list keys except "orderNum".
platform::Json ChooseCarSelectionsModel::dictionaryOfChooseCarSelections() const {
  return {{"attentionSearch", attentionSearch}, {"brandSearch", brandArr},     {"serialSearch", seriesArr},
          {"channelID", channelId},             {"citySearch", cityArr},       {"conditionSearch", conditionArr},
          {"moneySearch", priceArr},            {"yearSearch", ageArr},        {"orderNum", sortArr},
          {"partnerSearch", partnerSearch},     {"onLineSearch", auctionTypeArr}};
}

ChooseCarHelper::ChooseCarHelper()
    : auctionTypeDic_(tableOf(kAuctionTypes)),
      bidPriceTypeDic_(tableOf(kBidPrices)),
      ageTypeDic_(tableOf(kAges)),
      conditionTypeDic_(tableOf(kConditions)),
      sortTypeDic_(tableOf(kSorts)) {}

ChooseCarHelper& ChooseCarHelper::sharedInstance() { return AppContext::current().shared<ChooseCarHelper>(); }

std::vector<std::string> ChooseCarHelper::arrayAuctionType() { return namesOf(kAuctionTypes); }
std::vector<std::string> ChooseCarHelper::arrayBidPriceType() { return namesOf(kBidPrices); }
std::vector<std::string> ChooseCarHelper::arrayAgeType() { return namesOf(kAges); }
std::vector<std::string> ChooseCarHelper::arrayConditionType() { return namesOf(kConditions); }
std::vector<std::string> ChooseCarHelper::arraySortType() { return namesOf(kSorts); }

std::string ChooseCarHelper::transferAuctionType(const std::string& name) const { return codeIn(auctionTypeDic_, name); }
std::string ChooseCarHelper::transferBidPriceType(const std::string& name) const { return codeIn(bidPriceTypeDic_, name); }
std::string ChooseCarHelper::transferAgeType(const std::string& name) const { return codeIn(ageTypeDic_, name); }
std::string ChooseCarHelper::transferConditionType(const std::string& name) const {
  return codeIn(conditionTypeDic_, name);
}
std::string ChooseCarHelper::transferSortType(const std::string& name) const { return codeIn(sortTypeDic_, name); }

// A reverse lookup by scanning the map. A numeric 3 does not match the code "3", since the type is
// tested first.
std::optional<std::string> ChooseCarHelper::keyOfValueOdDictionary(const Table& table, const platform::Json& code) {
  if (!code.is_string()) return std::nullopt;
  for (const auto& [name, value] : table)
    if (value == code.get<std::string>()) return name;
  return std::nullopt;
}

// Goes from code to name through the map, then from name to position through the ordered list.
// Price code "3" gives "5-10万", which is position 2. A result of 0 can mean the first option or no
// match, so callers cannot tell the two apart.
std::size_t ChooseCarHelper::indexIn(const Table& table, const std::vector<std::string>& names,
                                     const platform::Json& code) {
  auto name = keyOfValueOdDictionary(table, code);
  if (!name) return 0;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == *name) return i;
  return 0;
}

std::size_t ChooseCarHelper::indexOfAuctionType(const platform::Json& code) const {
  return indexIn(auctionTypeDic_, arrayAuctionType(), code);
}
std::size_t ChooseCarHelper::indexOfPriceType(const platform::Json& code) const {
  return indexIn(bidPriceTypeDic_, arrayBidPriceType(), code);
}
std::size_t ChooseCarHelper::indexOfAgeType(const platform::Json& code) const {
  return indexIn(ageTypeDic_, arrayAgeType(), code);
}
std::size_t ChooseCarHelper::indexOfConditionType(const platform::Json& code) const {
  return indexIn(conditionTypeDic_, arrayConditionType(), code);
}

std::vector<std::string> ChooseCarHelper::getNowCityIdArr() {
  std::vector<std::string> ids;
  for (const auto& name : LocationManager::selectedCityNames()) ids.push_back(LocationManager::getCityIdByCityName(name));
  // The counts alone decide: 5 names selected out of 5 centre cities give ["0"], 3 out of 5 give
  // three ids. Nothing selected while no centre cities are known is 0 against 0 and also gives
  // ["0"]; nothing selected out of 5 gives an empty list.
  if (ids.size() == LocationManager::centerCities().size()) return {"0"};
  return ids;
}

}  // namespace app
