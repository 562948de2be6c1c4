// The short report of a scanned car: photos, plate, mileage, owner and use kinds, the dates and
// the parking place, read from the scan lookup's data dictionary.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/net/ModelBase.h"

namespace app {

class SimpleReportModel : public KDMNetworkModelBase {
 public:
  SimpleReportModel() = default;
  explicit SimpleReportModel(const platform::Json& dictionary);

  // "0" is a private owner ("私户"); anything else, also none, a company ("公户").
  static std::string parseCarOwnerString(const std::optional<std::string>& value);
  // "0" "非营运", "1" "营运", "2" "营转非", "3" "租赁", anything else "租赁公司非营运".
  static std::string parseCarUseType(const std::optional<std::string>& value);

  std::optional<std::string> annualDetectionDate;
  std::optional<std::string> auctionTitle;
  std::string carOwner;
  std::string carUseType;
  std::vector<std::string> imgs;  // the photo addresses; elements that are not texts are left out
  std::optional<std::string> licenseNumber;
  std::optional<std::string> mileage;
  std::optional<std::string> parkingNumber;
  std::optional<std::string> registDate;
};

}  // namespace app
