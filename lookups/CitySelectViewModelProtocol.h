// What the city picker asks of the object that supplies its lists. Each opener hands the picker
// a data source of its own kind; the picker reads the province names and, for the tapped
// province, its cities, and writes the tapped province back into selectedProvince.
//
// The lists are set and the completion is called on the main queue; a data source may build the
// lists anywhere (see CitySelectLists).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lookups/CitySelectViewCityModel.h"

namespace app {

using CityArrayDict = std::map<std::string, std::vector<std::shared_ptr<CitySelectViewCityModel>>>;

class CitySelectViewModelProtocol {
 public:
  virtual ~CitySelectViewModelProtocol() = default;

  // Makes the lists ready and then calls `completion` on the main queue, after success and
  // failure alike. A source whose lists are filled before the picker opens may never call it.
  virtual void requestProvincesAndCitiesWithCompletion(std::function<void()> completion) = 0;

  // A hint shown above the lists; none or empty: no hint bar.
  const std::optional<std::string>& tipsTitle() const { return tipsTitle_; }
  void setTipsTitle(std::optional<std::string> title) { tipsTitle_ = std::move(title); }
  const std::vector<std::string>& provinceArray() const { return provinceArray_; }
  void setProvinceArray(std::vector<std::string> provinces) { provinceArray_ = std::move(provinces); }
  const CityArrayDict& cityArrayDict() const { return cityArrayDict_; }
  void setCityArrayDict(CityArrayDict cities) { cityArrayDict_ = std::move(cities); }
  // The province whose cities the picker shows; written by the picker when a province is tapped.
  const std::optional<std::string>& selectedProvince() const { return selectedProvince_; }
  void setSelectedProvince(std::optional<std::string> province) { selectedProvince_ = std::move(province); }

  // The cities of the selected province; none when no province is selected or it has no entry.
  const std::vector<std::shared_ptr<CitySelectViewCityModel>>* selectedCities() const {
    if (!selectedProvince_) return nullptr;
    auto found = cityArrayDict_.find(*selectedProvince_);
    return found == cityArrayDict_.end() ? nullptr : &found->second;
  }

 private:
  std::optional<std::string> tipsTitle_;
  std::vector<std::string> provinceArray_;
  CityArrayDict cityArrayDict_;
  std::optional<std::string> selectedProvince_;
};

}  // namespace app
