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

  // The registration kept for a car that has none (loginTime otherwise holds "yyyy-M-1").
  static constexpr char kUnregistered[] = "未上牌";
  // Whether loginTime holds a registration date. A record stored by an earlier version for a car
  // without one holds the day it was valued, which reads as a date.
  bool isRegistered() const;
  // The registration date the price request sends: the record's, or today's for a car without one.
  std::string requestDate() const;

  std::optional<std::string> fld_trimid, fld_trim, cityname, cityid, loginTime, mileage,
      mileageType, province, province_A, checkDate;
};

}  // namespace app
