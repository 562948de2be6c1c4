// The dealer's followed cars as a picker for the lookups. The list page belongs to the my-cars
// subsystem, which the lookups do not reach; the app installs a maker that opens that list in
// picking mode and hands the tapped car over in this form.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ViewController.h"

namespace app {

// What the lookups read of a picked followed car.
struct FollowedCarForLookup {
  std::optional<std::string> carPlateArea, carPlateNumber, engineNumber, carRecognizeNumber, city, cityCode;
  std::optional<std::string> carTypeId, carTypeName;
};

class LookupFollowedCarPicker {
 public:
  using Pick = std::function<void(const FollowedCarForLookup& car)>;
  // `violation`: the list is asked for in its violation form.
  using Maker = std::function<std::shared_ptr<platform::ViewController>(bool violation, Pick pick)>;

  // Kept in the app context; none installed: the followed-car buttons open nothing.
  static void setMaker(Maker maker);
  static std::shared_ptr<platform::ViewController> make(bool violation, Pick pick);
};

}  // namespace app
