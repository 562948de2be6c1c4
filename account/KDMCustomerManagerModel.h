// One of the dealer's customer managers and how the dealer rated the manager this month.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/net/ModelBase.h"

namespace app {

class KDMCustomerManagerModel : public KDMNetworkModelBase {
 public:
  KDMCustomerManagerModel() = default;
  // Reads its keys by hand; a missing "appraise" is state 0.
  explicit KDMCustomerManagerModel(const platform::Json& dictionary);

  std::optional<std::string> masterName;  // "mastername": the account name ratings are sent for
  std::optional<std::string> fullName;    // "fullname": the name shown
  std::optional<std::string> cityName;    // "city_name"
  std::optional<std::string> mobile;
  bool isAppraise = false;
  std::optional<std::string> month;
  // 0 serving, 1 tipped, 2 rated good, 3 rated bad, 5 new manager, 6 change requested; any
  // other value: open to rating.
  int64_t appraise = 0;
};

}  // namespace app
