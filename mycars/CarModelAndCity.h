// The car's model and city as the followed and the bought records carry them, for the pickers
// (valuation, violation and emission lookups) that take a car from those lists.
#pragma once

#include <optional>
#include <string>

#include "core/net/ModelBase.h"

namespace app {

struct CarModelAndCity {
  std::optional<std::string> carTypeId;
  std::optional<std::string> masterBrandId;
  std::optional<std::string> masterBrandName;
  std::optional<std::string> brandID;
  std::optional<std::string> brandName;  // "masterbrandNameBrandId"
  std::optional<std::string> licenseMonth;
  std::optional<std::string> province;
  std::optional<std::string> carTypeName;
  std::optional<std::string> cityId;
  std::optional<std::string> cityName;

  // Adds their keys to the table of the record M (a model that derives from this too).
  template <class M>
  static ModelFields& addFields(ModelFields& table) {
    table.text<M>("carTypeId", &M::carTypeId);
    table.text<M>("masterBrandId", &M::masterBrandId);
    table.text<M>("masterBrandName", &M::masterBrandName);
    table.text<M>("brandID", &M::brandID);
    table.text<M>("masterbrandNameBrandId", &M::brandName);
    table.text<M>("licenseMonth", &M::licenseMonth);
    table.text<M>("province", &M::province);
    table.text<M>("carTypeName", &M::carTypeName);
    table.text<M>("cityId", &M::cityId);
    table.text<M>("cityName", &M::cityName);
    return table;
  }
};

}  // namespace app
