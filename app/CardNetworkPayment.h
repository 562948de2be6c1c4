// The card-payment plugin as the program reaches the card network: the sheet over the top-up page
// pays the order by asking the network at its address with the order's number.
#pragma once

#include <memory>

#include "platform/services/CardPaymentSheetPlugin.h"

namespace app {

std::shared_ptr<platform::CardPaymentSheetPlugin> cardNetworkPaymentPlugin();

}  // namespace app
