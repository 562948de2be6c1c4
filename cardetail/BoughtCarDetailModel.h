// The order of a car the dealer bought, read from the my-bought detail reply. Texts are as
// served (none when missing); the codes are mapped as the bought-car rows use them.
#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Json.h"

namespace app {

class BoughtCarDetailModel {
 public:
  BoughtCarDetailModel() = default;
  explicit BoughtCarDetailModel(const platform::Json& dictionary);

  // copePayTotal minus voucherFee / 10000, "%.2f" (decimal arithmetic; a missing or bad
  // figure counts as 0).
  std::string processTotlePrice() const;

  std::optional<std::string> orderSerial;
  std::optional<std::string> copePayTotal;
  std::optional<std::string> payTotal;
  std::optional<std::string> carPrice;
  std::optional<std::string> tradeServiceFee;
  std::optional<std::string> serviceDeliveryFee;
  std::optional<std::string> dealTime;
  std::optional<std::string> voucherFee;
  std::optional<std::string> lotteryAmount;
  std::optional<std::string> promotionFee;
  bool isAbrStatus = false;   // "1": under arbitration
  unsigned lotteryStatus = 0; // "canLottery": "1" may draw, "2" drawn, else 0
  std::optional<std::string> lotteryAddress;
  unsigned publishStatus = 0; // "1" -> 0 waiting for payment, "2" -> 1 for collection, "3" -> 2 done
  std::optional<std::string> isTradeServiceFee;
  std::optional<std::string> publish_status;
  unsigned tstBuyerResult = 1;  // "3" -> 0 the trade failed, else 1
  std::optional<std::string> productType;
  std::optional<std::string> carSourceType;
  std::optional<std::string> sellPrice;
  std::optional<std::string> arbitrationBargainAmount;
  bool isArbCar = true;  // NO only for "0"
  std::optional<std::string> arbAddress;
};

}  // namespace app
