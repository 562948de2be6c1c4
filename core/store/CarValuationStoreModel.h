#pragma once

#include <optional>
#include <string>

#include "core/store/KDMKeyValueStoreModel.h"

namespace app {

class CarValuationStoreModel : public KDMKeyValueStoreModel {
 public:
  const ModelFields& fields() const override;
  // The local time "yyyyMMddHHmmss" each time it is read.
  std::string storeId() const override;

  std::optional<std::string> fld_trimid, fld_trim, cityname, cityid, loginTime, mileage,
      mileageType, province, province_A, checkDate;
};

}  // namespace app
