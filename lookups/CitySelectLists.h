// The one way a city data source turns a province list into the picker's two collections: the
// province names in reply order, and each name's cities in order. Tied to no queue: the
// violation and emission sources build on a global queue, the valuation source on the main one;
// each then hands the result to its lists on the main queue.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lookups/CitySelectViewModelProtocol.h"

namespace app {

class CitySelectLists {
 public:
  std::vector<std::string> provinceArray;
  CityArrayDict cityArrayDict;

  // Any province record with `proince_name` and `series` of records with `city_code` and
  // `city_name`. A province without a name is skipped (its cities could not be keyed); a later
  // province of the same name replaces the earlier one's cities, while both names stay listed.
  template <class Province>
  static CitySelectLists build(const std::vector<std::shared_ptr<Province>>& provinces) {
    CitySelectLists lists;
    for (const auto& province : provinces) {
      if (!province || !province->proince_name) continue;
      std::vector<std::shared_ptr<CitySelectViewCityModel>> cities;
      for (const auto& city : province->series) {
        if (!city) continue;
        auto model = std::make_shared<CitySelectViewCityModel>();
        model->cityId = city->city_code;
        model->cityName = city->city_name;
        cities.push_back(std::move(model));
      }
      lists.provinceArray.push_back(*province->proince_name);
      lists.cityArrayDict[*province->proince_name] = std::move(cities);
    }
    return lists;
  }

  // Sets both lists of `source` at once.
  void applyTo(CitySelectViewModelProtocol& source) const {
    source.setProvinceArray(provinceArray);
    source.setCityArrayDict(cityArrayDict);
  }
};

}  // namespace app
