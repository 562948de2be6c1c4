// The fixed option tables of the car filters (auction type, start price, age, condition, sort):
// the names in display order and the server code of each, and the city ids of the dealer's
// selected centre cities for the list requests.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Json.h"

namespace app {

class ChooseCarHelper {
 public:
  using Table = std::map<std::string, std::string>;  // name -> code

  static ChooseCarHelper& sharedInstance();

  static std::vector<std::string> arrayAuctionType();
  static std::vector<std::string> arrayBidPriceType();
  static std::vector<std::string> arrayAgeType();
  static std::vector<std::string> arrayConditionType();
  static std::vector<std::string> arraySortType();

  // The code of a name, "0" for a name not in the table.
  std::string transferAuctionType(const std::string& name) const;
  std::string transferBidPriceType(const std::string& name) const;
  std::string transferAgeType(const std::string& name) const;
  std::string transferConditionType(const std::string& name) const;
  std::string transferSortType(const std::string& name) const;

  // The display position of the option with this code; 0 when the code is not a text or no option
  // has it.
  std::size_t indexOfAuctionType(const platform::Json& code) const;
  std::size_t indexOfPriceType(const platform::Json& code) const;
  std::size_t indexOfAgeType(const platform::Json& code) const;
  std::size_t indexOfConditionType(const platform::Json& code) const;

  // The name whose code is `code`; none when no name has it or the code is not a text.
  static std::optional<std::string> keyOfValueOdDictionary(const Table& table, const platform::Json& code);

  // The ids of the selected centre cities in selection order ("0" for a name that is not a centre
  // city), or ["0"] when as many are selected as there are centre cities.
  static std::vector<std::string> getNowCityIdArr();

  const Table& auctionTypeDic() const { return auctionTypeDic_; }
  const Table& bidPriceTypeDic() const { return bidPriceTypeDic_; }
  const Table& ageTypeDic() const { return ageTypeDic_; }
  const Table& conditionTypeDic() const { return conditionTypeDic_; }
  const Table& sortTypeDic() const { return sortTypeDic_; }

 private:
  friend class AppContext;
  ChooseCarHelper();
  static std::size_t indexIn(const Table& table, const std::vector<std::string>& names, const platform::Json& code);

  Table auctionTypeDic_;
  Table bidPriceTypeDic_;
  Table ageTypeDic_;
  Table conditionTypeDic_;
  Table sortTypeDic_;
};

}  // namespace app
