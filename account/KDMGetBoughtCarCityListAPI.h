// The cities a new dealer may choose at sign-up ("LogIn/RegistService.ashx", op "city").
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/SelectBoughtCityModel.h"
#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"

namespace app {

class KDMGetBoughtCarCityListAPI : public KDMNetworkAPIBase {
 public:
  // No operation gives "city".
  explicit KDMGetBoughtCarCityListAPI(std::optional<std::string> op);
  std::string className() const override { return "KDMGetBoughtCarCityListAPI"; }
  std::string classApiPath() const override { return "LogIn/RegistService.ashx"; }
  KDMParams params() const override { return {{"op", op_}}; }

 private:
  std::string op_;
};

class KDMGetBoughtCarCityListResponse : public KDMNetworkResponseBase {
 public:
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override;
  // "CityList" by reflection; entries that are not dictionaries are left out. Empty when absent.
  const std::vector<std::shared_ptr<SelectBoughtCityModel>>& cityList() const { return cityList_; }

 private:
  std::vector<std::shared_ptr<SelectBoughtCityModel>> cityList_;
};
KDM_REGISTER_RESPONSE_CLASS(KDMGetBoughtCarCityListResponse);

}  // namespace app
