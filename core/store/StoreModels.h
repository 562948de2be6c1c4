// The query records the history pages keep: each turns itself into a dictionary for the store
// and is filled back from one. The id decides how histories merge: one row per plate, one per
// car type (or model text), and a new row per second for valuations.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/net/ModelBase.h"

namespace app {

class KDMKeyValueStoreModel : public KDMNetworkModelBase {
 public:
  using KDMNetworkModelBase::KDMNetworkModelBase;
  const ModelFields& fields() const override;
  // The record's row id; the base answers its class name.
  virtual std::string storeId() const;

  std::optional<std::string> createDate;  // "%f" seconds since 1970 when saved, or empty
};

class IllegalRecordStoreModel : public KDMKeyValueStoreModel {
 public:
  const ModelFields& fields() const override;
  std::string storeId() const override { return "IllegalRecordStoreModel"; }

  std::optional<std::string> content, date, place, cutScore, fine, isHandled;
};

class IllegalCityRecordsStoreModel : public KDMKeyValueStoreModel {
 public:
  const ModelFields& fields() const override;
  std::string storeId() const override { return "IllegalCityRecordsStoreModel"; }

  std::optional<std::string> city;
  std::vector<std::shared_ptr<IllegalRecordStoreModel>> records;
};

class IllegalVehicleStoreModel : public KDMKeyValueStoreModel {
 public:
  const ModelFields& fields() const override;
  // Upper-case MD5 of region followed by plateNumber.
  std::string storeId() const override;

  std::optional<std::string> region, plateNumber, city, cityCode, recognizeNumber, engineNumber,
      totalCutScore, totalFine, attention, unHandledCount;
  std::vector<std::shared_ptr<IllegalCityRecordsStoreModel>> cityRecords;
};

class VehicleEmissionRecordStoreModel : public KDMKeyValueStoreModel {
 public:
  const ModelFields& fields() const override;
  std::string storeId() const override { return "VehicleEmissionRecordStoreModel"; }

  std::optional<std::string> carModelName, factoryDate, emissionStandard, carBrand;
};

class VehicleEmissionStoreModel : public KDMKeyValueStoreModel {
 public:
  const ModelFields& fields() const override;
  // MD5 of "emission_carTypeId_<id>" when the car type is known, else of
  // "emission_carmodel_<model>".
  std::string storeId() const override;

  std::optional<std::string> carModel, carName, carTypeId;
  std::vector<std::shared_ptr<VehicleEmissionRecordStoreModel>> emissionRecords;
};

class CarValuationStoreModel : public KDMKeyValueStoreModel {
 public:
  const ModelFields& fields() const override;
  // The local time "yyyyMMddHHmmss" each time it is read.
  std::string storeId() const override;

  std::optional<std::string> fld_trimid, fld_trim, cityname, cityid, loginTime, mileage,
      mileageType, province, province_A, checkDate;
};

}  // namespace app
