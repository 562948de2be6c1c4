// One car the dealer has sold on, as the sold-cars list sends it; every field a text of the key of
// the same name.
#pragma once

#include <optional>
#include <string>

#include "core/net/ModelBase.h"
#include "platform/foundation/Json.h"

namespace app {

class SoldoutCarItem : public KDMNetworkModelBase {
 public:
  SoldoutCarItem() = default;
  explicit SoldoutCarItem(const platform::Json& dictionary);
  const ModelFields& fields() const override;

  std::optional<std::string> p_car_id;  // sent back as "p_car_id" to scroll to the row
  std::optional<std::string> car_province_id;
  std::optional<std::string> car_city_id;
  std::optional<std::string> car_province_name;
  std::optional<std::string> car_city_name;
  std::optional<std::string> car_name;
  std::optional<std::string> price;
  std::optional<std::string> sell_price;  // ten-thousand yuan
  std::optional<std::string> sell_time;
  std::optional<std::string> regist_time;
  std::optional<std::string> mileage;
  std::optional<std::string> pic;
  std::optional<std::string> source_from;
  std::optional<std::string> publish_id;  // opens the car page in my-sold mode
};

}  // namespace app
