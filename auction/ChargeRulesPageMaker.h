// How the car page opens a car's charge-rule page, which belongs to the deposits subsystem above
// it: the app installs a maker at start; without one the entry opens nothing.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/ViewController.h"

namespace app {

// What the charge-rule page is given, in the order it is given it.
struct ChargeRulesPageArguments {
  std::string tvaid;
  bool isProductType = false;
  bool isAgentTransfer = false;
  std::string selfPayFee;
  std::string carSourceType;
  std::string publishid;
};

using ChargeRulesPageMaker =
    std::function<std::shared_ptr<platform::ViewController>(const ChargeRulesPageArguments&)>;

// For the current app context; an empty maker uninstalls.
void setChargeRulesPageMaker(ChargeRulesPageMaker maker);
// A new charge-rule page, or none when no maker is installed.
std::shared_ptr<platform::ViewController> makeChargeRulesPage(const ChargeRulesPageArguments& arguments);

}  // namespace app
