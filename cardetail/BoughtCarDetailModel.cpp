/*
 * Flattens the bought-car detail reply into texts, flags and small codes when the object is built,
 * and works out the total less the voucher when asked. Both figures stay as served texts until
 * processTotlePrice reads them, so a change to either field shows in its next result.
 */
#include "cardetail/BoughtCarDetailModel.h"

#include "core/util/Decimal.h"

namespace app {

BoughtCarDetailModel::BoughtCarDetailModel(const platform::Json& d) {
  using platform::stringForKey;
  orderSerial = stringForKey(d, "orderSerial");
  copePayTotal = stringForKey(d, "copePayTotal");
  payTotal = stringForKey(d, "payTotal");
  carPrice = stringForKey(d, "carPrice");
  tradeServiceFee = stringForKey(d, "tradeServiceFee");
  serviceDeliveryFee = stringForKey(d, "serviceDeliveryFee");
  dealTime = stringForKey(d, "dealTime");
  voucherFee = stringForKey(d, "voucherFee");
  lotteryAmount = stringForKey(d, "lotteryAmount");
  promotionFee = stringForKey(d, "promotionFee");
  isAbrStatus = stringForKey(d, "isAbrStatus") == "1";
  const auto lottery = stringForKey(d, "canLottery");
  lotteryStatus = lottery == "1" ? 1 : lottery == "2" ? 2 : 0;
  lotteryAddress = stringForKey(d, "lotteryAddress");
  const auto status = stringForKey(d, "publishStatus");
  publishStatus = status == "2" ? 1 : status == "3" ? 2 : 0;
  isTradeServiceFee = stringForKey(d, "isTradeServiceFee");
  publish_status = stringForKey(d, "publish_status");
  // Every value but "3", a missing one included, gives 1.
  tstBuyerResult = stringForKey(d, "tstBuyerResult") == "3" ? 0 : 1;
  productType = stringForKey(d, "productType");
  carSourceType = stringForKey(d, "carSourceType");
  sellPrice = stringForKey(d, "sellPrice");
  arbitrationBargainAmount = stringForKey(d, "arbitrationBargainAmount");
  // A missing key also differs from "0", so it leaves the flag true.
  isArbCar = stringForKey(d, "isArbCar") != "0";
  arbAddress = stringForKey(d, "arbAddress");
}

std::string BoughtCarDetailModel::processTotlePrice() const {
  // The voucher is in yuan, the total in ten-thousand yuan: the voucher's digits moved four
  // places, exactly.
  const Decimal voucher = convertStringToDecimal(voucherFee);
  // The suffix needs plain digits before it, with no exponent of their own. A voucher of "500"
  // becomes "500e-4", that is 0.05, and a total of "12.30" then gives "12.25".
  const Decimal voucherInTenThousands = convertStringToDecimal(voucher.stringValue() + "e-4");
  return (convertStringToDecimal(copePayTotal) - voucherInTenThousands).fixedText(2);
}

}  // namespace app
